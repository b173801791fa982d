// The program's one window: its controls come from the stored layout, its
// handlers are below, and it hosts the encoding pass.
#pragma once

#include <QWidget>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "ui/prompts.h"
#include "ui_encode_unit1.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;
class QMimeData;

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // The fixed client area: the laid-out 474 x 279 grown so that the status
  // line at y 273 and the progress bar at y 290 show whole.
  static constexpr int kClientWidth = 474;
  static constexpr int kClientHeight = 306;
  static constexpr int kLeft = 188;
  static constexpr int kTop = 107;

  explicit TForm1(QWidget* parent = nullptr);
  ~TForm1() override;

  // Modal boxes and the file dialog go through this; tests answer them.
  void setPrompts(Prompts* prompts) { prompts_ = prompts; }

  // Made by the first "Dosya Ac...": building it costs a third of start-up.
  QFileDialog* OpenDialog1 = nullptr;

  // The chosen source and the default destination, as file-system bytes.
  std::string Kaynak_Yolu;
  std::string Hedef_Yolu;

  // The encoding pass, hosted by this window: input waits until it ends.
  bool sifrele(const std::string& source, const std::string& destination, const std::string& key);
  static std::string Kalan_Sure(std::int32_t blocks_done, std::int32_t block_total,
                                double block_duration);

  void FormCreate(QObject* Sender);
  void Button5Click(QObject* Sender);
  void button1Click(QObject* Sender);
  // A signal asked the program to end (a logout, say): at once when idle,
  // else once the pass has stopped after its block and cleaned up; the
  // exit code is 128 + the signal.
  void stop(int signal);
  // A file taken as if confirmed in the dialog.
  void open_source(const std::string& path);
  // The FILE arguments, as a file manager gives them (paths or file: URLs,
  // one or several): the first is taken as if confirmed in the dialog, and
  // a notice says so when there were more; a folder, or a URL that names
  // no local file, is refused at once in the error box.
  void open_given_files(const std::vector<std::string>& arguments);
  static const QString kFirstFileTaken;
  void CheckBox1Click(QObject* Sender);
  // One local file dropped from a file manager is taken as if confirmed in
  // the dialog; several files, a folder, a remote address or a name
  // holding NUL are refused.
  static std::optional<std::string> dropped_file(const QMimeData& data);
  void BitBtn1Click(QObject* Sender);
  void TabbedNotebook1Change(QObject* Sender, int NewTab, bool& AllowChange);
  void Edit9KeyPress(QObject* Sender, QChar& Key);
  void Edit10KeyPress(QObject* Sender, QChar& Key);
  void Button2Click(QObject* Sender);

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  // Runs a handler; an error that escapes it is shown in the error box.
  template <typename Handler>
  void guarded(Handler handler);
  void connect_handlers();
  void show_message(const QString& text);
  void apply_source();
  // Hedef shows a file name; the bytes behind what it shows are kept, since
  // a name that is not UTF-8 cannot be had back from its text.
  void show_destination_name(const std::string& name);
  std::string destination_name() const;
  void character_key(QLineEdit& box, QLabel& count);

  ModalPrompts modal_prompts_;
  Prompts* prompts_ = &modal_prompts_;
  std::string dialog_file_name_;  // the last path confirmed in the dialog
  std::string destination_name_;  // the bytes of the name last put in Hedef
  bool passing_ = false;
};

// The one window, set as soon as its construction begins.
extern TForm1* Form1;
