// The action button: when it does nothing, when it refuses, what key and
// destination it builds, and how it reads the password boxes.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>

#include "engine/system/stop_requests.h"
#include "front/main_window.h"
#include "paths/path_text.h"
#include "tests/front/fake_front.h"
#include "tests/temp_dir.h"

namespace zelvo::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::array<Box, 3> kUpper{Box::password_1, Box::password_2, Box::password_3};
constexpr std::array<Box, 3> kLower{Box::again_1, Box::again_2, Box::again_3};

struct Chosen {
  TempDir dir;
  std::string data = random_bytes(200000, 11);
  std::string source = dir / "in.bin";
  FakeFront front;
  MainWindow window{front, "zelvo-encoder"};
  Chosen() {
    write_file(source, data);
    window.open_source(source);
  }
  void password(const std::string& text) {
    front.boxes[Box::password_1] = text;
    front.boxes[Box::again_1] = text;
  }
};

TEST(EncodeCommand, TheReadyTestAndThePairs) {
  struct Row {
    const char* what;
    bool chosen;
    const char* edit2;  // nullptr keeps the default name
    std::array<const char*, 3> upper;
    std::array<const char*, 3> lower;
    const char* outcome;  // "nothing", "differ", or the key
  };
  const Row rows[] = {
      {"no file chosen", false, "out", {"a", "b", "c"}, {"a", "b", "c"}, "nothing"},
      {"destination emptied", true, "", {"a", "", ""}, {"a", "", ""}, "nothing"},
      {"only Edit3 filled", true, nullptr, {"a", "", ""}, {"", "", ""}, "nothing"},
      {"one side of pair 2 with pair 1 complete",
       true,
       nullptr,
       {"a", "b", ""},
       {"a", "", ""},
       "differ"},
      {"case differs", true, nullptr, {"abc", "", ""}, {"abC", "", ""}, "differ"},
      {"trailing space differs", true, nullptr, {"abc", "", ""}, {"abc ", "", ""}, "differ"},
      {"pair 3 differs", true, nullptr, {"a", "b", "c"}, {"a", "b", "x"}, "differ"},
      {"part 3 alone", true, nullptr, {"", "", "zz9"}, {"", "", "zz9"}, "zz9"},
      {"parts 1 and 3", true, nullptr, {"one", "", "3"}, {"one", "", "3"}, "one3"},
      {"parts 1, 2, 3", true, nullptr, {"a", "bc", "def"}, {"a", "bc", "def"}, "abcdef"},
      {"Turkish letters are the code page's bytes",
       true,
       nullptr,
       {"şifreğı", "", "İüöç"},
       {"şifreğı", "", "İüöç"},
       "\xfe"
       "ifre\xf0\xfd\xdd\xfc\xf6\xe7"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.what);
    TempDir dir;
    const std::string data = random_bytes(200000, 11);
    const std::string source = dir / "in.bin";
    write_file(source, data);
    FakeFront front;
    MainWindow window(front, "zelvo-encoder");
    if (row.chosen) window.open_source(source);
    if (row.edit2) front.boxes[Box::destination] = row.edit2;
    for (int i = 0; i < 3; ++i) {
      front.boxes[kUpper[i]] = row.upper[i];
      front.boxes[kLower[i]] = row.lower[i];
    }
    window.encode_pressed();
    const std::string outcome = row.outcome;
    if (outcome == "nothing") {
      EXPECT_TRUE(front.messages.empty());
      EXPECT_EQ(front.runs, 0);
    } else if (outcome == "differ") {
      EXPECT_EQ(front.messages, (std::vector<Shown>{{"Zelvo s Encoder", MainWindow::kDiffer}}));
      EXPECT_EQ(front.runs, 0);
    } else {
      EXPECT_EQ(front.messages, (std::vector<Shown>{{"Zelvo s Encoder", MainWindow::kSuccess}}));
      EXPECT_EQ(read_file(source + ".zvx"), xor_reference(data, outcome));
    }
    if (outcome == "nothing" || outcome == "differ") {
      EXPECT_FALSE(fs::exists(source + ".zvx"));
    }
    EXPECT_TRUE(front.errors.empty());
  }
}

TEST(EncodeCommand, TheDestinationIsInTheSourceFolderNamedByTheBox) {
  Chosen chosen;
  fs::create_directory(chosen.dir.path() / "sub");
  const std::pair<std::string, std::string> cases[] = {
      {"out.bin", chosen.dir / "out.bin"},
      {std::string("sub") + kSeparator + "out.bin",
       (chosen.dir.path() / "sub" / "out.bin").string()},
#ifndef _WIN32  // the tests' own file reading takes no such name there
      {"çıktı.bin", chosen.dir / "çıktı.bin"},
#endif
  };
  for (const auto& [typed, written] : cases) {
    chosen.front.boxes[Box::destination] = typed;
    chosen.password("k");
    chosen.window.encode_pressed();
    EXPECT_EQ(read_file(written), xor_reference(chosen.data, "k")) << typed;
  }
  EXPECT_EQ(read_file(chosen.source), chosen.data);
}

// The answers to the question: No and Cancel leave the output, Yes
// replaces it; in place, the source itself is encoded, and decoded again.
TEST(EncodeCommand, TheQuestionsAnswersAndTheSourceInPlace) {
  Chosen chosen;
  chosen.password("k");
  write_file(chosen.source + ".zvx", "kept");
  for (const Answer refusal : {Answer::no, Answer::cancel}) {
    chosen.front.answers = {refusal};
    chosen.window.encode_pressed();
    EXPECT_EQ(read_file(chosen.source + ".zvx"), "kept");
  }
  EXPECT_EQ(chosen.front.questions.back(),
            (Shown{"Dikkat ! - Zelvo s Encoder",
                   "Hedef dosya zaten mevcut.Dosyanin üzerine yazilsin mi ?"}));
  EXPECT_TRUE(chosen.front.messages.empty());
  chosen.front.answers = {Answer::yes};
  chosen.window.encode_pressed();
  const std::string encoded = xor_reference(chosen.data, "k");
  EXPECT_EQ(read_file(chosen.source + ".zvx"), encoded);
  // The question is asked on the window's thread, while the worker waits.
  EXPECT_EQ(chosen.front.asked_on, std::this_thread::get_id());

  chosen.window.overwrite_ticked(true);
  EXPECT_EQ(chosen.front.boxes[Box::destination], "in.bin");
  EXPECT_FALSE(chosen.front.drawn.destination_enabled);
  chosen.window.encode_pressed();
  EXPECT_EQ(read_file(chosen.source), encoded);
  chosen.window.encode_pressed();
  EXPECT_EQ(read_file(chosen.source), chosen.data);
  EXPECT_EQ(chosen.front.messages.size(), 3u);
  EXPECT_TRUE(chosen.front.errors.empty());
}

// During the pass the window is busy, and the bar and the status text are
// what the pass last set; afterwards it is idle again.
TEST(EncodeCommand, TheViewShowsThePassAndItsEnd) {
  Chosen chosen;
  chosen.password("k");
  write_file(chosen.source + ".zvx", "old");
  View asked;
  chosen.front.on_question = [&] { asked = chosen.front.drawn; };
  chosen.front.answers = {Answer::yes};
  chosen.window.encode_pressed();
  EXPECT_TRUE(asked.busy);
  EXPECT_EQ(asked.bar_maximum, 3);  // the range the pass set before it asked
  EXPECT_FALSE(chosen.front.drawn.busy);
  EXPECT_EQ(chosen.front.drawn.bar_maximum, 3);
  EXPECT_EQ(chosen.front.drawn.bar_position, 0);
  EXPECT_FALSE(chosen.front.drawn.status_shown);  // erased with spaces at the end
}

// A file error of the pass escapes the handler to the error box, titled
// with the program's name, and the window goes on.
TEST(EncodeCommand, APassErrorGoesToTheErrorBox) {
  TempDir dir;
  FakeFront front;
  MainWindow window(front, program_file());
  window.open_source(dir / "missing.bin");
  front.boxes[Box::password_1] = front.boxes[Box::again_1] = "k";
  window.encode_pressed();
  EXPECT_EQ(front.errors, (std::vector<Shown>{{"zelvo-encoder", "File not found."}}));
  EXPECT_FALSE(front.drawn.busy);
  EXPECT_TRUE(front.messages.empty());
}

// The boxes are read when the button is pressed, not kept: each password
// box is read afresh for each step, and nothing of them stays in the
// model between events.
TEST(EncodeCommand, ThePasswordBoxesAreReadAtThePress) {
  Chosen chosen;
  chosen.front.boxes[Box::password_1] = chosen.front.boxes[Box::again_1] = "old";
  chosen.front.boxes[Box::password_1] = chosen.front.boxes[Box::again_1] = "new";
  chosen.window.encode_pressed();
  EXPECT_EQ(read_file(chosen.source + ".zvx"), xor_reference(chosen.data, "new"));
  // The ready test, the pair check and the key.
  EXPECT_EQ(chosen.front.reads[Box::password_1], 3);
  EXPECT_EQ(chosen.front.reads[Box::again_1], 2);
}

// A stop asked while idle ends the program at once with the system's
// status for a stopped program; during a pass it cancels an open question.
TEST(EncodeCommand, AStopAskedEndsTheProgramOrCancelsTheQuestion) {
  Chosen chosen;
  chosen.window.stop_asked();
  EXPECT_EQ(chosen.front.quits, std::vector<int>{stopped_exit_status()});
  chosen.password("k");
  write_file(chosen.source + ".zvx", "old");
  chosen.front.on_question = [&] { chosen.window.stop_asked(); };
  chosen.front.answers = {Answer::cancel};
  chosen.window.encode_pressed();
  EXPECT_EQ(chosen.front.questions_cancelled, 1);
  EXPECT_EQ(chosen.front.quits.size(), 1u);  // the pass was not stopped: no second quit
  EXPECT_EQ(read_file(chosen.source + ".zvx"), "old");

  chosen.window.quit_pressed();
  chosen.window.raise_pressed();
  EXPECT_EQ(chosen.front.quits, (std::vector<int>{stopped_exit_status(), 0}));
  EXPECT_EQ(chosen.front.raises, 1);
}

}  // namespace
}  // namespace zelvo::testing
