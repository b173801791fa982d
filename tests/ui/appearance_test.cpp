// Every text readable in a dark theme, and no caption clipped at the
// scale the suite runs at (QT_SCALE_FACTOR: 1, 1.5 and 2 under CTest).
#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMap>
#include <QPalette>
#include <QPushButton>
#include <QStyle>
#include <QStyleFactory>
#include <QStyleOptionButton>
#include <QStyleOptionGroupBox>
#include <QTest>
#include <cmath>

#include "tests/ui/answered_window.h"

namespace {

// Measures how the main window really looks, from its painted pixels and its font metrics. The
// first test puts a dark palette on the whole application, fills the boxes, then goes through the
// notebook pages and passes the area of each visible text to text_contrast, which grabs it as an
// image and rates its colours through contrast and luminance. The second test compares the width
// each caption needs with the width its widget has. Style and palette belong to the application,
// not to a window, so they are set before the window is built, and the palette is put back at the
// end.
double luminance(QColor colour) {
  const auto channel = [](double c) {
    // Undoes the sRGB gamma, so that the weighted sum below works on linear light. A channel of
    // 53/255 = 0.208 becomes about 0.036, far darker than its share of 255 suggests.
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
  };
  return 0.2126 * channel(colour.redF()) + 0.7152 * channel(colour.greenF()) +
         0.0722 * channel(colour.blueF());
}

// Gives the same ratio in either order of the colours: 1 for equal ones, 21 for black and white.
// White on the palette's window grey (53, 53, 53) gives about 1.05 / 0.086 = 12.3.
double contrast(QColor a, QColor b) {
  const double la = luminance(a);
  const double lb = luminance(b);
  return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

// The contrast of the area's text with its background: the commonest
// colour there against the pixel that stands out from it most.
double text_contrast(QWidget& widget, QRect area) {
  const QImage image = widget.grab(area).toImage();
  // Counts exact colours, so the blended shades at letter edges spread over many entries while a
  // flat background gathers in one.
  QMap<QRgb, int> counts;
  for (int y = 0; y < image.height(); ++y) {
    for (int x = 0; x < image.width(); ++x) ++counts[image.pixel(x, y)];
  }
  QRgb background = 0;
  int most = 0;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    if (it.value() > most) std::tie(background, most) = std::pair(it.key(), it.value());
  }
  // An area of a single colour stays at 1, so a text that is not painted at all fails the
  // threshold too.
  double best = 1;
  for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
    best = std::max(best, contrast(QColor(background), QColor(it.key())));
  }
  return best;
}

// QGroupBox keeps its initStyleOption protected, so the option is filled by hand; the style needs
// the title and the label sub-control to work out the rectangle.
QRect group_title(QGroupBox& box) {
  QStyleOptionGroupBox option;
  option.initFrom(&box);
  option.text = box.title();
  option.subControls = QStyle::SC_GroupBoxLabel | QStyle::SC_GroupBoxFrame;
  return box.style()->subControlRect(QStyle::CC_GroupBox, &option, QStyle::SC_GroupBoxLabel, &box);
}

QPalette dark_palette() {
  QPalette dark;
  dark.setColor(QPalette::Window, QColor(53, 53, 53));
  dark.setColor(QPalette::WindowText, Qt::white);
  dark.setColor(QPalette::Base, QColor(35, 35, 35));
  dark.setColor(QPalette::AlternateBase, QColor(53, 53, 53));
  dark.setColor(QPalette::Text, Qt::white);
  dark.setColor(QPalette::Button, QColor(53, 53, 53));
  dark.setColor(QPalette::ButtonText, Qt::white);
  dark.setColor(QPalette::Light, QColor(80, 80, 80));
  dark.setColor(QPalette::Midlight, QColor(66, 66, 66));
  dark.setColor(QPalette::Mid, QColor(40, 40, 40));
  dark.setColor(QPalette::Dark, QColor(25, 25, 25));
  // The two-argument setColor writes a role for all colour groups, so these disabled greys must
  // come after the white ones or be overwritten.
  dark.setColor(QPalette::Disabled, QPalette::Text, QColor(127, 127, 127));
  dark.setColor(QPalette::Disabled, QPalette::WindowText, QColor(127, 127, 127));
  return dark;
}

}  // namespace

class AppearanceTest : public QObject {
  Q_OBJECT

 private slots:
  void everyTextIsReadableInADarkTheme() {
    QApplication::setStyle(QStyleFactory::create("Fusion"));
    QApplication::setPalette(dark_palette());
    AnsweredWindow window;
    TForm1& form = window.form;
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // An empty box would have no text to measure and would come out at contrast 1.
    form.Edit1->setText("/home/a/report.pdf");
    form.Edit2->setText("report.pdf.zvx");
    form.Edit9->setText(" a b c");
    form.Edit10->setText(" x y");

    struct Text {
      QWidget* widget;
      QRect area;
    };
    QList<Text> texts;
    for (QLineEdit* box : {form.Edit1, form.Edit2, form.Edit9, form.Edit10}) {
      // Cuts off the frame, whose border pixels could otherwise pass for the text that stands out
      // most.
      texts.append({box, box->rect().adjusted(3, 3, -3, -3)});
    }
    for (QLabel* label : form.findChildren<QLabel*>()) {
      if (!label->text().trimmed().isEmpty()) texts.append({label, label->rect()});
    }
    for (QGroupBox* box : form.findChildren<QGroupBox*>()) {
      // Only the title strip, since a grab of the whole box would also paint the widgets inside
      // it.
      texts.append({box, group_title(*box)});
    }
    for (int page = 0; page < 3; ++page) {
      form.TabbedNotebook1->setCurrentIndex(page);
      for (const Text& text : texts) {
        // Texts on the pages not shown are skipped here and get their turn when their page is
        // current.
        if (!text.widget->isVisible()) continue;
        const double measured = text_contrast(*text.widget, text.area);
        // 4.5 is the WCAG AA minimum for text of normal size.
        QVERIFY2(measured >= 4.5,
                 qPrintable(text.widget->objectName() + " " + QString::number(measured, 'f', 2)));
      }
    }
    if (const QByteArray folder = qgetenv("ZELVO_SCREENSHOTS"); !folder.isEmpty()) {
      form.TabbedNotebook1->setCurrentIndex(0);
      form.grab().save(QString::fromLocal8Bit(folder) + "/dark.png");
    }

    // The disabled destination box shows its name in the disabled grey.
    form.Edit2->setEnabled(false);
    const QImage disabled = form.Edit2->grab(form.Edit2->rect().adjusted(3, 3, -3, -3)).toImage();
    int darkest = 255;
    for (int y = 0; y < disabled.height(); ++y) {
      for (int x = 0; x < disabled.width(); ++x) {
        darkest = std::min(darkest, qGray(disabled.pixel(x, y)));
      }
    }
    // Accepts greys from 120 to 136. As this is the darkest pixel of the area, the background may
    // not be darker than the text: one in the palette's Base grey of 35 would fail.
    QVERIFY2(std::abs(darkest - 0x80) <= 8, qPrintable(QString::number(darkest)));
    QApplication::setPalette(QApplication::style()->standardPalette());
  }

  void noCaptionIsClipped() {
    AnsweredWindow window;
    QVERIFY(QTest::qWaitForWindowExposed(&window.form));
    QStringList clipped;
    for (QWidget* widget : window.form.findChildren<QWidget*>()) {
      // findChildren also returns widgets that live in a window of their own, such as popups.
      if (widget->window() != &window.form) continue;
      // Where the last painted pixel of the caption falls.
      const auto ink_end = [](const QFont& font, const QString& text) {
        // The right edge is taken from the pen's origin, so an offset of the first letter counts,
        // while trailing spaces paint nothing and do not.
        return static_cast<int>(std::ceil(QFontMetricsF(font).tightBoundingRect(text).right()));
      };
      int needed = 0;
      if (auto* label = qobject_cast<QLabel*>(widget)) {
        if (label->objectName() == "StatusText" || label->text().isEmpty()) continue;
        needed = ink_end(label->font(), label->text());
      } else if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        QStyleOptionButton option;
        option.initFrom(box);
        option.text = box->text();
        const QRect contents =
            box->style()->subElementRect(QStyle::SE_CheckBoxContents, &option, box);
        // The caption starts after the tick box, so the left edge of the contents is added to the
        // ink.
        needed = contents.left() + ink_end(box->font(), box->text());
      } else if (auto* button = qobject_cast<QPushButton*>(widget)) {
        if (button->text().isEmpty()) continue;
        // Leaves 4 pixels beside the text, and room for an icon if there is one: ink of 50 with a
        // 16 pixel icon needs 70.
        needed = ink_end(button->font(), button->text()) +
                 (button->icon().isNull() ? 4 : button->iconSize().width() + 4);
      } else {
        continue;
      }
      if (needed > widget->width()) {
        // Gathers the failures instead of stopping at the first, so one run names every clipped
        // caption at this scale.
        clipped << QString("%1 needs %2, has %3")
                       .arg(widget->objectName())
                       .arg(needed)
                       .arg(widget->width());
      }
    }
    QVERIFY2(clipped.isEmpty(), qPrintable(clipped.join("; ") + " at scale " +
                                           qEnvironmentVariable("QT_SCALE_FACTOR", "1")));
  }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// here for the slots to be found.
QTEST_MAIN(AppearanceTest)
#include "appearance_test.moc"
