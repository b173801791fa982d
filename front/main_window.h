// The program's one window as its rules decide it, whatever draws it: one
// call per event the window has, a View that the window draws after each,
// and the Front through which the model asks the window for the rest.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/system/file_system.h"
#include "front/front.h"
#include "front/pass_relay.h"
#include "front/view.h"

namespace zelvo {

class MainWindow {
 public:
  // `program_path` names the program file, for the error box's title.
  MainWindow(Front& front, std::string program_path, FileSystem& files = real_file_system());
  MainWindow(const MainWindow&) = delete;
  MainWindow& operator=(const MainWindow&) = delete;

  // The events. Each ends with the view drawn; an error that escapes one
  // is shown in the error box, and the window goes on.
  void open_pressed();                 // button1: the file dialog
  void overwrite_ticked(bool ticked);  // CheckBox1, as it is now
  void encode_pressed();               // BitBtn1
  void page_chosen(int page);          // TabbedNotebook1
  void character_typed(Box box);       // Edit9 or Edit10, before the box takes the key
  // A drop offered or made: the dropped items' URLs, as their encoded text.
  // One local file is taken as if confirmed in the dialog; several, a
  // folder, a remote address, a name holding NUL, or a drop during a pass
  // are refused. Both say whether it is (or would be) taken.
  bool drop_offered(const std::vector<std::string>& urls);
  bool dropped(const std::vector<std::string>& urls);
  // A drop as a system gives it that hands over paths, not URLs (Explorer:
  // the names' own UTF-16, carried as UTF-8), with the same rules.
  bool paths_dropped(const std::vector<std::string>& paths);
  // The FILE arguments, as a file manager gives them (paths or file: URLs,
  // one or several): the first is taken as if confirmed in the dialog, and
  // a notice says so when there were more; a folder, or a URL that names
  // no local file, is refused at once in the error box.
  void files_given(const std::vector<std::string>& arguments);
  void quit_pressed();   // Button5: ends the program with 0
  void raise_pressed();  // Button2: the window to the front
  // The system asked the program to end (a signal, a logoff, a console
  // close): at once when idle, else once the pass has stopped after its
  // block and cleaned up (an open question counts as Cancel); the exit
  // status is the one the system gives a program so ended.
  void stop_asked();
  // An error escaped from a handler of the window's own.
  void error_escaped(const std::string& message);

  // A file taken as if confirmed in the dialog.
  void open_source(const std::string& path);
  // The encoding pass, hosted by the window through the relay: gives
  // whether it completed.
  bool encode(const std::string& source, const std::string& destination, const std::string& key);

  const View& view() const { return view_; }
  // The chosen source and the default destination, as file-system bytes.
  const std::string& source_path() const { return source_; }
  const std::string& destination_path() const { return destination_; }

  static constexpr const char* kTitle = "Zelvo s Encoder";
  static constexpr const char* kFilterName = "Tüm dosya türleri (*.*)";
  static constexpr const char* kDiffer = "Sifre bölümleri farkli ! Sifrelerinizi kontrol edin.";
  static constexpr const char* kSuccess = "Sifreleme islemi basariyla tamamlandi.";
  static constexpr const char* kFirstFileTaken =
      "Bir seferde tek dosya sifrelenir; yalnizca ilk dosya alindi.";

 private:
  // Runs an event's handler; an error that escapes it goes to the error box.
  void handled(const std::function<void()>& handler);
  void draw();
  void put(PutText& box, std::string text);
  void apply_source();
  // Hedef shows a file name; the bytes behind what it shows are kept, since
  // a name that is not UTF-8 cannot be had back from its text.
  void show_destination_name(const std::string& name);
  std::string destination_name();
  std::optional<std::string> dropped_file(const std::vector<std::string>& urls);
  // The one file of a drop, refused during a pass and for a folder.
  std::optional<std::string> droppable(std::optional<std::string> path, std::size_t count);
  void show_progress(const PassRelay::Progress& progress);

  Front& front_;
  std::string program_path_;
  FileSystem& files_;
  View view_;
  std::uint64_t puts_ = 0;
  std::string source_;            // Kaynak_Yolu
  std::string destination_;       // Hedef_Yolu
  std::string dialog_file_name_;  // the last path confirmed in the dialog
  std::string destination_name_;  // the bytes of the name last put in Hedef
};

}  // namespace zelvo
