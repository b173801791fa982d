/*
 * Builds the window and passes its events on. The constructor creates the widgets, gives them the
 * shared layout's texts, installs the event filters and connects the signals, in that order,
 * because the later steps need the widgets that setupUi makes. From then on the click, page and
 * key handlers only report to model_, which shows its results through front_.
 */
#include "ui/encode_unit1.h"

#include <QCoreApplication>
#include <QFile>
#include <QStyle>

#include "front/layout.h"
#include "ui/alt_letters_ignored.h"
#include "ui/enter_presses_button.h"
#include "ui/key_press_hook.h"
#include "ui/settings_kept_nowhere.h"
#include "ui/windows_1254.h"

TForm1* Form1 = nullptr;

const QString TForm1::kFirstFileTaken = QString::fromUtf8(zelvo::MainWindow::kFirstFileTaken);

// front_ is declared before model_ in the class, so it already exists when model_ is given it. The
// program's path goes in as file-system bytes, the form in which the model's own paths are held.
TForm1::TForm1(QWidget* parent, zelvo::FileSystem& files)
    : QWidget(parent),
      model_(front_, QFile::encodeName(QCoreApplication::applicationFilePath()).toStdString(),
             files) {
  Form1 = this;
  // Must run before anything creates a QSettings, since a changed path does not reach objects that
  // already exist.
  keep_settings_nowhere();
  // Registers the compiled-in resources explicitly, which Qt needs when they are linked from a
  // static library; the icons below are read from them.
  Q_INIT_RESOURCE(resources);
  setupUi(this);
  take_texts_from_layout();

  QIcon icon(QStringLiteral(":/icons/key-32.png"));
  icon.addFile(QStringLiteral(":/icons/key-16.png"));
  setWindowIcon(icon);
  // System menu, minimise and close; no maximise, no resizing.
  setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                 Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint |
                 Qt::WindowCloseButtonHint);
  move(zelvo::kWindowPlace.x, zelvo::kWindowPlace.y);
  setAcceptDrops(true);

  for (QLineEdit* box :
       std::initializer_list<QLineEdit*>{Edit3, Edit4, Edit5, Edit6, Edit7, Edit8}) {
    // The box is the validator's parent and deletes it.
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
  // No signal leads to FormCreate, so it is called by hand once everything else is set up.
  FormCreate(this);
}

TForm1::~TForm1() {
  // Form1 is cleared only if it still points here, so that destroying one window leaves a pointer
  // to a newer one alone.
  if (Form1 == this) Form1 = nullptr;
}

// The captions, tool tips and page names are the shared layout's, so that
// the windows of both systems say the same.
void TForm1::take_texts_from_layout() {
  setWindowTitle(QString::fromUtf8(zelvo::kWindowCaption));
  for (int page = 0; page < TabbedNotebook1->count(); ++page) {
    // The index is not checked: kPages needs an entry for each tab of the form.
    TabbedNotebook1->setTabText(page, QString::fromUtf8(zelvo::kPages[page]));
  }
  for (const zelvo::Control& control : zelvo::layout()) {
    QWidget* widget = findChild<QWidget*>(QString::fromUtf8(control.id));
    // A layout entry without a widget of that object name is passed over.
    if (!widget) continue;
    const QString caption = QString::fromUtf8(control.caption);
    if (control.kind == zelvo::ControlKind::group_box) {
      // Setting the property by name avoids a cast to each widget class. For an edit box "text" is
      // what the user types, so its caption is not put there, and the check for a valid property
      // keeps widgets without one from gaining a dynamic property.
      widget->setProperty("title", caption);
    } else if (control.kind != zelvo::ControlKind::edit &&
               control.kind != zelvo::ControlKind::password_edit &&
               widget->property("text").isValid()) {
      widget->setProperty("text", caption);
    }
    widget->setToolTip(QString::fromUtf8(control.tool_tip));
  }
}

void TForm1::connect_handlers() {
  connect(Button5, &QPushButton::clicked, this, [this] { Button5Click(this); });
  connect(button1, &QPushButton::clicked, this, [this] { button1Click(this); });
  connect(CheckBox1, &QCheckBox::clicked, this, [this] { CheckBox1Click(this); });
  connect(BitBtn1, &QPushButton::clicked, this, [this] { BitBtn1Click(this); });
  connect(Button2, &QPushButton::clicked, this, [this] { Button2Click(this); });
  // Connected only now, so page changes made while the form was being built do not reach the
  // model.
  connect(TabbedNotebook1, &QTabWidget::currentChanged, this, [this](int page) {
    bool allow_change = true;
    TabbedNotebook1Change(this, page, allow_change);
  });
  new KeyPressHook(Edit9, [this](QChar& key) { Edit9KeyPress(this, key); });
  new KeyPressHook(Edit10, [this](QChar& key) { Edit10KeyPress(this, key); });
}

void TForm1::FormCreate(QObject*) {
  setFixedSize(kClientWidth, kClientHeight);
}

void TForm1::CheckBox1Click(QObject*) {
  model_.overwrite_ticked(CheckBox1->isChecked());
}

void TForm1::TabbedNotebook1Change(QObject*, int NewTab, bool&) {
  model_.page_chosen(NewTab);
}

void TForm1::Edit9KeyPress(QObject*, QChar&) {
  // The hook runs before Edit9 handles the key, so the box still holds its old text here.
  model_.character_typed(zelvo::Box::old_characters);
}

void TForm1::Edit10KeyPress(QObject*, QChar&) {
  model_.character_typed(zelvo::Box::new_characters);
}

bool TForm1::sifrele(const std::string& source, const std::string& destination,
                     const std::string& key) {
  return model_.encode(source, destination, key);
}
