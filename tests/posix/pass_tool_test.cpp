// The developer's console tool: its arguments.
#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "tests/run_program.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;

// Runs the real program once per row of a table, each time in a fresh folder, and checks its exit
// status. An accepted row must also leave the source XORed with the expected key; a refused one
// must print the usage text and leave no output file.
TEST(PassTool, KeysInHexAndPathsAfterTheEndOfOptions) {
  struct Case {
    std::vector<std::string> args;
    int status;
    const char* key;  // the key the output was made with, when it was made
  };
  // Hex digits pair into key bytes: 6B 61 is "ka", while 6b6 leaves a digit over and is refused
  // with status 2.
  const Case cases[] = {
      {{"--key-hex", "6B61", "src", "out"}, 0, "ka"},
      {{"--key-hex", "6b6", "src", "out"}, 2, nullptr},
      {{"--key-hex", "", "src", "out"}, 2, nullptr},
      {{"--key-hex", "0x", "src", "out"}, 2, nullptr},
      {{"--key-hex", "+1", "src", "out"}, 2, nullptr},
      {{"--key-hex", " 1", "src", "out"}, 2, nullptr},
      {{"--key-hex", "6g", "src", "out"}, 2, nullptr},
      {{"--key", "k", "--", "-src", "-out"}, 0, "k"},
      {{"--key", "k", "-src", "-out"}, 2, nullptr},
      {{"--key", "k", "--", "src", "out", "more"}, 2, nullptr},
  };
  for (const Case& c : cases) {
    testing::TempDir dir;
    write_file(dir / "src", "source bytes");
    // Exists in every case, so a refused "-src" is refused for its dash and not as a missing file.
    write_file(dir / "-src", "source bytes");
    std::vector<std::string> args{ZELVO_PASS};
    args.insert(args.end(), c.args.begin(), c.args.end());
    SCOPED_TRACE(c.args[1] + " " + c.args[2]);

    const auto run = testing::run_program(args, "", [&] { (void)!::chdir(dir.path().c_str()); });

    EXPECT_EQ(run.status, c.status) << run.err;
    // The row with an extra argument ends in "more", so "out" is checked there.
    const std::string out = dir / (c.args.back() == "-out" ? "-out" : "out");
    if (c.key) {
      EXPECT_EQ(run.out, "result true\n");
      EXPECT_EQ(read_file(out), xor_reference("source bytes", c.key));
    } else {
      EXPECT_NE(run.err.find("usage: zelvo-pass"), std::string::npos);
      EXPECT_FALSE(std::filesystem::exists(out));
    }
  }
}

}  // namespace
}  // namespace zelvo
