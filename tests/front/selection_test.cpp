// Choosing the source through the dialog and the overwrite box, as one
// table of event sequences and the state each one ends in; the dialog as
// the model asks for it; drops and the command line's files.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "engine/io_error.h"
#include "front/local_file.h"
#include "front/main_window.h"
#include "paths/path_text.h"
#include "tests/front/fake_front.h"
#include "tests/temp_dir.h"

namespace zelvo::testing {
namespace {

// One row starts from a new window with no source and the box unticked, plays its steps in order
// and compares only the state at the end.
struct Transition {
  const char* what;
  const char* steps;   // ';'-separated: confirm NAME, cancel, tick, untick, type TEXT
  const char* source;  // relative to the folder; "" for none
  const char* edit1;   // "" for empty, "<short>" or "<shown>" for the display form
  // What the destination box shows, which is not always the model's destination_path().
  const char* edit2;
  bool edit2_enabled;  // the tick itself is the box's own
};

// A tick counts only if a source is there when it is made. In "tick;confirm in.bin" the box is
// ticked but the default name stays; it takes an untick and a new tick to overwrite. Confirming
// while overwriting keeps overwriting, with the new file's name. A cancel applies the last
// confirmed choice again, so a typed "foo" is replaced by "in.bin.zvx", or by nothing if no source
// was chosen.
const Transition kTransitions[] = {
    {"no source, tick", "tick", "", "", "", true},
    {"no source, tick, untick", "tick;untick", "", "", "", true},
    {"no source, confirm", "confirm in.bin", "in.bin", "<shown>", "in.bin.zvx", true},
    {"ticked, confirm: tick has no effect", "tick;confirm in.bin", "in.bin", "<shown>",
     "in.bin.zvx", true},
    {"no source, cancel clears a typed name", "type foo;cancel", "", "", "", true},
    {"ticked, cancel", "tick;type foo;cancel", "", "", "", true},
    {"default, confirm another", "confirm in.bin;type foo;confirm two.dat", "two.dat", "<shown>",
     "two.dat.zvx", true},
    {"default, cancel applies the earlier choice again", "confirm in.bin;type foo;cancel", "in.bin",
     "<shown>", "in.bin.zvx", true},
    {"default, tick: overwrite", "confirm in.bin;tick", "in.bin", "<shown>", "in.bin", false},
    {"overwrite, untick: default name afresh", "confirm in.bin;type foo;tick;untick", "in.bin",
     "<shown>", "in.bin.zvx", true},
    {"overwrite, confirm another", "confirm in.bin;tick;confirm two.dat", "two.dat", "<shown>",
     "two.dat", false},
    {"overwrite, cancel", "confirm in.bin;tick;cancel", "in.bin", "<shown>", "in.bin", false},
    {"default ticked, untick", "tick;confirm in.bin;untick", "in.bin", "<shown>", "in.bin.zvx",
     true},
    {"default ticked, untick and tick: overwrite", "tick;confirm in.bin;untick;tick", "in.bin",
     "<shown>", "in.bin", false},
    {"default ticked, cancel", "tick;confirm in.bin;type foo;cancel", "in.bin", "<shown>",
     "in.bin.zvx", true},
    {"an encoded file gets a second extension", "confirm in.bin.zvx", "in.bin.zvx", "<shown>",
     "in.bin.zvx.zvx", true},
    {"a deep path is shortened in the source box only", "confirm a/b/c/in.bin", "a/b/c/in.bin",
     "<short>", "in.bin.zvx", true},
    {"a name chosen and then a cancel keeps it", "confirm two.dat;cancel", "two.dat", "<shown>",
     "two.dat.zvx", true},
};

// Lets the tables write '/' on every system; where that is the separator already, the text comes
// back unchanged.
std::string native(std::string relative) {
  for (char& c : relative) {
    if (c == '/') c = kSeparator;
  }
  return relative;
}

TEST(Selection, EachSequenceOfEventsEndsInItsState) {
  for (const Transition& row : kTransitions) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    std::filesystem::create_directories(dir.path() / "a" / "b" / "c");
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    bool ticked = false;
    std::stringstream steps(row.steps);
    for (std::string step; std::getline(steps, step, ';');) {
      // A step without an argument has no space: find() gives npos, adding 1 wraps to 0, and the
      // argument is the whole step, which those branches do not use.
      const std::string argument = step.substr(step.find(' ') + 1);
      if (step.starts_with("confirm")) {
        // The answer must be queued before the press, because open_pressed() asks the front for a
        // file and the fake takes the first one in the queue.
        front.choices.push_back(dir / native(argument));
        window.open_pressed();
      } else if (step == "cancel") {
        front.choices.push_back(std::nullopt);
        window.open_pressed();
      } else if (step == "tick" || step == "untick") {
        ticked = !ticked;  // the box ticks itself, whatever the handler does
        window.overwrite_ticked(ticked);
      } else if (step.starts_with("type")) {
        // Typing changes only the box, and the model is not told. The fake's draw() leaves the
        // text alone until the model puts a new one, so it outlives redraws as in a real window.
        front.boxes[Box::destination] = argument;
      }
    }
    // An empty name must give an empty path; joined to the folder it would name the folder itself.
    const std::string full = *row.source ? dir / native(row.source) : std::string();
    EXPECT_EQ(window.source_path(), full);
    // The default name holds even while overwriting: after "confirm in.bin;tick" the box says
    // "in.bin" but this path still ends in "in.bin.zvx".
    EXPECT_EQ(window.destination_path(), full.empty() ? "" : full + ".zvx");
    const std::string edit1 = row.edit1;
    // "<shown>" and "<short>" are both held against Yol_Kisalt(), since the length of the
    // temporary folder's path, and so the shortening, can differ between machines. Only "<short>"
    // asks below that something was left out.
    EXPECT_EQ(window.view().source.text, edit1.empty() ? "" : Yol_Kisalt(full));
    if (edit1 == "<short>") {
      const std::string shown = Yol_Kisalt(full);
      // The middle of the path gives way to "/...../", while the last folder and the file name
      // stay.
      EXPECT_NE(shown.find(native("/...../")), std::string::npos) << shown;
      EXPECT_TRUE(shown.ends_with(native("/c/in.bin"))) << shown;
    }
    EXPECT_EQ(front.boxes[Box::destination], row.edit2);
    EXPECT_EQ(front.drawn.destination_enabled, row.edit2_enabled);
    EXPECT_TRUE(front.errors.empty());
  }
}

TEST(Selection, TheDialogOpensWithTheTitleTheFilterAndTheLastConfirmedPath) {
  TempDir dir;
  const std::string first = dir / "Makefile";
  FakeFront front;
  MainWindow window(front, "zelvo-encoder");
  // One confirmed choice, then two cancels. The second cancel is needed because a press shows the
  // path from before its own answer: only the third press can tell whether a cancel changed it.
  front.choices = {first, std::nullopt, std::nullopt};
  for (int press = 0; press < 3; ++press) window.open_pressed();
  ASSERT_EQ(front.asked_files.size(), 3u);
  EXPECT_EQ(front.asked_files[0].initial, "");
  EXPECT_EQ(front.asked_files[1].initial, first);
  EXPECT_EQ(front.asked_files[2].initial, first);  // an abandoned choice changes nothing
  EXPECT_EQ(front.asked_files[2].title, "Zelvo s Encoder");
  EXPECT_EQ(front.asked_files[2].filter_name, "Tüm dosya türleri (*.*)");
  EXPECT_EQ(front.asked_files[2].filter_pattern, "*.*");
  EXPECT_EQ(window.source_path(), first);
}

// A name with NUL that the dialog returns is not taken, as after a
// cancel, and the error box says why.
TEST(Selection, AChosenNameHoldingNulIsRefused) {
  TempDir dir;
  const std::string first = dir / "in.bin";
  write_file(first, "x");
  FakeFront front;
  MainWindow window(front, program_file());
  // The NUL is added as a string of length one; inside a plain literal it would end the text, and
  // the name would arrive without it.
  front.choices = {first, first + std::string(1, '\0') + ".pdf"};
  window.open_pressed();
  window.open_pressed();
  ASSERT_EQ(front.errors.size(), 1u);
  EXPECT_EQ(front.errors.back(), (Shown{"zelvo-encoder", "Invalid filename."}));
  // The refused name leaves the earlier choice and its destination in force.
  EXPECT_EQ(window.source_path(), first);
  EXPECT_EQ(front.boxes[Box::destination], "in.bin.zvx");
}

#ifndef _WIN32
// Names are bytes here: one that is not UTF-8 shows with U+FFFD, and the
// dialog, which knows names only as text, gives that text back; the file
// is found again by it, unless two names show alike.
TEST(Selection, ANameThatIsNotUtf8IsFoundAgainFromItsText) {
  TempDir dir;
  // 0xE7 would start a three-byte sequence, but a '.' follows, so the name is not valid UTF-8.
  const std::string odd = dir / "x\xe7.bin";
  write_file(odd, "x");
  FakeFront front;
  MainWindow window(front, "zelvo-encoder");
  front.choices = {dir / "x\xef\xbf\xbd.bin"};
  window.open_pressed();
  // The source is the name with its real byte, while the destination box shows the replacement
  // character.
  EXPECT_EQ(window.source_path(), odd);
  EXPECT_EQ(front.boxes[Box::destination], "x\xef\xbf\xbd.bin.zvx");
  // The second file shows as the same text, so the text no longer points to one file. It is then
  // taken as it stands, and neither of the two is picked.
  write_file(dir / "x\xe8.bin", "x");
  front.choices = {dir / "x\xef\xbf\xbd.bin"};
  window.open_pressed();
  EXPECT_EQ(window.source_path(), dir / "x\xef\xbf\xbd.bin");
}
#endif

// Builds the URL of an absolute path, with percent escapes for all but the plain characters below.
// A '%' in a name is escaped too, so tests that want "%00" or "#part" to act as URL syntax add it
// to the finished URL.
std::string file_url(const std::string& path) {
  std::string url = "file://";
  std::string slashed = path;
  for (char& c : slashed) {
    if (c == '\\') c = '/';
  }
  // The host stays empty, so a slash must follow it; a path that starts with a drive letter has
  // none of its own.
  if (!slashed.starts_with('/')) url += '/';
  for (const char byte : slashed) {
    // std::isalnum() is undefined for a negative char, and the shift below needs a value from 0 to
    // 255 to give a digit from 0 to 15.
    const auto code = static_cast<unsigned char>(byte);
    if (std::isalnum(code) || byte == '/' || byte == '.' || byte == '-' || byte == '_') {
      url += byte;
    } else {
      static const char* const digits = "0123456789ABCDEF";
      url += '%';
      // High half first: 0xE7 gives 14 and 7, written "%E7".
      url += digits[code >> 4];
      url += digits[code & 15];
    }
  }
  return url;
}

#ifndef _WIN32
// One local file dropped from a file manager is taken as if confirmed in
// the dialog; several, a folder, a remote address are refused, and so is
// any drop during a pass.
TEST(Drop, OneLocalFileIsTakenAndOtherDropsAreRefused) {
  TempDir dir;
  const std::string odd = dir / "x\xe7.bin";
  write_file(dir / "a.txt", "a");
  write_file(dir / "b.txt", "b");
  write_file(odd, "odd");
  const std::string a = file_url(dir / "a.txt");
  struct Row {
    const char* what;
    std::vector<std::string> urls;
    std::string taken;  // "" when refused
  };
  const Row rows[] = {
      {"one file", {a}, dir / "a.txt"},
      {"a name that is not UTF-8", {file_url(odd)}, odd},
      {"that name rebuilt from its text", {file_url(dir / "x\xef\xbf\xbd.bin")}, odd},
      {"two files", {a, file_url(dir / "b.txt")}, ""},
      {"none", {}, ""},
      {"a folder", {file_url(dir.path().string())}, ""},
      {"a remote file", {"https://example.org/a.txt"}, ""},
      {"on another host", {"file://otherhost" + a.substr(7)}, ""},
      {"on this host by name", {"file://localhost" + a.substr(7)}, dir / "a.txt"},
      {"on this host by name in capitals", {"FILE://LOCALHOST" + a.substr(7)}, dir / "a.txt"},
      {"a relative path", {"file:a.txt"}, ""},
      {"another scheme's local path", {"trash:///a.txt"}, ""},
      {"a name holding NUL", {a + "%00.pdf"}, ""},
      {"a fragment is no part of the name", {a + "#part"}, dir / "a.txt"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    // The offer must foretell the drop: both get the same list, and the two answers may not
    // differ. The drop follows on the same window, so asking first must not get in its way.
    EXPECT_EQ(window.drop_offered(row.urls), !row.taken.empty());
    EXPECT_EQ(window.dropped(row.urls), !row.taken.empty());
    EXPECT_EQ(window.source_path(), row.taken);
    if (!row.taken.empty()) {
      EXPECT_EQ(window.destination_path(), row.taken + ".zvx");
    }
  }
}
#endif

TEST(Drop, NoDropIsTakenDuringAPass) {
  TempDir dir;
  write_file(dir / "in", "data");
  // The output exists already, so the pass stops to ask about it. That is the moment at which the
  // test can drop something in the middle of a pass.
  write_file(dir / "out", "old");
  write_file(dir / "a.txt", "a");
  FakeFront front;
  MainWindow window(front, "zelvo-encoder");
  // Both start as true, so the test also fails if the question is never asked and the lambda never
  // runs.
  bool offered = true;
  bool taken = true;
  front.on_question = [&] {
    offered = window.drop_offered({file_url(dir / "a.txt")});
    taken = window.dropped({file_url(dir / "a.txt")});
  };
  front.answers = {Answer::no};
  // The answer No ends the pass without encoding, hence false.
  EXPECT_FALSE(window.encode(dir / "in", dir / "out", "k"));
  EXPECT_FALSE(offered);
  EXPECT_FALSE(taken);
  EXPECT_EQ(window.source_path(), "");
  EXPECT_TRUE(window.drop_offered({file_url(dir / "a.txt")}));  // and after it, again
}

// A drop that hands over paths (Explorer's): the same rules as for URLs,
// on both systems.
TEST(Drop, OneDroppedPathIsTakenAndOtherPathDropsAreRefused) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  write_file(dir / "b.txt", "b");
  // Rows hold plain paths, not URLs. Only a single path that names a file is taken; on a refusal
  // the source stays empty.
  struct Row {
    const char* what;
    std::vector<std::string> paths;
    std::string taken;  // "" when refused
  };
  const Row rows[] = {
      {"one file", {dir / "a.txt"}, dir / "a.txt"},
      {"two files", {dir / "a.txt", dir / "b.txt"}, ""},
      {"none", {}, ""},
      {"an empty name", {""}, ""},
      {"a folder", {dir.path().string()}, ""},
      {"a name holding NUL", {dir / "a.txt" + std::string(1, '\0') + ".pdf"}, ""},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    EXPECT_EQ(window.paths_dropped(row.paths), !row.taken.empty());
    EXPECT_EQ(window.source_path(), row.taken);
    if (!row.taken.empty()) {
      EXPECT_EQ(window.destination_path(), row.taken + ".zvx");
      // The source box shows the path shortened first and then made into valid text; the path kept
      // in the model is neither.
      EXPECT_EQ(window.view().source.text, shown_name(Yol_Kisalt(row.taken)));
    }
  }
}

TEST(Drop, NoPathDropIsTakenDuringAPass) {
  TempDir dir;
  write_file(dir / "in", "data");
  write_file(dir / "out", "old");
  write_file(dir / "a.txt", "a");
  FakeFront front;
  MainWindow window(front, "zelvo-encoder");
  // True at the start, so that a question that never came would fail the test as well.
  bool taken = true;
  front.on_question = [&] { taken = window.paths_dropped({dir / "a.txt"}); };
  front.answers = {Answer::no};
  EXPECT_FALSE(window.encode(dir / "in", dir / "out", "k"));
  EXPECT_FALSE(taken);
  EXPECT_EQ(window.source_path(), "");
  EXPECT_TRUE(window.paths_dropped({dir / "a.txt"}));  // and after it, again
}

// What a file manager may give besides one file, each told at once: a
// folder is refused with the pass's own error for one, a name that no
// file can have likewise; of several files the first is taken, with a
// notice.
TEST(GivenFiles, AFolderOrANameNoFileCanHaveIsRefusedAndOfSeveralTheFirstIsTaken) {
  TempDir dir;
  write_file(dir / "a.txt", "a");
  write_file(dir / "b.txt", "b");
  // The error and message lists are compared whole, so an empty list in a row also demands that no
  // such box appears.
  struct Row {
    const char* what;
    std::vector<std::string> arguments;
    std::string taken;
    std::vector<Shown> errors;
    std::vector<Shown> messages;
  };
  const Shown several{"Zelvo s Encoder", MainWindow::kFirstFileTaken};
  // Two files are refused as a drop but not here: the first is taken and a message says so. The
  // refusals go to the error box and leave no source.
  const Row rows[] = {
      {"nothing", {}, "", {}, {}},
      {"one file", {dir / "a.txt"}, dir / "a.txt", {}, {}},
      {"its URL", {file_url(dir / "a.txt")}, dir / "a.txt", {}, {}},
      {"two files", {dir / "a.txt", dir / "b.txt"}, dir / "a.txt", {}, {several}},
      {"a folder", {dir.path().string()}, "", {{"Zelvo-encoder", "File access denied."}}, {}},
      {"a URL of another host",
       {"file://elsewhere/a.txt"},
       "",
       {{"Zelvo-encoder", "Invalid filename."}},
       {}},
      {"a name holding NUL",
       {file_url(dir / "a.txt") + "%00.pdf"},
       "",
       {{"Zelvo-encoder", "Invalid filename."}},
       {}},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    FakeFront front;
    // The error titles come from this name: the extension is cut off and the second capital
    // lowered, which gives "Zelvo-encoder".
    MainWindow window(front, "Zelvo-Encoder.exe");
    window.files_given(row.arguments);
    EXPECT_EQ(window.source_path(), row.taken);
    EXPECT_EQ(front.errors, row.errors);
    EXPECT_EQ(front.messages, row.messages);
  }
}

TEST(GivenFiles, ARelativeNameIsTakenFromTheWorkingFolder) {
  TempDir dir;
  write_file(dir / "report.pdf", "x");
  // The working folder belongs to the whole process, so it is put back for the tests that run
  // after this one.
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  FakeFront front;
  MainWindow window(front, "zelvo-encoder");
  window.files_given({"report.pdf"});
  // Restored before the checks on purpose: the source must have become a full path when it was
  // given, since "report.pdf" would now mean a file in another folder.
  std::filesystem::current_path(here);
  // Compared as paths rather than strings, so a different spelling of the separators does not
  // matter.
  EXPECT_EQ(std::filesystem::path(window.source_path()), dir.path() / "report.pdf");
  EXPECT_EQ(front.boxes[Box::destination], "report.pdf.zvx");
}

}  // namespace
}  // namespace zelvo::testing
