// The files given on the command line, as a file manager gives them, and
// a file dropped onto the window from one.
#include "engine/io_error.h"
#include "front/local_file.h"
#include "front/main_window.h"

namespace zelvo {

void MainWindow::files_given(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  handled([&] {
    const std::optional<std::string> path = given_file_path(arguments.front(), files_);
    if (!path) {
      error_escaped(IoError(kInvalidFilename).what());
    } else if (names_folder(*path, files_)) {
      error_escaped(IoError(kFolderRefused).what());  // now, rather than once the password is typed
    } else {
      open_source(*path);
      // Several files selected in a file manager come to one window, which
      // takes the first and says so.
      if (arguments.size() > 1) front_.message(kTitle, kFirstFileTaken);
    }
  });
}

std::optional<std::string> MainWindow::droppable(std::optional<std::string> path,
                                                 std::size_t count) {
  if (view_.busy || count != 1) return std::nullopt;
  if (path && names_folder(*path, files_)) return std::nullopt;
  return path;
}

std::optional<std::string> MainWindow::dropped_file(const std::vector<std::string>& urls) {
  if (urls.size() != 1) return std::nullopt;
  return droppable(local_file_path(urls.front(), files_), urls.size());
}

bool MainWindow::paths_dropped(const std::vector<std::string>& paths) {
  std::optional<std::string> path;
  // A name holding NUL names no file; cut at the NUL it would name another.
  if (paths.size() == 1 && !paths.front().empty() &&
      paths.front().find('\0') == std::string::npos) {
    path = paths.front();
  }
  const std::optional<std::string> file = droppable(std::move(path), paths.size());
  if (file) open_source(*file);
  return file.has_value();
}

bool MainWindow::drop_offered(const std::vector<std::string>& urls) {
  return dropped_file(urls).has_value();
}

bool MainWindow::dropped(const std::vector<std::string>& urls) {
  const std::optional<std::string> file = dropped_file(urls);
  if (file) open_source(*file);
  return file.has_value();
}

}  // namespace zelvo
