// The program's one window: its controls come from the stored layout, its
// events go to the window model (front/), which decides and has it drawn.
#pragma once

#include <QWidget>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/remaining_time.h"
#include "engine/system/file_system.h"
#include "front/main_window.h"
#include "ui/prompts.h"
#include "ui/qt_front.h"
#include "ui_encode_unit1.h"

class QDragEnterEvent;
class QDragMoveEvent;
class QDropEvent;
class QFileDialog;

class TForm1 : public QWidget, public Ui::TForm1 {
  Q_OBJECT

 public:
  // The fixed client area: the laid-out 474 x 279 grown so that the status
  // line at y 273 and the progress bar at y 290 show whole.
  static constexpr int kClientWidth = 474;
  static constexpr int kClientHeight = 306;

  // `files`: the file system the window and its passes use.
  explicit TForm1(QWidget* parent = nullptr, zelvo::FileSystem& files = zelvo::real_file_system());
  ~TForm1() override;

  // Modal boxes and the file dialog go through this; tests answer them.
  void setPrompts(Prompts* prompts) { prompts_ = prompts; }

  // Made by the first "Dosya Ac...": building it costs a third of start-up.
  QFileDialog* OpenDialog1 = nullptr;

  // The encoding pass, hosted by this window: input waits until it ends.
  bool sifrele(const std::string& source, const std::string& destination, const std::string& key);
  static std::string Kalan_Sure(std::int32_t blocks_done, std::int32_t block_total,
                                double block_duration) {
    return zelvo::Kalan_Sure(blocks_done, block_total, block_duration);
  }

  // A stop asked by the system (a signal): at once when idle, else once
  // the pass has stopped after its block and cleaned up.
  void stop() { model_.stop_asked(); }
  // A file taken as if confirmed in the dialog.
  void open_source(const std::string& path) { model_.open_source(path); }
  // The FILE arguments, as a file manager gives them.
  void open_given_files(const std::vector<std::string>& arguments) {
    model_.files_given(arguments);
  }
  static const QString kFirstFileTaken;

  void FormCreate(QObject* Sender);
  void Button5Click(QObject* /*Sender*/) { model_.quit_pressed(); }
  void button1Click(QObject* /*Sender*/) { model_.open_pressed(); }
  void CheckBox1Click(QObject* Sender);
  void BitBtn1Click(QObject* /*Sender*/) { model_.encode_pressed(); }
  void TabbedNotebook1Change(QObject* Sender, int NewTab, bool& AllowChange);
  void Edit9KeyPress(QObject* Sender, QChar& Key);
  void Edit10KeyPress(QObject* Sender, QChar& Key);
  void Button2Click(QObject* /*Sender*/) { model_.raise_pressed(); }

  // What the model asks of this window, for tests that draw a view.
  zelvo::Front& front() { return front_; }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dragMoveEvent(QDragMoveEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void connect_handlers();
  void take_texts_from_layout();

  ModalPrompts modal_prompts_;
  Prompts* prompts_ = &modal_prompts_;
  QtFront front_{*this, prompts_};
  zelvo::MainWindow model_;

 public:
  // The chosen source and the default destination, as file-system bytes.
  const std::string& Kaynak_Yolu = model_.source_path();
  const std::string& Hedef_Yolu = model_.destination_path();
};

// The one window, set as soon as its construction begins.
extern TForm1* Form1;
