// Types any text key by key, Turkish letters included (QTest::keyClicks
// takes only ASCII).
#pragma once

#include <QTest>

inline void type_text(QWidget* box, const QString& text) {
  for (const QChar character : text) {
    QTest::sendKeyEvent(QTest::Click, box, Qt::Key(character.toUpper().unicode()),
                        QString(character), Qt::NoModifier);
  }
}
