/*
 * Checks path helpers that split a path at its last separator, shorten long ones for display and
 * count a character. The parameterized tests run once per separator: each passes its
 * backslash-written table through native() and hands the same separator to the helper. The plain
 * tests cover counting and the default separator argument.
 */
#include "paths/path_text.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace zelvo {
namespace {

// The tables are written with backslashes and run with both separators: the
// helpers must treat whichever one they are given, and only that one.
class PathText : public ::testing::TestWithParam<char> {
 protected:
  std::string native(std::string text) const {
    std::replace(text.begin(), text.end(), '\\', GetParam());
    return text;
  }
};

TEST_P(PathText, SplitsIntoFolderAndFileName) {
  struct Case {
    const char* path;
    const char* file_name;
    const char* folder;
  };
  for (const Case& c :
       {Case{R"(C:\a\b.txt)", "b.txt", R"(C:\a\)"}, Case{"b.txt", "b.txt", ""},
        Case{R"(C:\a\)", "", R"(C:\a\)"}, Case{"", "", ""}, Case{"C:b.txt", "C:b.txt", ""},
        Case{R"(\\server\share\f)", "f", R"(\\server\share\)"}}) {
    const std::string path = native(c.path);
    SCOPED_TRACE(path);
    EXPECT_EQ(Dosya_Adi(path, GetParam()), native(c.file_name));
    EXPECT_EQ(Klasor_Yolu(path, GetParam()), native(c.folder));
    // The folder keeps its trailing separator, so the two parts joined must give back the path
    // with nothing lost or doubled.
    EXPECT_EQ(Klasor_Yolu(path, GetParam()) + Dosya_Adi(path, GetParam()), path);
  }
}

TEST_P(PathText, OtherSeparatorIsAnOrdinaryCharacter) {
  const char other = GetParam() == '/' ? '\\' : '/';
  const std::string path = std::string("C:") + other + "a" + other + "b.txt";
  EXPECT_EQ(Dosya_Adi(path, GetParam()), path);
  EXPECT_EQ(Klasor_Yolu(path, GetParam()), "");
  // Six of the other separator would be enough to trigger shortening if they were counted.
  EXPECT_EQ(Yol_Kisalt(path + other + other + other + other, GetParam()),
            path + other + other + other + other);
}

TEST_P(PathText, ShortensFromFiveSeparatorsOn) {
  struct Case {
    const char* path;
    const char* shortened;
  };
  // The text through the third separator and from the second-last one on is kept, with five dots
  // between. Four separators leave the path whole; in the \\srv row the leading pair counts as
  // two, so the head ends after srv.
  for (const Case& c :
       {Case{"", ""}, Case{R"(C:\a\b\c\d.txt)", R"(C:\a\b\c\d.txt)"},
        Case{R"(C:\a\b\c\d\e.txt)", R"(C:\a\b\.....\d\e.txt)"},
        Case{R"(C:\a\b\c\d\e\long_file_name.txt)", R"(C:\a\b\.....\e\long_file_name.txt)"},
        Case{R"(\\srv\x\y\z\f)", R"(\\srv\.....\z\f)"},
        Case{R"(\a\b\c\d\e)", R"(\a\b\.....\d\e)"}}) {
    SCOPED_TRACE(c.path);
    EXPECT_EQ(Yol_Kisalt(native(c.path), GetParam()), native(c.shortened));
  }
}

INSTANTIATE_TEST_SUITE_P(BothSeparators, PathText, ::testing::Values('\\', '/'),
                         [](const auto& info) {
                           // GoogleTest allows only letters, digits and underscores in these
                           // names, so the separator itself cannot serve.
                           return info.param == '/' ? "slash" : "backslash";
                         });

TEST(KarakterSay, CountsBytesExactly) {
  EXPECT_EQ(Karakter_Say("", '\\'), 0);
  EXPECT_EQ(Karakter_Say(R"(C:\a\b)", '\\'), 2);
  EXPECT_EQ(Karakter_Say("Aa", 'a'), 1);
}

TEST(PathTextDefaults, UseTheNativeSeparator) {
  const std::string path = std::string("x") + kSeparator + "y" + kSeparator + "z";
  EXPECT_EQ(Dosya_Adi(path), "z");
  EXPECT_EQ(Klasor_Yolu(path), std::string("x") + kSeparator + "y" + kSeparator);
}

}  // namespace
}  // namespace zelvo
