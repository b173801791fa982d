// The action button: check the password parts, build key and destination,
// run the pass, report success.
#include <QScopeGuard>
#include <array>
#include <utility>

#include "engine/secrets.h"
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
    std::string typed = key_bytes(*upper);
    std::string again = key_bytes(*lower);
    const bool same = typed == again;
    zelvo::wipe(typed);
    zelvo::wipe(again);
    if (!same) {
      show_message(QStringLiteral("Sifre bölümleri farkli ! Sifrelerinizi kontrol edin."));
      return;
    }
  }

  const std::array<QLineEdit*, 3> parts{Edit3, Edit4, Edit5};
  std::string key;
  // One byte a character: room for all at once, so that growing leaves no
  // copy behind.
  key.reserve(
      static_cast<std::size_t>(Edit3->text().size() + Edit4->text().size() + Edit5->text().size()));
  for (QLineEdit* part : parts) {
    std::string bytes = key_bytes(*part);
    key += bytes;
    zelvo::wipe(bytes);
  }
  const auto wiped = qScopeGuard([&key] { zelvo::wipe(key); });
  const std::string destination = zelvo::Klasor_Yolu(Kaynak_Yolu) + destination_name();
  if (sifrele(Kaynak_Yolu, destination, key)) {
    show_message(QStringLiteral("Sifreleme islemi basariyla tamamlandi."));
  }
}
