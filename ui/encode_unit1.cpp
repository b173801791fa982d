#include "ui/encode_unit1.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QScopeGuard>
#include <QStyle>
#include <exception>

#include "engine/encoding_pass.h"
#include "engine/remaining_time.h"
#include "engine/system/posix/stop_signals.h"
#include "ui/alt_letters_ignored.h"
#include "ui/enter_presses_button.h"
#include "ui/error_box.h"
#include "ui/key_press_hook.h"
#include "ui/pass_input_guard.h"
#include "ui/settings_kept_nowhere.h"
#include "ui/window_host.h"
#include "ui/windows_1254.h"

TForm1* Form1 = nullptr;

TForm1::TForm1(QWidget* parent) : QWidget(parent) {
  Form1 = this;
  keep_settings_nowhere();
  Q_INIT_RESOURCE(resources);
  setupUi(this);

  QIcon icon(QStringLiteral(":/icons/key-32.png"));
  icon.addFile(QStringLiteral(":/icons/key-16.png"));
  setWindowIcon(icon);
  // System menu, minimise and close; no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  move(kLeft, kTop);
  setAcceptDrops(true);

  for (QLineEdit* box :
       std::initializer_list<QLineEdit*>{Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) {
    box->setValidator(new Windows1254Validator(box));
  }
  // The password group keeps the light grey that it has in the standard
  // palette, with black texts on it, so that a dark theme leaves them
  // readable.
  GroupBox1->setStyleSheet(
      QStringLiteral("#GroupBox1, #GroupBox1 QLabel { background-color: %1; color: black; }")
          .arg(style()->standardPalette().color(QPalette::Midlight).name()));
  new EnterPressesButton(*this);
  TabbedNotebook1->setFocus();
  connect_handlers();
  // Last, so that it comes before the key-press handlers: Alt+letter is no
  // character typed.
  new AltLettersIgnored(*this);
  FormCreate(this);
}

TForm1::~TForm1() {
  if (Form1 == this) Form1 = nullptr;
}

template <typename Handler>
void TForm1::guarded(Handler handler) {
  try {
    handler();
  } catch (const std::exception& error) {
    show_error_box(*prompts_, this, QString::fromUtf8(error.what()));
  }
}

void TForm1::connect_handlers() {
  connect(Button5, &QPushButton::clicked, this,
          [this] { guarded([this] { Button5Click(this); }); });
  connect(button1, &QPushButton::clicked, this,
          [this] { guarded([this] { button1Click(this); }); });
  connect(CheckBox1, &QCheckBox::clicked, this,
          [this] { guarded([this] { CheckBox1Click(this); }); });
  connect(BitBtn1, &QPushButton::clicked, this,
          [this] { guarded([this] { BitBtn1Click(this); }); });
  connect(Button2, &QPushButton::clicked, this,
          [this] { guarded([this] { Button2Click(this); }); });
  connect(TabbedNotebook1, &QTabWidget::currentChanged, this, [this](int page) {
    guarded([this, page] {
      bool allow_change = true;
      TabbedNotebook1Change(this, page, allow_change);
    });
  });
  new KeyPressHook(Edit9, [this](QChar& key) { guarded([&] { Edit9KeyPress(this, key); }); });
  new KeyPressHook(Edit10, [this](QChar& key) { guarded([&] { Edit10KeyPress(this, key); }); });
}

void TForm1::FormCreate(QObject*) {
  setFixedSize(kClientWidth, kClientHeight);
}

void TForm1::Button5Click(QObject*) {
  QCoreApplication::exit(0);
}

void TForm1::show_message(const QString& text) {
  QMessageBox box(QMessageBox::NoIcon, QStringLiteral("Zelvo s Encoder"), text, QMessageBox::Ok,
                  this);
  prompts_->exec(box);
}

bool TForm1::sifrele(const std::string& source, const std::string& destination,
                     const std::string& key) {
  WindowHost host(*this, *ProgressBar1, *StatusText, *prompts_);
  const PassInputGuard guard(*this);
  zelvo::PassEnvironment environment;
  environment.interrupted = &zelvo::stop_requested();
  passing_ = true;
  const auto ending = qScopeGuard([this] {
    passing_ = false;
    // Done or not, a program asked to end says nothing more.
    if (zelvo::stop_requested().load()) QCoreApplication::exit(128 + zelvo::stop_signal());
  });
  try {
    const bool completed = host.run([&](zelvo::PassHost& worker_host) {
      return zelvo::sifrele(worker_host, source, destination, key, environment);
    });
    return completed && !zelvo::stop_requested().load();
  } catch (const zelvo::PassInterrupted&) {
    return false;  // its temporary file is gone, the source untouched
  }
}

void TForm1::stop(int signal) {
  if (!passing_) {
    QCoreApplication::exit(128 + signal);
  } else if (QWidget* question = QApplication::activeModalWidget()) {
    question->close();  // counts as Cancel: nothing is replaced
  }
}

std::string TForm1::Kalan_Sure(std::int32_t blocks_done, std::int32_t block_total,
                               double block_duration) {
  return zelvo::Kalan_Sure(blocks_done, block_total, block_duration);
}
