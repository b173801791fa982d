#include "engine/system/code_page.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace zelvo {
namespace {

TEST(Windows1254, BytesOfTheTurkishLettersAndThePlaceOfTheFirstCharacterOutside) {
  struct Case {
    std::string utf8;
    std::optional<std::string> bytes;
    std::size_t unconvertible_at;
  };
  const Case cases[] = {
      {"abc", "abc", 0},
      {"", "", 0},
      // ş ğ ı İ ü ö ç Ş Ğ Ü Ö Ç €
      {"\xc5\x9f\xc4\x9f\xc4\xb1\xc4\xb0\xc3\xbc\xc3\xb6\xc3\xa7\xc5\x9e\xc4\x9e\xc3\x9c\xc3\x96"
       "\xc3\x87\xe2\x82\xac",
       "\xfe\xf0\xfd\xdd\xfc\xf6\xe7\xde\xd0\xdc\xd6\xc7\x80", 0},
      {"a\xc5\x82z", std::nullopt, 1},            // ł
      {"\xc3\xa7\xe4\xb8\xad", std::nullopt, 2},  // ç then 中
      {"ab\xff", std::nullopt, 2},                // no UTF-8
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.utf8);
    std::size_t at = 0;
    EXPECT_EQ(windows_1254_bytes(c.utf8, &at), c.bytes);
    if (!c.bytes) {
      EXPECT_EQ(at, c.unconvertible_at);
    }
  }
}

}  // namespace
}  // namespace zelvo
