// The action button: check the password parts, build key and destination,
// run the pass, report success.
#include <QFile>
#include <array>
#include <utility>

#include "paths/path_text.h"
#include "ui/encode_unit1.h"
#include "ui/windows_1254.h"

namespace {

// The boxes take only code-page text, so the conversion cannot fail here.
std::string key_bytes(const QLineEdit& box) {
  return windows_1254_bytes(box.text()).value();
}

}  // namespace

void TForm1::BitBtn1Click(QObject*) {
  const std::array<std::pair<QLineEdit*, QLineEdit*>, 3> pairs{
      {{Edit3, Edit6}, {Edit4, Edit7}, {Edit5, Edit8}}};

  bool any_complete = false;
  for (const auto& [upper, lower] : pairs) {
    any_complete = any_complete || (!upper->text().isEmpty() && !lower->text().isEmpty());
  }
  if (Edit1->text().isEmpty() || Edit2->text().isEmpty() || !any_complete) return;

  for (const auto& [upper, lower] : pairs) {
    if (key_bytes(*upper) != key_bytes(*lower)) {
      show_message(QStringLiteral("Sifre bölümleri farkli ! Sifrelerinizi kontrol edin."));
      return;
    }
  }

  const std::string key = key_bytes(*Edit3) + key_bytes(*Edit4) + key_bytes(*Edit5);
  const std::string destination =
      zelvo::Klasor_Yolu(Kaynak_Yolu) + QFile::encodeName(Edit2->text()).toStdString();
  if (sifrele(Kaynak_Yolu, destination, key)) {
    show_message(QStringLiteral("Sifreleme islemi basariyla tamamlandi."));
  }
}
