// zelvo-encode.exe as a script or a user runs it on Windows: the same
// bytes as on Linux, held files refused at once, read-only files kept so,
// Ctrl-Break leaving nothing behind.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/system/windows/wide_names.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

struct Ran {
  DWORD status = 0;
  std::string out;
  std::string err;
};

std::string drained(HANDLE pipe) {
  std::string text;
  char buffer[4096];
  DWORD got = 0;
  while (::ReadFile(pipe, buffer, sizeof buffer, &got, nullptr) && got > 0)
    text.append(buffer, got);
  return text;
}

// Where the build puts it, from this program's own folder.
std::wstring program() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / ZELVO_ENCODE_FROM_HERE).lexically_normal().wstring();
}

// An argument as the program's start-up code splits it back out: in
// quotes, with the backslashes before a quote (or before the closing one)
// doubled.
std::wstring quoted(const std::wstring& argument) {
  std::wstring text = L"\"";
  std::size_t backslashes = 0;
  for (const wchar_t c : argument) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    text.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    text += c;
  }
  text.append(2 * backslashes, L'\\');
  return text + L"\"";
}

HANDLE inheritable(HANDLE handle) {
  ::SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return handle;
}

// The program with its standard streams on pipes; with
// CREATE_NEW_PROCESS_GROUP, a Ctrl-Break sent to it reaches it alone.
class Child {
 public:
  explicit Child(const std::vector<std::string>& arguments, DWORD flags = 0) {
    std::wstring line = L"\"" + program() + L"\"";
    for (const std::string& argument : arguments) line += L" " + quoted(wide(argument));
    HANDLE out_read, out_write, err_read, err_write, in_read;
    SECURITY_ATTRIBUTES plain{sizeof plain, nullptr, FALSE};
    ::CreatePipe(&out_read, &out_write, &plain, 0);
    ::CreatePipe(&err_read, &err_write, &plain, 0);
    ::CreatePipe(&in_read, &in_write_, &plain, 0);
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = inheritable(in_read);
    startup.hStdOutput = inheritable(out_write);
    startup.hStdError = inheritable(err_write);
    PROCESS_INFORMATION process{};
    started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, flags, nullptr,
                                nullptr, &startup, &process);
    if (!started_) error_ = ::GetLastError();
    ::CloseHandle(in_read);
    ::CloseHandle(out_write);
    ::CloseHandle(err_write);
    process_ = process.hProcess;
    id_ = process.dwProcessId;
    if (process.hThread) ::CloseHandle(process.hThread);
    out_reader_ = std::thread([this, out_read] {
      ran_.out = drained(out_read);
      ::CloseHandle(out_read);
    });
    err_reader_ = std::thread([this, err_read] {
      ran_.err = drained(err_read);
      ::CloseHandle(err_read);
    });
  }
  Child(const Child&) = delete;
  Child& operator=(const Child&) = delete;
  ~Child() {
    if (process_) ::TerminateProcess(process_, 1);
    finish();
  }

  bool started() const { return started_; }
  DWORD error() const { return error_; }
  DWORD id() const { return id_; }
  bool running() const { return ::WaitForSingleObject(process_, 0) == WAIT_TIMEOUT; }

  Ran finish(const std::string& input = {}) {
    if (in_write_) {
      DWORD written = 0;
      if (!input.empty()) {
        ::WriteFile(in_write_, input.data(), static_cast<DWORD>(input.size()), &written, nullptr);
      }
      ::CloseHandle(std::exchange(in_write_, nullptr));
    }
    if (process_) {
      ::WaitForSingleObject(process_, 60000);
      ::GetExitCodeProcess(process_, &ran_.status);
      ::CloseHandle(std::exchange(process_, nullptr));
    }
    if (out_reader_.joinable()) out_reader_.join();
    if (err_reader_.joinable()) err_reader_.join();
    return ran_;
  }

 private:
  bool started_ = false;
  DWORD error_ = 0;
  HANDLE process_ = nullptr;
  DWORD id_ = 0;
  HANDLE in_write_ = nullptr;
  std::thread out_reader_;
  std::thread err_reader_;
  Ran ran_;
};

Ran run(const std::vector<std::string>& arguments, const std::string& input = {}) {
  Child child(arguments);
  EXPECT_TRUE(child.started()) << child.error() << " " << narrow(program());
  return child.finish(input);
}

TEST(WindowsCommandLine, EncodesAndDecodesTheBytesTheLinuxBuildDoes) {
  testing::TempDir dir;
  const std::string data = testing::random_bytes(300000, 7);
  write_file(dir / "a.bin", data);
  // ş, i, f, r, e: its Windows-1254 bytes are the key.
  write_file(dir / "pw",
             "\xc5\x9f"
             "ifre\n");
  const std::string key =
      "\xfe"
      "ifre";
  Ran ran = run({"--password-file", dir / "pw", dir / "a.bin"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_TRUE(read_file(dir / "a.bin.zvx") == xor_reference(data, key));
  EXPECT_TRUE(read_file(dir / "a.bin") == data);
  // A '/' in a path is the separator, as everywhere on Windows.
  ran = run({"-d", "--password-file", dir / "pw", "-o", dir.path().string() + "/back",
             dir / "a.bin.zvx"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_TRUE(read_file(dir / "back") == data);
  // A stream: standard input to standard output, as a pipe gives it.
  ran = run({"--password-file", dir / "pw", "-"}, "stream me");
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.out, xor_reference("stream me", key));
}

// With no FILE, standard input that is not the console is the data, as
// gzip takes it.
TEST(WindowsCommandLine, NoFileFiltersStandardInput) {
  testing::TempDir dir;
  write_file(dir / "pw", "k\n");
  const Ran ran = run({"--password-file", dir / "pw"}, "stream me");
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.out, xor_reference("stream me", "k"));
  const Ran refused = run({"-i", "--password-file", dir / "pw"}, "stream me");
  EXPECT_EQ(refused.status, 2u);
  EXPECT_NE(refused.err.find("no FILE given"), std::string::npos) << refused.err;
}

// As Windows programs take them: a FILE with * or ? is expanded against
// its folder's names, in name order and letters in either case alike, the
// long names alone deciding (a.pdfx is not *.pdf, whatever its short name),
// with -r too; a pattern that matches nothing is a file that is not there.
// A '/' in a path is the backslash, whichever path it is in.
TEST(WindowsCommandLine, WildcardsInAFileAreExpandedInNameOrder) {
  testing::TempDir dir;
  const std::string folder = dir.path().string();
  fs::create_directories(dir.path() / "tree" / "deep");
  write_file(dir / "pw", "k\n");
  for (const char* name : {"b.pdf", "A.pdf", "c.txt", "a.pdfx"}) write_file(dir / name, name);
  for (const char* name : {"x.pdf", "yy.pdf", "z.doc"}) {
    write_file((dir.path() / "tree" / name).string(), name);
  }
  write_file((dir.path() / "tree" / "deep" / "d.pdf").string(), "d.pdf");
  const auto said = [&](std::initializer_list<std::string> files) {
    std::string text;
    for (const std::string& file : files) {
      text += "zelvo-encode: " + file + ": " +
              std::to_string(fs::path(file).filename().string().size()) + " bytes -- created " +
              file + ".zvx\r\n";
    }
    return text;
  };
  const std::string pw = folder + "/pw";
  Ran ran = run({"-v", "--password-file", pw, folder + "\\*.pdf"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.err, said({folder + "\\A.pdf", folder + "\\b.pdf"}));
  EXPECT_EQ(read_file(dir / "A.pdf.zvx"), xor_reference("A.pdf", "k"));
  EXPECT_FALSE(fs::exists(dir.path() / "a.pdfx.zvx"));
  EXPECT_FALSE(fs::exists(dir.path() / "c.txt.zvx"));
  // In a folder, typed with '/', and ? for one character.
  ran = run({"-v", "--password-file", pw, folder + "/tree/?.pdf"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.err, said({folder + "\\tree\\x.pdf"}));
  // -r walks each folder a pattern names.
  ran = run({"-r", "-v", "--password-file", pw, folder + "\\tree\\de*"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.err, said({folder + "\\tree\\deep\\d.pdf"}));
  // Nothing matches: named as it was given, and no other file is taken.
  ran = run({"--password-file", pw, folder + "\\*.none", folder + "\\c.txt"});
  EXPECT_EQ(ran.status, 1u);
  EXPECT_NE(ran.err.find("cannot open " + folder + "\\*.none: "), std::string::npos) << ran.err;
  EXPECT_TRUE(fs::exists(dir.path() / "c.txt.zvx"));
}

// /? is the help, as Windows' own programs take it, and nothing is asked
// first.
TEST(WindowsCommandLine, TheHelpComesBeforeThePassword) {
  testing::TempDir dir;
  write_file(dir / "a.txt", "plain");
  Ran ran = run({"/?"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.out.rfind("Usage: zelvo-encode", 0), 0u) << ran.out;
  EXPECT_NE(ran.out.find("0xC000013A"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.out.find("128 + N"), std::string::npos) << ran.out;
  EXPECT_EQ(ran.err, "");
  // After -- it is a FILE's name, which Windows takes for none.
  ran = run({"--password-file", dir / "a.txt", "--", "/?"});
  EXPECT_EQ(ran.status, 1u);
}

// --password-fd takes a handle the program inherited, by its number, as a
// Windows parent passes one; 0 is standard input.
TEST(WindowsCommandLine, ThePasswordComesFromAnInheritedHandle) {
  testing::TempDir dir;
  write_file(dir / "a.txt", "plain");
  HANDLE read_end = nullptr, write_end = nullptr;
  SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
  ASSERT_TRUE(::CreatePipe(&read_end, &write_end, &inherited, 0));
  DWORD written = 0;
  ::WriteFile(write_end, "k\n", 2, &written, nullptr);
  ::CloseHandle(write_end);
  const auto number = std::to_string(reinterpret_cast<std::uintptr_t>(read_end));
  Ran ran = run({"--password-fd", number, dir / "a.txt"});
  ::CloseHandle(read_end);
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(read_file(dir / "a.txt.zvx"), xor_reference("plain", "k"));
  ran = run({"-f", "--password-fd", "0", dir / "a.txt"}, "j\n");
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(read_file(dir / "a.txt.zvx"), xor_reference("plain", "j"));
}

// The walk takes dot files, names what it finds from the folder as given,
// one separator between, whichever separator ends it; a folder is skipped
// by -c.
TEST(WindowsCommandLine, AWalkNamesItsFilesFromTheFolderAsGiven) {
  for (const char* ending : {"", "\\", "/"}) {
    SCOPED_TRACE(std::string("ending with '") + ending + "'");
    testing::TempDir dir;
    fs::create_directories(dir.path() / "tree" / "sub");
    write_file(dir / "pw", "k\n");
    write_file((dir.path() / "tree" / ".hidden").string(), "hidden");
    write_file((dir.path() / "tree" / "sub" / "c").string(), "c's text");
    const std::string tree = dir / "tree";
    const Ran ran = run({"-v", "-r", "--password-file", dir / "pw", tree + ending});
    EXPECT_EQ(ran.status, 0u) << ran.err;
    EXPECT_EQ(ran.err, "zelvo-encode: " + tree + "\\.hidden: 6 bytes -- created " + tree +
                           "\\.hidden.zvx\r\n"
                           "zelvo-encode: " +
                           tree + "\\sub\\c: 8 bytes -- created " + tree + "\\sub\\c.zvx\r\n");
    EXPECT_EQ(read_file(tree + "\\.hidden.zvx"), xor_reference("hidden", "k"));
    EXPECT_EQ(read_file(tree + "\\sub\\c.zvx"), xor_reference("c's text", "k"));
  }
  testing::TempDir dir;
  fs::create_directory(dir.path() / "tree");
  write_file(dir / "pw", "k\n");
  const Ran folder = run({"-c", "--password-file", dir / "pw", dir / "tree"});
  EXPECT_EQ(folder.status, 1u);
  EXPECT_EQ(folder.err, "zelvo-encode: " + (dir / "tree") + ": is a directory -- skipped\r\n");
}

// The walk takes names in their order, whatever order they were made in;
// a folder it cannot list (held by another program) is told and the rest
// is done.
TEST(WindowsCommandLine, AWalkGoesInNameOrderAndTellsAFolderItCannotList) {
  testing::TempDir dir;
  const std::string tree = dir / "tree";
  fs::create_directories(dir.path() / "tree" / "sub");
  fs::create_directories(dir.path() / "tree" / "held");
  write_file(dir / "pw", "k\n");
  // (Names differ by more than case: the folder is wine's, or NTFS.)
  for (const char* name : {"b", "sub\\z", "C", "a", "held\\h", "sub\\y"}) {
    write_file(tree + "\\" + name, name);
  }
  const HANDLE holder = ::CreateFileW(wide(tree + "\\held").c_str(), GENERIC_READ, 0, nullptr,
                                      OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  const Ran ran = run({"-v", "-r", "--password-file", dir / "pw", tree});
  ::CloseHandle(holder);
  EXPECT_EQ(ran.status, 1u) << ran.err;
  std::string before;
  for (const char* name : {"C", "a", "b"}) {
    before += "zelvo-encode: " + tree + "\\" + name + ": 1 byte -- created " + tree + "\\" + name +
              ".zvx\r\n";
  }
  before += "zelvo-encode: " + tree + "\\held: ";  // the system's words for a share mode
  std::string after;
  for (const char* name : {"sub\\y", "sub\\z"}) {
    after += "zelvo-encode: " + tree + "\\" + name + ": 5 bytes -- created " + tree + "\\" + name +
             ".zvx\r\n";
  }
  EXPECT_TRUE(ran.err.starts_with(before) && ran.err.ends_with(after) &&
              std::ranges::count(ran.err, '\n') == 6)
      << ran.err;
  EXPECT_FALSE(fs::exists(tree + "\\held\\h.zvx"));
  EXPECT_EQ(read_file(tree + "\\sub\\z.zvx"), xor_reference("sub\\z", "k"));
}

// Windows opens "c " and "c." as "c": the output is named from the name
// opened, "c.zvx", never "c .zvx" beside it.
TEST(WindowsCommandLine, AnArgumentEndingInSpacesOrDotsIsNamedAsWindowsOpensIt) {
  for (const char* given : {"c ", "c.", "c. ."}) {
    SCOPED_TRACE(std::string("'") + given + "'");
    testing::TempDir dir;
    write_file(dir / "c", "text");
    write_file(dir / "pw", "k\n");
    const std::string folder = dir.path().string();
    const Ran ran = run({"-v", "--password-file", dir / "pw", folder + "\\" + given});
    EXPECT_EQ(ran.status, 0u) << ran.err;
    EXPECT_EQ(ran.err,
              "zelvo-encode: " + folder + "\\c: 4 bytes -- created " + folder + "\\c.zvx\r\n");
    EXPECT_EQ(read_file(folder + "\\c.zvx"), xor_reference("text", "k"));
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
  }
}

// A device is no regular file: -o NUL (in any case, through any folder) is
// refused before anything is read, as on Linux -o /dev/null is.
TEST(WindowsCommandLine, AnOutputOnADeviceIsRefused) {
  testing::TempDir dir;
  write_file(dir / "src", "text");
  write_file(dir / "pw", "k\n");
  for (const char* device : {"NUL", "nul", "C:\\NUL", "CON"}) {
    SCOPED_TRACE(device);
    const Ran ran = run({"-f", "--password-file", dir / "pw", "-o", device, dir / "src"});
    EXPECT_EQ(ran.status, 1u);
    EXPECT_EQ(ran.err,
              "zelvo-encode: " + std::string(device) + ": not a regular file -- skipped\r\n");
  }
  EXPECT_EQ(read_file(dir / "src"), "text");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// A '/' in a FILE argument is the separator, as everywhere on Windows: the
// file is found, its output is named with '\'.
TEST(WindowsCommandLine, ASlashInAFileArgumentIsTheSeparator) {
  testing::TempDir dir;
  fs::create_directories(dir.path() / "sub");
  write_file((dir.path() / "sub" / "a.txt").string(), "slash");
  write_file(dir / "pw", "k\n");
  std::string folder = dir.path().string();
  std::ranges::replace(folder, '\\', '/');
  const Ran ran = run({"-v", "--password-file", dir / "pw", folder + "/sub/a.txt"});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  const std::string named = dir.path().string() + "\\sub\\a.txt";
  EXPECT_EQ(ran.err, "zelvo-encode: " + named + ": 5 bytes -- created " + named + ".zvx\r\n");
  EXPECT_EQ(read_file(named + ".zvx"), xor_reference("slash", "k"));
}

// A file left under the temporary name by a run that was killed is kept
// and named once; the output takes another name. (Standard error is text,
// its lines ended as Windows ends them.)
TEST(WindowsCommandLine, ALeftoverOfAKilledRunIsToldOnceAndKept) {
  testing::TempDir dir;
  const std::string source = dir / "a.txt";
  write_file(source, "plain");
  write_file(source + "zelvo", "left by a killed run");
  write_file(dir / "pw", "k\n");
  const Ran ran = run({"-i", "--password-file", dir / "pw", source});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(ran.err, "zelvo-encode: " + source + ": " + source +
                         "zelvo remains from an earlier run -- left as it is\r\n");
  EXPECT_EQ(read_file(source), xor_reference("plain", "k"));
  EXPECT_EQ(read_file(source + "zelvo"), "left by a killed run");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 3);
}

TEST(WindowsCommandLine, InPlaceAReadOnlyFileIsReplacedAndStaysReadOnly) {
  testing::TempDir dir;
  const std::string source = dir / "ro.txt";
  write_file(source, "read only");
  write_file(dir / "pw", "k\n");
  ASSERT_TRUE(::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_READONLY));
  const Ran ran = run({"-i", "--password-file", dir / "pw", source});
  EXPECT_EQ(ran.status, 0u) << ran.err;
  EXPECT_EQ(read_file(source), xor_reference("read only", "k"));
  EXPECT_TRUE(::GetFileAttributesW(wide(source).c_str()) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
  ::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsCommandLine, AFileAnotherProgramHoldsIsRefusedAtOnce) {
  testing::TempDir dir;
  const std::string source = dir / "held.txt";
  write_file(source, "held");
  write_file(dir / "pw", "k\n");
  const HANDLE writer =
      ::CreateFileW(wide(source).c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  for (const char* mode : {"-k", "-i"}) {
    SCOPED_TRACE(mode);
    const auto started = std::chrono::steady_clock::now();
    const Ran ran = run({mode, "--password-file", dir / "pw", source});
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(20));
    EXPECT_EQ(ran.status, 1u);
    EXPECT_NE(ran.err.find("held.txt"), std::string::npos) << ran.err;
  }
  ::CloseHandle(writer);
  EXPECT_EQ(read_file(source), "held");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2);
}

// Ctrl-Break (Ctrl-C goes to the whole console) midway: the block being
// written is finished, the temporary file goes, and the exit status says
// how it ended.
TEST(WindowsCommandLine, CtrlBreakMidwayLeavesNoTemporaryFile) {
  testing::TempDir dir;
  const std::string source = dir / "big.bin";
  {
    const std::string block = testing::random_bytes(1 << 20, 3);
    std::string data;
    for (int i = 0; i < 256; ++i) data += block;
    write_file(source, data);
  }
  const std::string before = read_file(source);
  write_file(dir / "pw", "k\n");
  // A console of its own, which this test attaches to for the event.
  Child child({"-i", "--password-file", dir / "pw", source},
              CREATE_NEW_CONSOLE | CREATE_NEW_PROCESS_GROUP);
  ASSERT_TRUE(child.started());
  // Sent once the pass has begun to write: its temporary file is there.
  while (child.running() && !fs::exists(source + "zelvo")) std::this_thread::yield();
  if (!child.running()) GTEST_SKIP() << "the pass ended before it could be stopped";
  ::FreeConsole();
  if (!::AttachConsole(child.id())) GTEST_SKIP() << "no console to attach to: " << ::GetLastError();
  const bool sent = ::GenerateConsoleCtrlEvent(CTRL_BREAK_EVENT, child.id());
  const DWORD error = ::GetLastError();
  ::FreeConsole();
  // Wine sends none: processes_test.sh stops the program as wine does.
  if (!sent) GTEST_SKIP() << "no Ctrl-Break through the console: " << error;
  const Ran ran = child.finish();
  if (ran.status == 0) GTEST_SKIP() << "the pass completed before the event came";
  EXPECT_EQ(ran.status, static_cast<DWORD>(STATUS_CONTROL_C_EXIT)) << ran.err;
  EXPECT_FALSE(fs::exists(source + "zelvo"));
  EXPECT_TRUE(read_file(source) == before);
}

}  // namespace
}  // namespace zelvo
