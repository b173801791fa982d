// zelvo-encode's names and streams as file tools have them: the way back
// with -d, suffixes, folders, links, standard output, and messages that
// name the file and the cause, in English and in Turkish.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/cli/cli_run.h"

namespace zelvo {
namespace {

using testing::encode;
using testing::kKey;
using testing::kPassword;
using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

const std::string kPlain = "plain text of a";
const std::string kOther = testing::random_bytes(3 * 131072 + 1, 5);

// A folder of files for the naming rows: a, b, a.zvx (a encoded), tree/ with
// c, c.zvx (c encoded), a dot file, a link to b that a walk must not follow.
void lay_out(const testing::TempDir& dir) {
  write_file(dir / "a", kPlain);
  write_file(dir / "b", kOther);
  write_file(dir / "a.zvx", xor_reference(kPlain, kKey));
  fs::create_directories(dir / "tree/sub");
  write_file(dir / "tree/sub/c", "c's text");
  write_file(dir / "tree/c.zvx", xor_reference("c encoded", kKey));
  write_file(dir / "tree/.hidden", "hidden");
  fs::create_symlink(dir / "b", dir / "tree/link");
}

TEST(CliNames, EachOptionSetNamesItsOutputsAndSkipsWhatItShould) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    int status;
    const char* message;  // in standard error; "" for none at all
    std::vector<std::pair<std::string, std::string>> files;  // path, contents ("" for absent)
  };
  const std::string a_enc = xor_reference(kPlain, kKey);
  const Case cases[] = {
      {"decode", {"-d", "tree/c.zvx"}, 0, "", {{"tree/c", "c encoded"}}},
      {"decode into a file that is there",
       {"-d", "a.zvx"},
       1,
       "a.zvx: a exists and there is no terminal to ask; skipped (-f replaces it)\n",
       {{"a", kPlain}}},
      {"decode into a file that is there, forced", {"-d", "-f", "a.zvx"}, 0, "", {{"a", kPlain}}},
      {"decode without the suffix", {"-d", "b"}, 1, "b: has no .zvx suffix -- skipped\n", {}},
      {"encode what has the suffix",
       {"a.zvx"},
       1,
       "a.zvx: already has the .zvx suffix -- skipped (use -d to decode)\n",
       {{"a.zvx.zvx", ""}}},
      {"encode what has the suffix, forced",
       {"-f", "a.zvx"},
       0,
       "",
       {{"a.zvx.zvx", xor_reference(a_enc, kKey)}}},
      {"another suffix", {"-S", ".x", "b"}, 0, "", {{"b.x", xor_reference(kOther, kKey)}}},
      {"another suffix, long", {"--suffix=.x", "b"}, 0, "", {{"b.x", xor_reference(kOther, kKey)}}},
      {"an empty suffix", {"-S", "", "b"}, 2, "the suffix may not be empty", {}},
      {"-o takes a .zvx as it is", {"-o", "back", "a.zvx"}, 0, "", {{"back", kPlain}}},
      {"-i takes a .zvx as it is", {"-i", "a.zvx"}, 0, "", {{"a.zvx", kPlain}}},
      {"a folder without -r", {"tree"}, 1, "tree: is a directory -- skipped\n", {}},
      {"-r: files without the suffix, links not followed",
       {"-r", "tree"},
       0,
       "",
       {{"tree/sub/c.zvx", xor_reference("c's text", kKey)},
        {"tree/.hidden.zvx", xor_reference("hidden", kKey)},
        {"tree/c.zvx.zvx", ""},
        {"tree/link.zvx", ""},
        {"b.zvx", ""}}},
      // Named as a shell's completion gives a folder, and named back so.
      {"-r of a folder named with a /",
       {"-v", "-r", "tree/"},
       0,
       "zelvo-encode: tree/.hidden: 6 bytes -- created tree/.hidden.zvx\n"
       "zelvo-encode: tree/sub/c: 8 bytes -- created tree/sub/c.zvx\n",
       {{"tree/sub/c.zvx", xor_reference("c's text", kKey)}}},
      {"-c of a folder", {"-c", "tree"}, 1, "tree: is a directory -- skipped\n", {}},
      {"-r -d: files with the suffix",
       {"-r", "-d", "tree"},
       0,
       "",
       {{"tree/c", "c encoded"}, {"tree/sub/c.zvx", ""}}},
      {"options after the files", {"b", "-S", ".y"}, 0, "", {{"b.y", xor_reference(kOther, kKey)}}},
      // A name that is the suffix alone has no name to give back.
      {"a file named .zvx", {".zvx"}, 0, "", {{".zvx.zvx", xor_reference("dot zvx", kKey)}}},
      {"a file named .zvx, decoded",
       {"-d", ".zvx"},
       1,
       ".zvx: has no .zvx suffix -- skipped\n",
       {}},
      {"-- ends the options", {"--", "-f"}, 0, "", {{"-f.zvx", xor_reference("dash f", kKey)}}},
      {"-o into a missing folder",
       {"-o", "/nonexistent-zelvo/x", "b"},
       1,
       "zelvo-encode: cannot create /nonexistent-zelvo/x: No such file or directory\n",
       {}},
      {"a missing file",
       {"nothing"},
       1,
       "zelvo-encode: cannot open nothing: No such file or directory\n",
       {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    lay_out(dir);
    write_file(dir / "-f", "dash f");
    write_file(dir / ".zvx", "dot zvx");

    const auto run = encode(dir, c.args);

    EXPECT_EQ(run.status, c.status) << run.err;
    if (*c.message == '\0') {
      EXPECT_EQ(run.err, "");
    } else {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
    for (const auto& [path, contents] : c.files) {
      if (contents.empty()) {
        EXPECT_FALSE(fs::exists(fs::symlink_status(dir / path))) << path;
      } else {
        EXPECT_EQ(read_file(dir / path), contents) << path;
      }
    }
    // The sources stay as they were, unless in place.
    EXPECT_EQ(read_file(dir / "b"), kOther);
    if (c.args.front() != "-i") {
      EXPECT_EQ(read_file(dir / "a.zvx"), a_enc);
    }
    EXPECT_TRUE(fs::is_symlink(dir / "tree/link"));
  }
}

// The README's examples of the command line, as it shows them: the lines
// of the indented block under "## The command line" that hold `containing`,
// without their comments, in order.
std::vector<std::string> readme_examples(const std::string& containing) {
  std::ifstream readme(ZELVO_README);
  std::vector<std::string> lines;
  bool in_section = false;
  for (std::string line; std::getline(readme, line);) {
    if (line.starts_with("## ")) {
      if (in_section) break;
      in_section = line == "## The command line";
    } else if (in_section && line.starts_with("    ") &&
               line.find(containing) != std::string::npos) {
      line = line.substr(4, line.find(" #") - 4);
      line.erase(line.find_last_not_of(' ') + 1);
      lines.push_back(line);
    }
  }
  return lines;
}

std::map<std::string, std::string> files_under(const std::string& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.is_regular_file()) files[entry.path().string()] = read_file(entry.path().string());
  }
  return files;
}

// The round trip of a tree that the README shows is run as written there:
// every file is encoded, then every file is given back.
TEST(CliNames, TheReadmesRoundTripOfATreeGivesEveryFileBack) {
  const std::vector<std::string> round_trip = readme_examples(" photos");
  ASSERT_GE(round_trip.size(), 2u) << "no round trip of photos/ in " << ZELVO_README;
  testing::TempDir dir;
  fs::create_directories(dir / "photos/trip");
  write_file(dir / "photos/a.jpg", testing::random_bytes(300000, 8));
  write_file(dir / "photos/.hidden", "a dot file");
  write_file(dir / "photos/trip/b.png", testing::random_bytes(1000, 9));
  write_file(dir / "photos/trip/empty", "");
  const auto before = files_under(dir / "photos");
  for (std::size_t i = 0; i < round_trip.size(); ++i) {
    SCOPED_TRACE(round_trip[i]);
    std::istringstream words(round_trip[i]);
    std::vector<std::string> args;
    for (std::string word; words >> word;) args.push_back(word);
    ASSERT_EQ(args.front(), "zelvo-encode");
    args.erase(args.begin());
    const auto run = encode(dir, args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    if (i == 0) {
      for (const auto& [path, contents] : files_under(dir / "photos")) {
        if (!contents.empty()) {
          EXPECT_NE(contents, before.at(path)) << path;
        }
      }
    }
  }
  EXPECT_TRUE(files_under(dir / "photos") == before);
}

// Its pipeline too, run by the shell as written: a tar archive from
// standard input, with no FILE named.
TEST(CliNames, TheReadmesPipelineEncodesStandardInput) {
  const std::vector<std::string> piped = readme_examples("| zelvo-encode");
  ASSERT_EQ(piped.size(), 1u) << "no pipeline in " << ZELVO_README;
  testing::TempDir dir;
  fs::create_directory(dir / "docs");
  write_file(dir / "docs/notes.txt", "notes\n");
  write_file(dir / ".pw", kPassword + "\n");
  const std::string programs = fs::path(ZELVO_ENCODE).parent_path().string();
  const auto run = testing::run_program({"/bin/sh", "-c", piped.front()}, "", [&] {
    (void)!::chdir(dir.path().c_str());
    ::setenv("HOME", dir.path().c_str(), 1);
    ::setenv("PATH", (programs + ":/usr/bin:/bin").c_str(), 1);
  });
  EXPECT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(run.err, "");
  const auto kind = encode(dir, {"-t", "docs.tar.zvx"});
  EXPECT_EQ(kind.status, 0) << kind.err;
  EXPECT_TRUE(kind.out.starts_with("docs.tar.zvx: POSIX tar archive")) << kind.out;
  const auto listed = testing::run_program(
      {"/bin/sh", "-c", "zelvo-encode -d -c --password-fd=3 3<.pw docs.tar.zvx | tar t"}, "", [&] {
        (void)!::chdir(dir.path().c_str());
        ::setenv("PATH", (programs + ":/usr/bin:/bin").c_str(), 1);
      });
  EXPECT_EQ(listed.out, "docs/\ndocs/notes.txt\n") << listed.err;
}

// In place, a file's other names would keep the plain text: it is left
// unchanged unless forced, as gzip does.
TEST(CliNames, AFileWithOtherHardLinksIsNotReplacedInPlaceUnlessForced) {
  for (const bool forced : {false, true}) {
    SCOPED_TRACE(forced ? "forced" : "not forced");
    testing::TempDir dir;
    write_file(dir / "a", kPlain);
    fs::create_hard_link(dir / "a", dir / "other-name");
    std::vector<std::string> args{"-i", "a"};
    if (forced) args.insert(args.begin(), "-f");
    const auto run = encode(dir, args);
    EXPECT_EQ(run.status, forced ? 0 : 1);
    EXPECT_EQ(run.err, forced ? "" : "zelvo-encode: a: has 1 other link -- unchanged\n");
    EXPECT_EQ(read_file(dir / "a"), forced ? xor_reference(kPlain, kKey) : kPlain);
    EXPECT_EQ(read_file(dir / "other-name"), kPlain);
  }
}

TEST(CliNames, StandardOutputTakesEachOutputInTurnAndLeavesTheFiles) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string out;
  };
  const Case cases[] = {
      {"-c, two files",
       {"-c", "a", "b"},
       xor_reference(kPlain, kKey) + xor_reference(kOther, kKey)},
      {"--stdout", {"--stdout", "b"}, xor_reference(kOther, kKey)},
      {"-o -", {"-o", "-", "a"}, xor_reference(kPlain, kKey)},
      {"-c ignores the suffix", {"-c", "a.zvx"}, kPlain},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    lay_out(dir);
    const auto run = encode(dir, c.args);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, c.out);
    EXPECT_FALSE(fs::exists(dir / "a.zvx.zvx"));
    EXPECT_FALSE(fs::exists(dir / "b.zvx"));
    EXPECT_FALSE(fs::exists(dir / "-"));
    EXPECT_EQ(read_file(dir / "a"), kPlain);
  }
}

// Streams: a password of 3 bytes does not divide the block (a key offset
// carried wrong would show), and a failure on either side is an error.
TEST(CliNames, StreamsAndTheirFailures) {
  testing::TempDir dir;
  write_file(dir / "data", kOther);
  fs::create_directory(dir / "folder");
  const auto through = encode(dir, {"-"}, "abc\n", {}, kOther);
  EXPECT_EQ(through.status, 0) << through.err;
  EXPECT_EQ(through.out, xor_reference(kOther, "abc"));

  // Descriptors handed over non-blocking, as some parents leave them, are
  // waited on, not failed with "Resource temporarily unavailable".
  std::string big(1 << 20, '\0');
  for (std::size_t i = 0; i < big.size(); ++i) big[i] = static_cast<char>(i * 7 + i / 4096);
  const auto nonblocking = encode(
      dir, {"-"}, "abc\n",
      [] {
        for (const int fd : {STDIN_FILENO, STDOUT_FILENO}) {
          ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
        }
      },
      big);
  EXPECT_EQ(nonblocking.status, 0) << nonblocking.err;
  EXPECT_TRUE(nonblocking.out == xor_reference(big, "abc"));
  // Into a pipe of one page, each write is taken in part and goes on from
  // where it stopped.
  const auto small_pipe = encode(
      dir, {"-"}, "abc\n", [] { ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 4096); }, big);
  EXPECT_EQ(small_pipe.status, 0) << small_pipe.err;
  EXPECT_TRUE(small_pipe.out == xor_reference(big, "abc"));
  // A reader that went away ends the run as the signal would: 128 + 13.
  const auto no_reader = encode(
      dir, {"-"}, "abc\n",
      [] {
        int ends[2];
        if (::pipe(ends) == 0) {
          ::dup2(ends[1], STDOUT_FILENO);
          ::close(ends[0]);
        }
      },
      big);
  EXPECT_EQ(no_reader.status, 141) << no_reader.err;

  struct Case {
    const char* what;
    std::vector<std::string> args;
    const char* in;   // a path for standard input, or null
    const char* out;  // a path for standard output, or null
    const char* message;
  };
  const Case cases[] = {
      {"standard input a folder", {"-"}, "folder", nullptr, "standard input: Is a directory"},
      {"standard output full",
       {"-"},
       "data",
       "/dev/full",
       "zelvo-encode: cannot write standard output: No space left on device\n"},
      {"-c to a full standard output",
       {"-c", "data"},
       nullptr,
       "/dev/full",
       "zelvo-encode: cannot write standard output: No space left on device\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const auto run = encode(dir, c.args, kPassword + "\n", [&] {
      if (c.in) ::dup2(::open(c.in, O_RDONLY), STDIN_FILENO);
      if (c.out) ::dup2(::open(c.out, O_WRONLY), STDOUT_FILENO);
    });
    EXPECT_EQ(run.status, 1);
    if (std::string(c.message).ends_with('\n')) {
      EXPECT_EQ(run.err, c.message);
    } else {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
    }
  }
}

// Ctrl-C while a stream is read: a pipe where nothing comes, and a long
// file (16 GiB, sparse) still being read.
TEST(CliNames, AnInterruptedStreamEndsWith130) {
  testing::TempDir dir;
  const std::string sparse = dir / "sparse";
  write_file(sparse, "");
  fs::resize_file(sparse, std::uintmax_t{16} << 30);
  write_file(dir / ".p", "k\n");
  // The signs that it is at work, readable whatever the program's own
  // protection of its memory: asleep (in its wait for the pipe; nothing
  // before that sleeps), or 50 ms of processor time into the file.
  const auto stat_fields = [](pid_t child) {
    std::ifstream stat("/proc/" + std::to_string(child) + "/stat");
    std::string line;
    std::getline(stat, line);
    std::istringstream after_name(line.substr(line.rfind(')') + 2));
    std::vector<std::string> fields;
    for (std::string field; after_name >> field;) fields.push_back(field);
    return fields;  // fields[0] is the state, [11] and [12] the times in ticks
  };
  const auto waits = [&](pid_t child) {
    const auto fields = stat_fields(child);
    return !fields.empty() && fields[0] == "S";
  };
  const auto well_into_the_file = [&](pid_t child) {
    const auto fields = stat_fields(child);
    return fields.size() > 12 && std::stol(fields[11]) + std::stol(fields[12]) >= 5;
  };
  for (const char* how : {"a quiet pipe", "a long file", "-t on a quiet pipe"}) {
    SCOPED_TRACE(how);
    const bool quiet_pipe = std::string(how) != "a long file";
    const char* option = std::string(how).starts_with("-t") ? "-t" : "-q";
    int quiet[2];
    ASSERT_EQ(::pipe(quiet), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
      ::alarm(30);
      ::dup2(quiet_pipe ? quiet[0] : ::open(sparse.c_str(), O_RDONLY), STDIN_FILENO);
      ::dup2(::open("/dev/null", O_WRONLY), STDOUT_FILENO);
      ::dup2(::open((dir / ".p").c_str(), O_RDONLY), 3);
      ::execl(ZELVO_ENCODE, ZELVO_ENCODE, "--password-fd=3", option, "-", nullptr);
      ::_exit(127);
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!(quiet_pipe ? waits(child) : well_into_the_file(child)) &&
           std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    const int status = testing::signal_and_wait(child, SIGINT);
    ::close(quiet[0]);
    ::close(quiet[1]);
    ASSERT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
    EXPECT_EQ(WEXITSTATUS(status), 130);
  }
}

TEST(CliNames, OptionAndPasswordRows) {
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::string password;  // on descriptor 3
    int status;
    std::string message;
  };
  const Case cases[] = {
      {"a descriptor of -1",
       {"--password-fd=-1", "b"},
       "k\n",
       2,
       "--password-fd takes a file descriptor number, not '-1'"},
      {"a descriptor of 3x",
       {"--password-fd=3x", "b"},
       "k\n",
       2,
       "--password-fd takes a file descriptor number, not '3x'"},
      {"an empty -o", {"-o", "", "b"}, "k\n", 2, "-o needs a path"},
      {"standard input for both",
       {"--password-fd=0", "-"},
       "k\n",
       2,
       "standard input cannot hold both"},
      {"an unknown option named", {"--bogus", "b"}, "k\n", 2, "unknown option: --bogus"},
      {"an unknown short option named", {"-Z", "b"}, "k\n", 2, "unknown option: -Z"},
      {"-o, -c together", {"-c", "-o", "x", "b"}, "k\n", 2, "exclude each other"},
      {"-o with -r", {"-r", "-o", "x", "b"}, "k\n", 2, "-o and -r exclude each other"},
      {"-o without its value", {"b", "-o"}, "k\n", 2, "option -o needs a value"},
      {"-k, as gzip takes it", {"-k", "b"}, "k\n", 0, ""},
      {"--keep", {"--keep", "b"}, "k\n", 0, ""},
      {"both password ways",
       {"--password-file", ".password", "b"},
       "k\n",
       2,
       "--password-file and --password-fd exclude each other"},
      {"an empty FILE", {""}, "k\n", 2, "an empty FILE name"},
      {"- twice", {"-", "-"}, "k\n", 2, "- may be given once"},
      {"- in place", {"-i", "-"}, "k\n", 2, "-o and -i do not apply to it"},
      // It would be added to the name and lead into another folder.
      {"a suffix holding a /", {"-S", "/../x", "b"}, "k\n", 2, "the suffix may not hold a '/'"},
      {"a name too long with the suffix",
       {std::string(252, 'n')},
       "k\n",
       1,
       "cannot create " + std::string(252, 'n') + ".zvx: File name too long"},
      {"the longest password", {"b"}, std::string(65536, 'p') + "\n", 0, ""},
      {"one byte longer", {"b"}, std::string(65537, 'p') + "\n", 1, "is longer than 65536 bytes"},
      {"a broken character at the end",
       {"b"},
       "ab\xc5\n",
       1,
       "character 3 of the password is not in the Turkish Windows code page"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::TempDir dir;
    write_file(dir / "b", kOther);
    write_file(dir / std::string(252, 'n'), kOther);
    const auto run = encode(dir, c.args, c.password);
    EXPECT_EQ(run.status, c.status) << run.err;
    if (c.status == 0) {
      EXPECT_EQ(run.err, "");
      EXPECT_EQ(read_file(dir / "b.zvx"),
                xor_reference(kOther, c.password.substr(0, c.password.size() - 1)));
    } else {
      EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
      EXPECT_FALSE(fs::exists(dir / "b.zvx"));
    }
  }
  // A folder as the password file gives the system's reason.
  testing::TempDir dir;
  write_file(dir / "b", kOther);
  fs::create_directory(dir / "pw");
  const auto run = testing::run_program({ZELVO_ENCODE, "--password-file", dir / "pw", dir / "b"});
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot read the password from " + (dir / "pw") + ": Is a directory"),
            std::string::npos)
      << run.err;
}

// A file-size limit is met at once, before anything is written, and leaves
// no temporary file.
TEST(CliNames, AFileSizeLimitIsAFailureThatLeavesNothing) {
  testing::TempDir dir;
  write_file(dir / "b", kOther);
  const auto run = encode(dir, {"b"}, kPassword + "\n", [] {
    const rlimit limit{131072, 131072};
    ::setrlimit(RLIMIT_FSIZE, &limit);
  });
  EXPECT_EQ(run.status, 1);
  EXPECT_NE(run.err.find("cannot write b.zvx: File too large"), std::string::npos) << run.err;
  EXPECT_FALSE(fs::exists(dir / "b.zvx"));
  EXPECT_FALSE(fs::exists(dir / "b.zvxzelvo"));
}

// Under a Turkish locale the messages, the help and the system's reasons
// are Turkish; under C they are English.
TEST(CliNames, MessagesFollowTheLocale) {
  if (!testing::has_turkish_locale()) GTEST_SKIP() << "no tr_TR.UTF-8 locale on this machine";
  struct Case {
    const char* lang;
    std::vector<std::string> args;
    const char* expected;
    bool in_help;
  };
  const Case cases[] = {
      {"tr_TR.UTF-8",
       {"-o", "/nonexistent-zelvo/x", "b"},
       "zelvo-encode: /nonexistent-zelvo/x olu\xc5\x9fturulam\xc4\xb1yor: B\xc3\xb6yle bir dosya "
       "ya "
       "da dizin yok\n",
       false},
      {"tr_TR.UTF-8",
       {"--help"},
       "Kullan\xc4\xb1m: zelvo-encode [SE\xc3\x87"
       "ENEK]... [DOSYA]...\n",
       true},
      {"tr_TR.UTF-8",
       {"-i", "b"},
       "zelvo-encode: b: bzelvo \xc3\xb6nceki bir \xc3\xa7"
       "al\xc4\xb1\xc5\x9ft\xc4\xb1rmadan "
       "kalm\xc4\xb1\xc5\x9f -- oldu\xc4\x9fu gibi b\xc4\xb1rak\xc4\xb1ld\xc4\xb1\n",
       false},
      {"C",
       {"-i", "b"},
       "zelvo-encode: b: bzelvo remains from an earlier run -- left as it is\n",
       false},
      // The help's every line is translated, the new ones too.
      {"tr_TR.UTF-8", {"--help"}, "  -t, --test             her DOSYA'y\xc4\xb1 bellekte", true},
      // Forms that depend on a count come from the same catalogue.
      {"tr_TR.UTF-8",
       {"-v", "b"},
       "zelvo-encode: b: 393217 bayt -- b.zvx olu\xc5\x9fturuldu\n",
       false},
      {"C", {"-v", "b"}, "zelvo-encode: b: 393217 bytes -- created b.zvx\n", false},
      {"C", {"-v", "-i", "b"}, "zelvo-encode: b: 393217 bytes -- replaced in place\n", false},
      {"C",
       {"-o", "/nonexistent-zelvo/x", "b"},
       "zelvo-encode: cannot create /nonexistent-zelvo/x: No such file or directory\n",
       false},
      {"en_US.UTF-8", {"--help"}, "Usage: zelvo-encode", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.lang) + " " + c.args.front());
    testing::TempDir dir;
    write_file(dir / "b", kOther);
    write_file(dir / "bzelvo", "left by a killed run");
    const auto run = encode(dir, c.args, kPassword + "\n", [&] {
      ::unsetenv("LANGUAGE");
      ::unsetenv("LC_ALL");
      ::unsetenv("LC_MESSAGES");
      ::setenv("LANG", c.lang, 1);
    });
    EXPECT_NE((c.in_help ? run.out : run.err).find(c.expected), std::string::npos)
        << run.out << run.err;
  }
}

}  // namespace
}  // namespace zelvo
