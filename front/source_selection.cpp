// Choosing the source file and settling the destination name.
#include "engine/io_error.h"
#include "front/local_file.h"
#include "front/main_window.h"
#include "paths/path_text.h"

namespace zelvo {

void MainWindow::open_pressed() {
  handled([this] {
    // Shown as "Tüm dosya türleri (*.*)" but matching every name, with a
    // dot or without, as "*.*" does where the filter comes from.
    const std::optional<std::string> chosen =
        front_.choose_file({kTitle, kFilterName, "*.*", dialog_file_name_});
    // A name holding NUL names no file (cut at the NUL it would name another
    // one): it is not taken, as after a cancel, and the error box says so.
    const bool refused = chosen && chosen->find('\0') != std::string::npos;
    if (chosen && !refused) dialog_file_name_ = named_by_its_text(*chosen, files_);
    apply_source();
    if (refused) throw IoError(kInvalidFilename);
  });
}

void MainWindow::open_source(const std::string& path) {
  handled([&] {
    dialog_file_name_ = path;
    apply_source();
  });
}

// The dialog's file name (the last path confirmed) becomes the source.
void MainWindow::apply_source() {
  source_ = dialog_file_name_;
  if (!source_.empty()) destination_ = source_ + ".zvx";
  put(view_.source, shown_name(Yol_Kisalt(source_)));
  show_destination_name(Dosya_Adi(view_.destination_enabled ? destination_ : dialog_file_name_));
}

void MainWindow::show_destination_name(const std::string& name) {
  destination_name_ = name;
  put(view_.destination, shown_name(name));
}

std::string MainWindow::destination_name() {
  // The name as the program put it there keeps its bytes; one the user
  // typed is the text's.
  std::string typed = front_.text(Box::destination);
  if (typed == view_.destination.text) return destination_name_;
  return typed;
}

void MainWindow::overwrite_ticked(bool ticked) {
  handled([&] {
    if (view_.source.text.empty()) return;
    if (ticked) {
      show_destination_name(Dosya_Adi(source_));
      view_.destination_enabled = false;
    } else {
      if (!source_.empty()) show_destination_name(Dosya_Adi(source_ + ".zvx"));
      view_.destination_enabled = true;
    }
  });
}

}  // namespace zelvo
