// Two passes at once, in two real processes: the second must stop before
// it touches what the first is writing.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <iterator>
#include <sstream>
#include <string>

#include "bench/trace_host.h"
#include "engine/block_size.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

constexpr std::size_t B = kBlockSize;

// Stops at the pass's first status text, once the first block is written,
// until the test lets it go on.
class PausedHost : public TraceHost {
 public:
  PausedHost(int ready, int go) : TraceHost(nullptr, Answer::yes), ready_(ready), go_(go) {}
  void draw_text(int x, int y, const std::string& text) override {
    if (!paused_) {
      paused_ = true;
      char byte = 'r';
      (void)!::write(ready_, &byte, 1);
      (void)!::read(go_, &byte, 1);
    }
    TraceHost::draw_text(x, y, text);
  }

 private:
  int ready_;
  int go_;
  bool paused_ = false;
};

// A pass in a child process, held after its first block.
class PassInAnotherProcess {
 public:
  PassInAnotherProcess(const std::string& source, const std::string& destination,
                       const std::string& key) {
    int ready[2];
    int go[2];
    if (::pipe(ready) != 0 || ::pipe(go) != 0) throw std::runtime_error("pipe");
    child_ = ::fork();
    if (child_ == 0) {
      ::alarm(20);
      PausedHost host(ready[1], go[0]);
      try {
        ::_exit(sifrele(host, source, destination, key) ? 0 : 1);
      } catch (const IoError& error) {
        ::_exit(error.code());
      }
    }
    ::close(ready[1]);
    ::close(go[0]);
    go_ = go[1];
    char byte = 0;
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
  }
  // Lets the pass finish and gives its exit status.
  int finish() {
    char byte = 'g';
    (void)!::write(go_, &byte, 1);
    ::close(go_);
    int status = 0;
    ::waitpid(child_, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
  }

 private:
  pid_t child_ = -1;
  int go_ = -1;
};

TEST(TwoPasses, TheSecondIsRefusedAtOnceWithoutAQuestion) {
  struct Case {
    const char* what;
    const char* first_source;
    const char* first_destination;
    const char* second_source;
    const char* second_destination;
    const char* written;             // the file the first pass leaves
    const char* leftover = nullptr;  // a file under the temporary name that no pass holds
  };
  const Case cases[] = {
      {"both in place on one file", "a", "a", "a", "a", "a"},
      {"both to one destination", "a", "out", "b", "out", "out"},
      // The first holds its output under the temporary name: the second
      // may not take a free name and race it to the destination.
      {"both to one new destination", "a", "new", "b", "new", "new"},
      // The first writes under a free name beside the leftover, which it
      // holds meanwhile.
      {"both to one new destination past a leftover", "a", "new", "b", "new", "new", "newzelvo"},
      {"the second in place on the first's destination", "a", "out", "out", "out", "out"},
      {"the second reads the file the first replaces in place", "a", "a", "a", "c", "a"},
      {"the second reads the file the first replaces", "a", "out", "out", "c", "out"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    const std::string a = testing::random_bytes(3 * B + 17, 1);
    const std::string b = testing::random_bytes(2 * B, 2);
    write_file(dir / "a", a);
    write_file(dir / "b", b);
    write_file(dir / "out", "old");
    if (c.leftover) write_file(dir / c.leftover, "leftover");

    PassInAnotherProcess first(dir / c.first_source, dir / c.first_destination, "first");
    std::ostringstream trace;
    TraceHost host(&trace, Answer::yes);
    try {
      sifrele(host, dir / c.second_source, dir / c.second_destination, "second");
      ADD_FAILURE() << "the second pass ran";
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), 32);
      EXPECT_STREQ(error.what(), "I/O error 32");
    }
    EXPECT_EQ(trace.str().find("ask"), std::string::npos);
    EXPECT_EQ(read_file(dir / "b"), b);
    EXPECT_FALSE(fs::exists(dir / "c"));
    EXPECT_FALSE(fs::exists(dir / "czelvo"));

    EXPECT_EQ(first.finish(), 0);
    EXPECT_EQ(read_file(dir / c.written), xor_reference(a, "first"));
    EXPECT_FALSE(fs::exists(dir / "azelvo"));
    EXPECT_FALSE(fs::exists(dir / "outzelvo"));
    // Nothing else is left: a, b, out, a new output, and the leftover as it was.
    const bool made = std::string(c.written) == "new";
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()),
              3 + (made ? 1 : 0) + (c.leftover ? 1 : 0));
    if (c.leftover) {
      EXPECT_EQ(read_file(dir / c.leftover), "leftover");
    }
  }
}

}  // namespace
}  // namespace zelvo
