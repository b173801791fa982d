// A file dropped onto the window from a file manager.
#include <sys/stat.h>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/encode_unit1.h"

std::optional<std::string> TForm1::dropped_file(const QMimeData& data) {
  const QList<QUrl> urls = data.urls();
  if (urls.size() != 1) return std::nullopt;
  // A file of this machine: no other host, and a whole path.
  const QUrl& url = urls.front();
  const QString host = url.host();
  if (url.scheme() != QLatin1String("file") ||
      (!host.isEmpty() && host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) != 0)) {
    return std::nullopt;
  }
  // The path's own bytes, from its percent-encoding: a name that is not
  // valid UTF-8 stays the file's name.
  const QByteArray path = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
  struct stat st {};
  if (!path.startsWith('/') || (::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode))) {
    return std::nullopt;
  }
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
