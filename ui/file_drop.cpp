// A file dropped onto the window from a file manager.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

#include "ui/encode_unit1.h"

std::optional<std::string> TForm1::dropped_file(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  // The path's own bytes, from its percent-encoding: a name that is not
  // valid UTF-8 stays the file's name.
  const QByteArray path =
      QByteArray::fromPercentEncoding(urls.front().path(QUrl::FullyEncoded).toLatin1());
  if (path.isEmpty() || QFileInfo(QString::fromLocal8Bit(path)).isDir()) return std::nullopt;
  return path.toStdString();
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
