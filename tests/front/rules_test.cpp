// The window's pure rules: the error box, the dialog's place, the password
// boxes' code page, the command line, names shown as text, and the layout
// table that both windows build from.
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "front/code_page_check.h"
#include "front/error_box.h"
#include "front/file_dialog_place.h"
#include "front/layout.h"
#include "front/local_file.h"
#include "front/window_arguments.h"
#include "paths/path_text.h"

namespace zelvo {
namespace {

TEST(ErrorBox, TitleAndFullStopRules) {
  // The folder goes first and the name is then cut at its first dot, so "/a.b/Prog.x.y" gives
  // "Prog" and the dot in the folder does not count. A name that starts with a dot leaves an empty
  // title. After the first letter, capitals are lowered: "ENCODE" becomes "Encode".
  const std::pair<const char*, const char*> titles[] = {
      {"/usr/bin/zelvo-encoder", "zelvo-encoder"},
      {"/opt/ENCODE.EXE", "Encode"},
      {"/a.b/Prog.x.y", "Prog"},
      {"zelvo", "zelvo"},
      {"/x/.hidden", ""},
      {"/x/ÇEVİR", "Çevİr"},  // the first letter whole; only ASCII letters are lowered
      {"", ""}};
  for (const auto& [path, title] : titles) {
    // The table writes '/' on every system; the copy gets the separator that the rule looks for on
    // this one.
    std::string native = path;
    for (char& c : native) {
      if (c == '/') c = kSeparator;
    }
    EXPECT_EQ(application_title(native), title) << path;
  }

  // The rows for "a-" and "x/" stand on either side of the full stop in ASCII: '-' is 45, '.' is
  // 46, '/' is 47. An ending up to the full stop stays as it is, a later one gets a stop. "Dosya
  // ü" ends in the UTF-8 byte 0xBC, which is negative as a signed char, so a signed comparison
  // would leave its stop out.
  const std::pair<const char*, const char*> texts[] = {{"File not found", "File not found."},
                                                       {"I/O error 32", "I/O error 32."},
                                                       {"Done.", "Done."},
                                                       {"Dur!", "Dur!"},
                                                       {"a-", "a-"},
                                                       {"", ""},
                                                       {"x/", "x/."},
                                                       {"Dosya ü", "Dosya ü."}};
  for (const auto& [message, shown] : texts) EXPECT_EQ(error_box_text(message), shown) << message;
}

TEST(FileDialogPlace, CentredAcrossWithAThirdOfTheFreeHeightAbove) {
  // Across, (1920 - 600) / 2 = 660; down, (1080 - 420) / 3 = 220.
  EXPECT_EQ(file_dialog_place({0, 0, 1920, 1080}, 600, 420), (Point{660, 220}));
  // A panel at the top or the left moves the free area.
  EXPECT_EQ(file_dialog_place({0, 27, 1920, 1053}, 600, 420), (Point{660, 238}));
  // With the panel at the left, (1856 - 600) / 2 = 628 is counted from x = 64, which gives 692.
  EXPECT_EQ(file_dialog_place({64, 0, 1856, 1080}, 600, 420), (Point{692, 220}));
  // A dialog larger than the screen stands out evenly.
  EXPECT_EQ(file_dialog_place({0, 0, 800, 600}, 1000, 900), (Point{-100, -100}));
}

TEST(CodePage, PasswordBoxesHoldOnlyTheTurkishWindowsCodePage) {
  // Each letter becomes one byte, the euro sign 0x80. The space before the 'a' also ends the
  // escape \xc7, which would otherwise take the 'a' as a further hex digit.
  EXPECT_EQ(password_bytes("şğıİüöçŞĞÜÖÇ a€"),
            std::optional<std::string>("\xfe\xf0\xfd\xdd\xfc\xf6\xe7\xde\xd0\xdc\xd6\xc7 a\x80"));
  // Empty text is an empty result, not a missing one; nullopt is kept for text that is refused.
  EXPECT_EQ(password_bytes(""), std::optional<std::string>(""));
  // One letter outside the code page refuses the whole text, as "ał" shows, and so does a byte
  // that is not UTF-8. Both functions must agree on each row.
  for (const char* refused : {"ł", "中", "ał", "\xff"}) {
    EXPECT_EQ(password_bytes(refused), std::nullopt) << refused;
    EXPECT_FALSE(fits_password_box(refused)) << refused;
  }
  EXPECT_TRUE(fits_password_box("ağ"));
}

TEST(WindowArguments, HelpVersionFilesAndUsageErrors) {
  using A = WindowArguments::Action;
  struct Row {
    std::vector<std::string> arguments;
    A action;
    // Empty unless the action is usage_error.
    std::string error;
    // Names as they were typed: a file URL is still a URL here. Files are kept beside another
    // action too, as the row with "a.txt" and "-V" shows.
    std::vector<std::string> files;
  };
  // Letters after a single dash are read one by one, so "-reverse" names seven unknown options,
  // repeats included. An unknown option outweighs help and version wherever it stands, and the
  // unknown ones are gathered in their order: "--bogus", "-V", "-y" reports "bogus, y". A lone "-"
  // is a file, and so is whatever follows "--".
  const Row rows[] = {
      {{}, A::open_window, "", {}},
      {{"a.txt"}, A::open_window, "", {"a.txt"}},
      {{"a.txt", "b.txt"}, A::open_window, "", {"a.txt", "b.txt"}},
      {{"-"}, A::open_window, "", {"-"}},
      {{"--", "-x", "--help", "-reverse"}, A::open_window, "", {"-x", "--help", "-reverse"}},
      {{"file:///tmp/a%20b"}, A::open_window, "", {"file:///tmp/a%20b"}},
      {{"--help"}, A::help, "", {}},
      {{"-h"}, A::help, "", {}},
      {{"--help-all"}, A::help, "", {}},
      {{"--version"}, A::version, "", {}},
      {{"-V"}, A::version, "", {}},
      {{"-Vh"}, A::help, "", {}},                    // help wins
      {{"a.txt", "-V"}, A::version, "", {"a.txt"}},  // options may follow files
      {{"--bogus"}, A::usage_error, "Unknown option 'bogus'.", {}},
      {{"-x"}, A::usage_error, "Unknown option 'x'.", {}},
      {{"-hx"}, A::usage_error, "Unknown option 'x'.", {}},
      {{"-reverse"}, A::usage_error, "Unknown options: r, e, v, e, r, s, e.", {}},
      {{"--bogus", "-V", "-y"}, A::usage_error, "Unknown options: bogus, y.", {}},
      {{"--version=2"}, A::usage_error, "Unexpected value after '--version'.", {}},
      {{"--help", "--bogus"}, A::usage_error, "Unknown option 'bogus'.", {}},
  };
  for (const Row& row : rows) {
    const WindowArguments read = read_window_arguments(row.arguments);
    // The row without arguments needs a name of its own, since front() of an empty vector is
    // undefined.
    const std::string called = row.arguments.empty() ? "(none)" : row.arguments.front();
    EXPECT_EQ(read.action, row.action) << called;
    EXPECT_EQ(read.error, row.error) << called;
    EXPECT_EQ(read.files, row.files) << called;
  }
  EXPECT_EQ(kUsageError, 2);
  EXPECT_TRUE(window_version("1.0").starts_with("zelvo-encoder (Zelvo's Encoder) 1.0\n"));
  EXPECT_TRUE(std::string(kWindowHelp).starts_with("Usage: zelvo-encoder [FILE]...\n"));
}

// As the toolkits decode a name's bytes: each byte that starts no valid
// sequence becomes one U+FFFD.
TEST(ShownName, EachByteThatStartsNoValidSequenceIsOneReplacement) {
  // U+FFFD in UTF-8.
  const std::string r = "\xef\xbf\xbd";
  // Reading resumes right after the byte that failed, not after the length it promised: in
  // "\xe2\x28\xa1" the middle byte is a plain "(" and survives between two replacements. A
  // sequence cut short counts per byte, so "\xf0\x9f\x98" gives three.
  const std::pair<std::string, std::string> names[] = {
      {"plain.txt", "plain.txt"},
      {"şifre €", "şifre €"},
      {"\xf0\x9f\x94\x91", "\xf0\x9f\x94\x91"},
      {"a\xe7.b", "a" + r + ".b"},
      {"\xe2\x82", r + r},
      {"\xe2\x82x", r + r + "x"},
      {"\xf0\x9f\x98", r + r + r},
      {"\xc0\xaf", r + r},                  // overlong
      {"\xed\xa0\x80", r + r + r},          // a surrogate
      {"\xf4\x90\x80\x80", r + r + r + r},  // beyond U+10FFFF
      {"\xff\xfe", r + r},
      {"\xe2\x28\xa1", r + "(" + r},
      {"\x80\x80", r + r},
  };
  for (const auto& [bytes, shown] : names) EXPECT_EQ(shown_name(bytes), shown) << bytes;
}

TEST(Layout, EveryControlOnceWithAPlaceItsParentHolds) {
  std::set<std::string_view> ids;
  // Tab orders may repeat between parents and between pages, so the key holds both: controls on
  // different pages can share the parent "page".
  std::map<std::pair<std::string_view, int>, std::set<int>> tab_orders;
  for (const Control& each : layout()) {
    EXPECT_TRUE(ids.insert(each.id).second) << each.id;
    EXPECT_GT(each.at.width, 0) << each.id;
    EXPECT_GT(each.at.height, 0) << each.id;
    // The top level and "page" are not looked up as controls; for any other parent, control()
    // throws if no control has that id.
    if (!each.parent.empty() && each.parent != "page") {
      const Control& parent = control(each.parent);
      EXPECT_EQ(parent.page, each.page) << each.id;
      // Inside its parent, but for the boxes that the scrollers move.
      if (parent.kind != ControlKind::page_scroller) {
        // Places are relative to the parent, so the far edge is held against the parent's width
        // alone, without its x.
        EXPECT_LE(each.at.x + each.at.width, parent.at.width) << each.id;
        EXPECT_LE(each.at.y + each.at.height, parent.at.height) << each.id;
      }
    }
    if (each.parent == "page") {
      EXPECT_GE(each.page, 0) << each.id;
    }
    if (each.parent.empty()) {
      EXPECT_EQ(each.page, -1) << each.id;
    }
    // A negative tab order is not compared, so several controls may have it.
    if (each.tab_order >= 0) {
      const bool first = tab_orders[{each.parent, each.page}].insert(each.tab_order).second;
      EXPECT_TRUE(first) << each.id;
    }
    // Only the four buttons have tool tips.
    const bool hinted = each.id == "button1" || each.id == "Button5" || each.id == "Button3" ||
                        each.id == "BitBtn1";
    EXPECT_EQ(!each.tool_tip.empty(), hinted) << each.id;
  }
  // Every control the documents list, no more.
  EXPECT_EQ(ids.size(), 41u);
  EXPECT_EQ(control("BitBtn1").caption, "Sifrele");
  EXPECT_EQ(control("Edit3").kind, ControlKind::password_edit);
  EXPECT_EQ(control("Edit8").kind, ControlKind::password_edit);
  EXPECT_EQ(control("Edit1").kind, ControlKind::edit);
  // An id that is not in the table throws instead of giving some default control.
  EXPECT_THROW(control("Edit11"), std::out_of_range);
  EXPECT_EQ(std::size(kPages), 3u);
  EXPECT_EQ(kStartPage, 1);
}

}  // namespace
}  // namespace zelvo
