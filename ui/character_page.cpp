// The character page's boxes and counters, the page captions, and the
// small button that brings the window to the front.
#include <cmath>

#include "ui/encode_unit1.h"

void TForm1::TabbedNotebook1Change(QObject*, int NewTab, bool&) {
  if (NewTab == 0) BitBtn1->setText(QStringLiteral("Sifrele"));
  if (NewTab == 1) BitBtn1->setText(QStringLiteral(" Çevir "));
}

void TForm1::character_key(QLineEdit& box, QLabel& count) {
  box.setText(u' ' + box.text());
  box.setCursorPosition(0);
  const double half = (box.text().size() + 1) / 2.0;
  count.setText(QString::number(static_cast<int>(std::nearbyint(half))));  // halves to even
  count.adjustSize();
}

void TForm1::Edit9KeyPress(QObject*, QChar&) {
  character_key(*Edit9, *Label14);
}

void TForm1::Edit10KeyPress(QObject*, QChar&) {
  character_key(*Edit10, *Label15);
}

void TForm1::Button2Click(QObject*) {
  show();
  raise();
  activateWindow();
}
