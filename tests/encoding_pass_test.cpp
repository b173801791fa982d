/*
 * Runs sifrele, which XORs a file with a repeating key, on real files in a temporary folder, and
 * checks what it writes, what it tells its host and how it fails. TracedPass does the whole pass
 * in its constructor, so building one is the act under test, and its result and trace are read
 * afterwards. The host gives one fixed answer, cancel unless a test picks another, so an
 * unexpected question about overwriting turns the result false. An I/O failure does not show in
 * the result: it leaves the constructor as an IoError. Expected bytes come from xor_reference,
 * apart from the pass itself.
 */
#include "engine/encoding_pass.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/io_error.h"
#include "paths/path_text.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

constexpr std::size_t B = kBlockSize;
const std::string kSpaces(45, ' ');

// Runs a pass with a tracing host and a clock whose first block takes 3 s.
struct TracedPass {
  std::ostringstream trace;
  bool result = false;

  // The host, the clock's counter and the environment live just as long as this constructor, which
  // is enough because the pass ends inside it. If sifrele throws, no TracedPass exists and its
  // trace is gone too.
  TracedPass(const std::string& source, const std::string& destination, const std::string& key,
             Answer answer = Answer::cancel) {
    TraceHost host(&trace, answer);
    double now = 0;
    PassEnvironment environment;
    // Time is counted in days, so 3.0 / 86400 is three seconds. exchange returns the old value and
    // then moves it on: the first call gives 0, the second 3 s, the third 6 s. This makes the
    // remaining times in the trace the same on each run.
    environment.clock = [&now] { return std::exchange(now, now + 3.0 / 86400); };
    result = sifrele(host, source, destination, key, environment);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    std::istringstream in(trace.str());
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

TEST(EncodingPass, OutputIsTheSourceXorTheRepeatingKey) {
  testing::TempDir dir;
  const std::string keys[] = {"k", "abc", testing::random_bytes(61, 3),
                              testing::random_bytes(B + 5, 4)};
  // The sizes sit on both sides of the block edges, and the key of B + 5 bytes is longer than a
  // block. With it the second block must go on at key byte B, and the key starts again at offset B
  // + 5, inside that block; a pass that restarted the key at each block would fail here.
  for (std::size_t size :
       {std::size_t{0}, std::size_t{1}, B / 2, B - 1, B, B + 1, 2 * B + 100, 3 * B + B / 2}) {
    for (const std::string& key : keys) {
      SCOPED_TRACE(std::to_string(size) + " bytes, key of " + std::to_string(key.size()));
      const std::string source = dir / "in.bin";
      const std::string data = testing::random_bytes(size, static_cast<unsigned>(size));
      write_file(source, data);
      // Without this the output of the previous key would raise the overwrite question, and the
      // default cancel would end the pass. The file "back" is left in place between rounds
      // instead, which is why the pass back answers yes.
      fs::remove(dir / "in.bin.zvx");
      ASSERT_TRUE(TracedPass(source, dir / "in.bin.zvx", key).result);
      ASSERT_EQ(read_file(dir / "in.bin.zvx"), xor_reference(data, key));
      // The same pass with the same key gives the source back.
      ASSERT_TRUE(TracedPass(dir / "in.bin.zvx", dir / "back", key, Answer::yes).result);
      ASSERT_EQ(read_file(dir / "back"), data);
    }
  }
}

// With 3 s a block, the seconds drawn are 3 * (count - turn) + 1, padded to five places. For 2 * B
// + 100 the count is 2, which gives 7, 4, 1 and -2. Data takes three turns there and an empty one
// ends the pass; setmax is the count plus one.
TEST(EncodingPass, ReportsEveryTurnToItsHost) {
  testing::TempDir dir;
  // The end of a pass: the bar goes back to 0 and 45 spaces are drawn where the pass is to leave
  // no text.
  const std::string done = "getmin\nsetpos 0\ndraw 10 273 |" + kSpaces + "|\n";
  struct Case {
    std::size_t size;
    std::string trace;
  };
  const Case cases[] = {
      {0, "setmin 0\nsetmax 1\ndraw 14 273 |    1 Saniye Kaldi   |\nsetpos 0\n" + done},
      {B,
       "setmin 0\nsetmax 2\n"
       "draw 14 273 |    4 Saniye Kaldi   |\nsetpos 0\n"
       "draw 14 273 |    1 Saniye Kaldi   |\nsetpos 1\n" +
           done},
      // Two blocks and a bit: count 2, four turns, the last two past the count.
      {2 * B + 100,
       "setmin 0\nsetmax 3\n"
       "draw 14 273 |    7 Saniye Kaldi   |\nsetpos 0\n"
       "draw 14 273 |    4 Saniye Kaldi   |\nsetpos 1\n"
       "draw 14 273 |    1 Saniye Kaldi   |\nsetpos 2\n"
       "draw 14 273 |   -2 Saniye Kaldi   |\nsetpos 3\n" +
           done},
      // Four blocks and a bit: the empty last turn falls to the other worker.
      {3 * B + 5,
       "setmin 0\nsetmax 4\n"
       "draw 14 273 |   10 Saniye Kaldi   |\nsetpos 0\n"
       "draw 14 273 |    7 Saniye Kaldi   |\nsetpos 1\n"
       "draw 14 273 |    4 Saniye Kaldi   |\nsetpos 2\n"
       "draw 14 273 |    1 Saniye Kaldi   |\nsetpos 3\n"
       "draw 14 273 |   -2 Saniye Kaldi   |\nsetpos 4\n" +
           done},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    write_file(dir / "in", std::string(c.size, 'x'));
    fs::remove(dir / "out");
    TracedPass pass(dir / "in", dir / "out", "key");
    EXPECT_TRUE(pass.result);
    EXPECT_EQ(pass.trace.str(), c.trace);
  }
}

// Exact halves go to the even neighbour: 1.5 and 2.5 blocks both give 2, while 3.5 gives 4. The
// cap 2147483646 is one below the largest int32, so the count plus one, which the host gets as its
// maximum, still fits.
TEST(EncodingPass, BlockCountRoundsHalvesToEvenAndIsCapped) {
  struct Case {
    std::int64_t size;
    std::int32_t count;
  };
  for (const Case& c : {Case{0, 0}, Case{B / 2, 0}, Case{B / 2 + 1, 1}, Case{B, 1},
                        Case{B + B / 2, 2}, Case{2 * B + B / 2, 2}, Case{3 * B + B / 2, 4},
                        Case{std::int64_t{1} << 31, 16384}, Case{std::int64_t{1} << 48, 2147483646},
                        Case{std::numeric_limits<std::int64_t>::max(), 2147483646}}) {
    SCOPED_TRACE(c.size);
    EXPECT_EQ(block_count(c.size), c.count);
  }
}

TEST(EncodingPass, ExistingDestinationIsReplacedOnlyOnYes) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(1000);
  write_file(dir / "in", data);
  const std::string ask =
      "ask |Dikkat ! - Zelvo s Encoder| |Hedef dosya zaten mevcut.Dosyanin "
      "\xc3\xbczerine yazilsin mi ?| -> ";
  for (Answer answer : {Answer::no, Answer::cancel}) {
    write_file(dir / "out", "keep me");
    TracedPass pass(dir / "in", dir / "out", "k", answer);
    EXPECT_FALSE(pass.result);
    // The question comes after the range is set and before any drawing. A refusal ends the trace
    // right there, without the closing reset; 1000 bytes round to 0 blocks, hence setmax 1.
    EXPECT_EQ(pass.trace.str(), "setmin 0\nsetmax 1\n" + ask + answer_name(answer) + "\n");
    EXPECT_EQ(read_file(dir / "out"), "keep me");
  }
  // "out" still holds "keep me" from the loop, so this pass meets an existing file as well.
  TracedPass pass(dir / "in", dir / "out", "k", Answer::yes);
  EXPECT_TRUE(pass.result);
  EXPECT_EQ(read_file(dir / "out"), xor_reference(data, "k"));
}

TEST(EncodingPass, InPlaceReplacesTheSourceAndKeepsItsMode) {
  testing::TempDir dir;
  const std::string source = dir / "report.doc";
  const std::string data = testing::random_bytes(2 * B + 7);
  // On Windows the second is the read-only attribute, and the first
  // reads back as writable by all.
  for (const auto mode : {fs::perms{0640}, fs::perms{0444}}) {
    write_file(source, data);
    fs::permissions(source, mode);
    // Read back rather than taken from mode, since the system may not store the bits exactly as
    // asked.
    const fs::perms set = fs::status(source).permissions();
    TracedPass pass(source, source, "pw");
    EXPECT_TRUE(pass.result);
    EXPECT_EQ(pass.trace.str().find("ask"), std::string::npos);
    EXPECT_EQ(read_file(source), xor_reference(data, "pw"));
    EXPECT_EQ(fs::status(source).permissions(), set);
    EXPECT_FALSE(fs::exists(source + "zelvo"));
    // A file left read-only can refuse to be deleted on Windows, which would hinder clearing the
    // folder.
    fs::permissions(source, fs::perms::owner_write, fs::perm_options::add);
  }
}

TEST(EncodingPass, InPlaceAsksAboutALeftoverTemporaryFile) {
  testing::TempDir dir;
  const std::string source = dir / "a.txt";
  write_file(source, "secret");
  write_file(source + "zelvo", "leftover");

  // TracedPass leaves ask_about_leftover at its default, under which an in-place pass asks. A no
  // must leave both the source and the leftover untouched; the yes below lets the pass take over
  // that name, and nothing remains under it.
  EXPECT_FALSE(TracedPass(source, source, "k", Answer::no).result);
  EXPECT_EQ(read_file(source), "secret");
  EXPECT_EQ(read_file(source + "zelvo"), "leftover");

  EXPECT_TRUE(TracedPass(source, source, "k", Answer::yes).result);
  EXPECT_EQ(read_file(source), xor_reference("secret", "k"));
  EXPECT_FALSE(fs::exists(source + "zelvo"));
}

// A file that only carries the temporary name is no output of this pass:
// a new output is asked about its destination alone, and the command
// line in place asks nothing; that file keeps its name and its bytes.
TEST(EncodingPass, AFileUnderTheTemporaryNameIsLeftAlone) {
  struct Case {
    const char* what;
    bool in_place;
    bool ask_about_leftover;
  };
  // The fourth combination, in place with the question on, is the one where the leftover is asked
  // about; the test before this covers it.
  for (const Case& c :
       {Case{"a new output", false, true}, Case{"a new output, command line", false, false},
        Case{"in place, command line", true, false}}) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string source = dir / "s";
    const std::string destination = c.in_place ? source : source + ".zvx";
    write_file(source, "secret");
    write_file(destination + "zelvo", "unrelated");
    std::ostringstream trace;
    TraceHost host(&trace, Answer::cancel);
    PassEnvironment environment;
    environment.ask_about_leftover = c.ask_about_leftover;
    EXPECT_TRUE(sifrele(host, source, destination, "k", environment));
    EXPECT_EQ(trace.str().find("ask"), std::string::npos);
    EXPECT_EQ(read_file(destination), xor_reference("secret", "k"));
    EXPECT_EQ(read_file(destination + "zelvo"), "unrelated");
    // Counting the entries also catches a temporary file left under some other name: s and szelvo
    // in place, or s, s.zvx and s.zvxzelvo for a new output.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              c.in_place ? 2 : 3);
  }
}

// Another file where names differ in case (Linux), the same one, worked in
// place, where they do not (Windows).
TEST(EncodingPass, DestinationDifferingInCaseIsAnotherFileWhereCaseCounts) {
  testing::TempDir dir;
  write_file(dir / "file", "abc");
  // Must be found out before the pass, because afterwards "FILE" exists on either kind of file
  // system.
  const bool case_counts = !fs::exists(dir / "FILE");
  TracedPass pass(dir / "file", dir / "FILE", "k");
  EXPECT_TRUE(pass.result);
  EXPECT_EQ(pass.trace.str().find("ask"), std::string::npos);
  EXPECT_EQ(read_file(dir / "FILE"), xor_reference("abc", "k"));
  if (case_counts) {
    EXPECT_EQ(read_file(dir / "file"), "abc");
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
            case_counts ? 2 : 1);
}

TEST(EncodingPass, MissingFilesAndFoldersGiveTheirCodes) {
  testing::TempDir dir;
  write_file(dir / "in", "abc");
  struct Case {
    std::string source;
    std::string destination;
    int code;
  };
  const auto under = [&](std::initializer_list<const char*> names) {
    std::string path = dir.path().string();
    for (const char* name : names) path += kSeparator + std::string(name);
    return path;
  };
  // Code 2 means that just the last name is missing. Code 3 means that the path to it fails,
  // either because a folder is absent or, in the last row, because "in" is a file used as a
  // folder.
  for (const Case& c :
       {Case{dir / "absent", dir / "out", 2}, Case{under({"no", "such", "in"}), dir / "out", 3},
        Case{dir / "in", under({"no", "such", "out"}), 3},
        Case{dir / "in", under({"in", "out"}), 3}}) {
    SCOPED_TRACE(c.source + " -> " + c.destination);
    try {
      TracedPass(c.source, c.destination, "k");
      ADD_FAILURE() << "no error";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), c.code);
    }
  }
  // The source must survive the failed passes, including the one whose destination lies beneath
  // it.
  EXPECT_EQ(read_file(dir / "in"), "abc");
}

}  // namespace
}  // namespace zelvo
