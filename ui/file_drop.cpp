// A file dropped onto the window from a file manager.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/encode_unit1.h"
#include "ui/local_file.h"

std::optional<std::string> TForm1::dropped_file(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1) return std::nullopt;
  std::optional<std::string> path = local_file_path(urls.front());
  if (path && names_folder(*path)) return std::nullopt;
  return path;
}

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (dropped_file(*event->mimeData())) {
    event->acceptProposedAction();
  } else {
    event->ignore();  // the cursor shows that it is not taken
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  const std::optional<std::string> file = dropped_file(*event->mimeData());
  if (!file) {
    event->ignore();
    return;
  }
  event->acceptProposedAction();
  open_source(*file);
}
