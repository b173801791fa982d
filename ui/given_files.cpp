// The files given on the command line, as a file manager gives them.
#include <QString>

#include "engine/io_error.h"
#include "ui/encode_unit1.h"
#include "ui/error_box.h"
#include "ui/local_file.h"

const QString TForm1::kFirstFileTaken =
    QStringLiteral("Bir seferde tek dosya sifrelenir; yalnizca ilk dosya alindi.");

void TForm1::open_given_files(const std::vector<std::string>& arguments) {
  if (arguments.empty()) return;
  const auto refuse = [this](int code) {
    show_error_box(*prompts_, this, QString::fromUtf8(zelvo::IoError(code).what()));
  };
  const std::optional<std::string> path = given_file_path(arguments.front());
  if (!path) {
    refuse(kInvalidFilename);
  } else if (names_folder(*path)) {
    refuse(kFolderRefused);  // now, rather than once the password is typed
  } else {
    open_source(*path);
    // Several files selected in a file manager come to one window, which
    // takes the first and says so.
    if (arguments.size() > 1) show_message(kFirstFileTaken);
  }
}
