// A file dropped onto the window from a file manager: the drop's URLs go
// to the window model, which decides.
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>

#include "ui/encode_unit1.h"

namespace {

std::vector<std::string> dropped_urls(const QMimeData& data) {
  std::vector<std::string> urls;
  for (const QUrl& url : data.urls()) urls.push_back(url.toEncoded().toStdString());
  return urls;
}

}  // namespace

void TForm1::dragEnterEvent(QDragEnterEvent* event) {
  dragMoveEvent(event);
}

void TForm1::dragMoveEvent(QDragMoveEvent* event) {
  if (model_.drop_offered(dropped_urls(*event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();  // the cursor shows that it is not taken
  }
}

void TForm1::dropEvent(QDropEvent* event) {
  if (model_.dropped(dropped_urls(*event->mimeData()))) {
    event->acceptProposedAction();
  } else {
    event->ignore();
  }
}
