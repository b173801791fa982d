// Small pieces of the command line, on their own.
#include <gtest/gtest.h>

#include <string>

#include "cli/printable.h"
#include "engine/secrets.h"

namespace zelvo::cli {
namespace {

TEST(CliUnit, ControlBytesAreEscapedAndTheRestKept) {
  const struct {
    std::string name;
    std::string shown;
  } cases[] = {
      {"plain.txt", "plain.txt"},
      {"t\xc3\xbcrk\xc3\xa7"
       "e",
       "t\xc3\xbcrk\xc3\xa7"
       "e"},  // UTF-8 as it is
      {"a\nb", "a\\nb"},
      {"\x1b[2J", "\\x1b[2J"},
      {"tab\there\r", "tab\\there\\r"},
      {"back\\slash", "back\\\\slash"},
      {std::string("nul\0x", 5), "nul\\x00x"},
      {"del\x7f", "del\\x7f"},
  };
  for (const auto& c : cases) EXPECT_EQ(printable(c.name), c.shown) << c.shown;
}

// The memory that held the secret holds zeros before it is given back.
TEST(CliUnit, WipeOverwritesTheSecretInPlace) {
  std::string secret = "a password of some length, longer than any short string";
  const char* memory = secret.data();
  const std::size_t length = secret.size();
  wipe(secret);
  EXPECT_TRUE(secret.empty());
  EXPECT_EQ(secret.data(), memory);  // the same block, still the string's own
  EXPECT_EQ(std::string(memory, length), std::string(length, '\0'));
}

}  // namespace
}  // namespace zelvo::cli
