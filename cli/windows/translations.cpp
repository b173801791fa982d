// The Turkish messages on Windows, where there is no gettext: po/tr.po,
// compiled by msgfmt at build time, is in the program as its .mo bytes and
// read here as gettext would read it.
#include <windows.h>

#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <utility>

#include "cli/i18n.h"

namespace zelvo::cli {

// The compiled catalogue, made from po/tr.po by the build.
extern const unsigned char kTurkishCatalogue[];
extern const std::size_t kTurkishCatalogueSize;

namespace {

// msgid (for a plural, "singular\0plural") to msgstr ("form0\0form1").
std::map<std::string, std::string, std::less<>> catalogue;

std::uint32_t word_at(std::size_t offset) {
  std::uint32_t word = 0;
  if (offset + 4 <= kTurkishCatalogueSize) std::memcpy(&word, kTurkishCatalogue + offset, 4);
  return word;
}

std::string text_at(std::size_t table, std::uint32_t index) {
  const std::uint32_t length = word_at(table + 8u * index);
  const std::uint32_t offset = word_at(table + 8u * index + 4);
  if (std::size_t{offset} + length > kTurkishCatalogueSize) return {};
  return std::string(reinterpret_cast<const char*>(kTurkishCatalogue) + offset, length);
}

void load() {
  if (word_at(0) != 0x950412de) return;  // not a little-endian .mo
  const std::uint32_t count = word_at(8);
  const std::uint32_t originals = word_at(12);
  const std::uint32_t translations = word_at(16);
  for (std::uint32_t i = 0; i < count; ++i) {
    std::string original = text_at(originals, i);
    if (!original.empty()) catalogue.emplace(std::move(original), text_at(translations, i));
  }
}

bool turkish() {
  return PRIMARYLANGID(::GetUserDefaultUILanguage()) == LANG_TURKISH;
}

}  // namespace

void start_translations() {
  if (turkish()) load();
}

const char* _(const char* text) {
  const auto found = catalogue.find(std::string_view(text));
  return found != catalogue.end() && !found->second.empty() ? found->second.c_str() : text;
}

// Turkish has two forms: one for 1, one for every other count.
const char* n_(const char* singular, const char* plural, unsigned long count) {
  std::string key = singular;
  key.push_back('\0');
  key += plural;
  const auto found = catalogue.find(key);
  if (found == catalogue.end()) return count == 1 ? singular : plural;
  const std::string& forms = found->second;
  const std::size_t second = forms.find('\0');
  return count == 1 || second == std::string::npos ? forms.c_str() : forms.c_str() + second + 1;
}

bool means_yes(const std::string& answer) {
  if (answer.empty()) return false;
  const char first = answer.front();
  return first == 'y' || first == 'Y' || first == '+' || first == '1' ||
         (turkish() && (first == 'e' || first == 'E'));
}

}  // namespace zelvo::cli
