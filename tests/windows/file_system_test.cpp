// What Windows does differently: share modes and a lock past the data keep
// other programs and passes out of held files while readers may read, the
// read-only attribute is kept through a replacement, a scanner's brief
// open at the rename is waited out, and names are UTF-16.
#include <windows.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <utility>

#include "bench/trace_host.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/pass_file.h"
#include "engine/seam_failure.h"
#include "engine/system/file_system.h"
#include "engine/system/names.h"
#include "engine/system/system_error.h"
#include "engine/system/windows/file_identity.h"
#include "engine/system/windows/held_folder.h"
#include "engine/system/windows/link_kinds.h"
#include "engine/system/windows/wide_names.h"
#include "engine/system/windows/windows_error.h"
#include "engine/temporary_name.h"
#include "tests/pass_faults.h"
#include "tests/recording_file_system.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::B;
using testing::HookedHost;
using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

DWORD attributes_of(const std::string& path) {
  return ::GetFileAttributesW(wide(path).c_str());
}

// Runs a pass from `source` to `destination`, and `midway` once its first
// block is written.
bool pass_with(const std::string& source, const std::string& destination,
               const std::function<void()>& midway) {
  HookedHost host(nullptr, Answer::yes, midway);
  return sifrele(host, source, destination, "key");
}

int code_of(const std::string& source, const std::string& destination) {
  try {
    TraceHost host(nullptr, Answer::yes);
    sifrele(host, source, destination, "key");
  } catch (const IoError& error) {
    return error.code();
  }
  return 0;
}

TEST(WindowsFiles, OtherProgramsMayReadButNotWriteRenameOrRemoveAHeldFile) {
  testing::TempDir dir;
  const std::string source = dir / "src";
  const std::string data = testing::random_bytes(3 * B);
  write_file(source, data);
  for (const std::string& destination : {dir / "out", source}) {
    SCOPED_TRACE(destination);
    const std::string held = destination == source ? source : destination + "zelvo";
    ASSERT_TRUE(pass_with(source, destination, [&] {
      const std::wstring name = wide(source);
      const HANDLE writer =
          ::CreateFileW(name.c_str(), GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                        OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(writer, INVALID_HANDLE_VALUE);
      EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
      EXPECT_FALSE(::MoveFileW(name.c_str(), wide(dir / "moved").c_str()));
      EXPECT_FALSE(::DeleteFileW(name.c_str()));
      // The output under its temporary name is the pass's alone.
      const HANDLE reader =
          ::CreateFileW(wide(held == source ? source + "zelvo" : held).c_str(), GENERIC_READ,
                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0, nullptr);
      EXPECT_EQ(reader, INVALID_HANDLE_VALUE);
    }));
  }
  // Out of place, then back in place: the source as it was.
  EXPECT_EQ(read_file(dir / "out"), xor_reference(data, "key"));
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_FALSE(fs::exists(dir / "moved"));
}

TEST(WindowsFiles, ASecondPassOnAHeldFileIsRefusedAtOnce) {
  testing::TempDir dir;
  const std::string source = dir / "src";
  const std::string data = testing::random_bytes(3 * B);
  write_file(source, data);
  // In place the first pass holds its source exclusively: neither a pass
  // that would read it nor one that would replace it gets in.
  ASSERT_TRUE(pass_with(source, source, [&] {
    EXPECT_EQ(code_of(source, dir / "copy"), kFileInUse);
    EXPECT_EQ(code_of(source, source), kFileInUse);
  }));
  EXPECT_FALSE(fs::exists(dir / "copy"));
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  // Another program writing the file keeps every pass out.
  const HANDLE writer = ::CreateFileW(wide(source).c_str(), GENERIC_WRITE,
                                      FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                                      nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(writer, INVALID_HANDLE_VALUE);
  EXPECT_EQ(code_of(source, dir / "copy"), kFileInUse);
  EXPECT_EQ(code_of(source, source), kFileInUse);
  ::CloseHandle(writer);
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_FALSE(fs::exists(dir / "copy"));
}

// Readers of a source being encoded read it as it is, in place too; a file
// being replaced by an output is the pass's alone until it is.
TEST(WindowsFiles, ASourceIsReadWhileItIsEncodedAndAReplacedFileIsNot) {
  testing::TempDir dir;
  const std::string source = dir / "src";
  const std::string data = testing::random_bytes(3 * B);
  write_file(source, data);
  write_file(dir / "out", "old");
  for (const std::string& destination : {source, dir / "out"}) {
    SCOPED_TRACE(destination);
    const std::string before = read_file(source);
    ASSERT_TRUE(pass_with(source, destination, [&] {
      const HANDLE reader =
          ::CreateFileW(wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, OPEN_EXISTING, 0, nullptr);
      ASSERT_NE(reader, INVALID_HANDLE_VALUE) << ::GetLastError();
      std::string got(B, '\0');
      DWORD done = 0;
      EXPECT_TRUE(::ReadFile(reader, got.data(), static_cast<DWORD>(got.size()), &done, nullptr))
          << ::GetLastError();
      EXPECT_EQ(got.substr(0, done), before.substr(0, B));
      ::CloseHandle(reader);
      if (destination != source) {
        const HANDLE replaced =
            ::CreateFileW(wide(destination).c_str(), GENERIC_READ,
                          FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                          OPEN_EXISTING, 0, nullptr);
        EXPECT_EQ(replaced, INVALID_HANDLE_VALUE);
        EXPECT_EQ(::GetLastError(), static_cast<DWORD>(ERROR_SHARING_VIOLATION));
        if (replaced != INVALID_HANDLE_VALUE) ::CloseHandle(replaced);
      }
    }));
  }
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_EQ(read_file(dir / "out"), xor_reference(xor_reference(data, "key"), "key"));
}

// Another program's lock on the data is that program's, not a pass's: a
// pass's own lock is not refused by it, so the file is never said to be
// in use by another pass. Windows then stops the pass at the data it may
// not read, as held by another program; wine does not enforce a lock on
// a read, and the pass goes through.
TEST(WindowsFiles, AFileAnotherProgramLocksIsInUseByThatProgram) {
  testing::TempDir dir;
  const std::string source = dir / "db";
  const std::string data = testing::random_bytes(2 * B);
  write_file(source, data);
  // It reads the file, letting others read it too, and locks its start.
  const HANDLE other =
      ::CreateFileW(wide(source).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(other, INVALID_HANDLE_VALUE);
  OVERLAPPED at_start{};
  ASSERT_TRUE(::LockFileEx(other, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 100, 0,
                           &at_start));
  FileSystem& files = real_file_system();
  for (const LockMode mode : {LockMode::shared, LockMode::exclusive}) {
    const FileHandle opened = files.open_for_reading(source);
    ASSERT_GE(opened, 0);
    EXPECT_EQ(files.lock(opened, mode), 0);
    files.close(opened);
  }
  try {
    TraceHost host(nullptr, Answer::yes);
    sifrele(host, source, dir / "copy", "key");
    EXPECT_EQ(read_file(dir / "copy"), xor_reference(data, "key"));
  } catch (const IoError& error) {
    EXPECT_EQ(error.code(), kFileInUse);
    EXPECT_EQ(error.step(), IoStep::held_by_other);
    EXPECT_FALSE(fs::exists(dir / "copy"));
  }
  ::CloseHandle(other);
  EXPECT_EQ(read_file(source), data);
  // Where a pass locks, only a pass does.
  ASSERT_TRUE(pass_with(source, source, [&] {
    const FileHandle second = files.open_for_reading(source);
    ASSERT_GE(second, 0);
    EXPECT_EQ(files.lock(second, LockMode::shared), -EWOULDBLOCK);
    files.close(second);
  }));
}

// The program that stands for a virus scanner (hold_file.exe), beside this
// one.
std::wstring hold_file_program() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / ZELVO_HOLD_FILE_FROM_HERE).lexically_normal().wstring();
}

// A second program that holds `path` for `milliseconds`, started once it
// has it.
class Holder {
 public:
  Holder(const std::string& path, int milliseconds) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    HANDLE write_end = nullptr;
    EXPECT_TRUE(::CreatePipe(&out_, &write_end, &inherited, 0));
    ::SetHandleInformation(out_, HANDLE_FLAG_INHERIT, 0);
    std::wstring line = L"\"" + hold_file_program() + L"\" \"" + wide(path) + L"\" " +
                        std::to_wstring(milliseconds);
    STARTUPINFOW start{};
    start.cb = sizeof start;
    start.dwFlags = STARTF_USESTDHANDLES;
    start.hStdOutput = write_end;
    start.hStdError = ::GetStdHandle(STD_ERROR_HANDLE);
    PROCESS_INFORMATION info{};
    started_ = ::CreateProcessW(nullptr, line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                                &start, &info);
    ::CloseHandle(write_end);
    EXPECT_TRUE(started_) << ::GetLastError();
    if (!started_) return;
    ::CloseHandle(info.hThread);
    process_ = info.hProcess;
    char said[8] = {};
    DWORD got = 0;
    ::ReadFile(out_, said, 4, &got, nullptr);
    held_ = std::string(said, got) == "held";
  }
  ~Holder() { finished(); }
  bool held() const { return held_; }
  // Its status, once it has let go.
  DWORD finished() {
    DWORD status = 255;
    if (process_) {
      ::WaitForSingleObject(process_, INFINITE);
      ::GetExitCodeProcess(process_, &status);
      ::CloseHandle(process_);
      process_ = nullptr;
    }
    if (out_) ::CloseHandle(std::exchange(out_, nullptr));
    return status;
  }

 private:
  HANDLE out_ = nullptr;
  HANDLE process_ = nullptr;
  bool started_ = false;
  bool held_ = false;
};

// The moment the pass lets go of its files, another program opens one
// (the new file, or the one it replaces) for a tenth of a second: the
// rename waits it out instead of losing the pass.
TEST(WindowsFiles, AScannersBriefOpenAtTheRenameIsWaitedOut) {
  testing::TempDir dir;
  const std::string source = dir / "src";
  const std::string data = testing::random_bytes(2 * B + 5);
  struct Case {
    const char* what;
    bool in_place;
    bool hold_the_new_file;
  };
  for (const Case& c :
       {Case{"in place, the new file", true, true}, Case{"in place, the source", true, false},
        Case{"over a file, the new file", false, true},
        Case{"over a file, the old one", false, false}}) {
    SCOPED_TRACE(c.what);
    write_file(source, data);
    const std::string destination = c.in_place ? source : dir / "out";
    if (!c.in_place) write_file(destination, "old");
    testing::RecordingFileSystem files;
    std::optional<Holder> holder;
    files.before = [&](const std::string& call) {
      if (holder || !call.starts_with("rename ")) return;
      holder.emplace(c.hold_the_new_file ? temporary_path(destination) : destination, 100);
    };
    ASSERT_TRUE(testing::run_pass(files, source, destination));
    ASSERT_TRUE(holder);
    EXPECT_TRUE(holder->held());
    EXPECT_EQ(holder->finished(), 0u);
    EXPECT_EQ(read_file(destination), xor_reference(data, "key"));
    EXPECT_FALSE(fs::exists(temporary_path(destination)));
  }
}

// The folder is flushed after a replacement, not passed over: a folder
// that is not there is a failure.
TEST(WindowsFiles, AReplacementsFolderIsFlushed) {
  testing::TempDir dir;
  FileSystem& files = real_file_system();
  EXPECT_EQ(files.sync_folder(dir.path().string()), 0);
  EXPECT_LT(files.sync_folder(dir / "absent"), 0);
  write_file(dir / "f", testing::random_bytes(B));
  testing::RecordingFileSystem recorded;
  ASSERT_TRUE(testing::run_pass(recorded, dir / "f", dir / "f"));
  EXPECT_TRUE(testing::has_call(recorded, "sync_folder " + dir.path().string()));
}

// Offsets and sizes past 4 GiB take their high word (a sparse file, so
// that nothing of the sort is written to the disk).
TEST(WindowsFiles, OffsetsAndSizesPast4GiBKeepTheirHighWord) {
  testing::TempDir dir;
  FileSystem& files = real_file_system();
  const FileHandle file = files.create_new(dir / "sparse", nullptr);
  ASSERT_GE(file, 0);
  DWORD ignored = 0;
  ASSERT_TRUE(::DeviceIoControl(reinterpret_cast<HANDLE>(file), FSCTL_SET_SPARSE, nullptr, 0,
                                nullptr, 0, &ignored, nullptr));
  const std::int64_t far_out = (std::int64_t{1} << 32) + 7;
  const std::string data = "past the low word";
  ASSERT_EQ(files.write_at(file, std::as_bytes(std::span(data)), far_out),
            static_cast<long>(data.size()));
  const std::string at_start_text = "near";
  ASSERT_EQ(files.write_at(file, std::as_bytes(std::span(at_start_text)), 7),
            static_cast<long>(at_start_text.size()));
  FileStatus status;
  ASSERT_EQ(files.status(file, status), 0);
  EXPECT_EQ(status.size, far_out + static_cast<std::int64_t>(data.size()));
  std::string back(data.size(), '\0');
  ASSERT_EQ(files.read_at(file, std::as_writable_bytes(std::span(back)), far_out),
            static_cast<long>(data.size()));
  EXPECT_EQ(back, data);
  std::string start(at_start_text.size(), '\0');
  ASSERT_EQ(files.read_at(file, std::as_writable_bytes(std::span(start)), 7),
            static_cast<long>(at_start_text.size()));
  EXPECT_EQ(start, at_start_text);
  // The lock lies past even this, so that a reader of any of it is let in.
  files.close(file);
  const FileHandle held = files.open_for_reading(dir / "sparse");
  ASSERT_GE(held, 0);
  EXPECT_EQ(files.lock(held, LockMode::exclusive), 0);
  const HANDLE reader =
      ::CreateFileW(wide(dir / "sparse").c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(reader, INVALID_HANDLE_VALUE);
  OVERLAPPED where{};
  where.Offset = static_cast<DWORD>(far_out);
  where.OffsetHigh = static_cast<DWORD>(far_out >> 32);
  DWORD done = 0;
  EXPECT_TRUE(::ReadFile(reader, back.data(), static_cast<DWORD>(back.size()), &done, &where))
      << ::GetLastError();
  EXPECT_EQ(done, data.size());
  ::CloseHandle(reader);
  files.close(held);
}

// Room is reserved without changing the size. Where the file system keeps
// no allocation apart from the size (wine has no such call, FAT rejects
// it) the seam says it cannot, which the pass passes over (the shared
// fault tests show that); a refusal for want of write access is not that.
TEST(WindowsFiles, AReservationChangesNoSizeOrSaysItCannot) {
  testing::TempDir dir;
  FileSystem& files = real_file_system();
  const FileHandle file = files.create_new(dir / "room", nullptr);
  ASSERT_GE(file, 0);
  const int reserved = files.reserve(file, 3 * B);
  EXPECT_TRUE(reserved == 0 || reserved == -EOPNOTSUPP) << reserved;
  FileStatus status;
  ASSERT_EQ(files.status(file, status), 0);
  EXPECT_EQ(status.size, 0);
  EXPECT_EQ(files.reserve(file, 0), 0);
  files.close(file);
  const FileHandle reader = files.open_for_reading(dir / "room");
  ASSERT_GE(reader, 0);
  EXPECT_NE(files.reserve(reader, 3 * B), 0);
  files.close(reader);
}

// A file with another hard link is encoded in place under its own name;
// the other name keeps the file as it was, as the manual says.
TEST(WindowsFiles, AFileWithAnotherHardLinkIsReplacedUnderItsOwnName) {
  testing::TempDir dir;
  const std::string source = dir / "a";
  const std::string data = testing::random_bytes(B + 9);
  write_file(source, data);
  ASSERT_TRUE(::CreateHardLinkW(wide(dir / "b").c_str(), wide(source).c_str(), nullptr));
  auto status = real_file_system().status(source, true);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->links, 2u);
  TraceHost host(nullptr, Answer::yes);
  ASSERT_TRUE(sifrele(host, source, source, "key"));
  EXPECT_EQ(read_file(source), xor_reference(data, "key"));
  EXPECT_EQ(read_file(dir / "b"), data);
  status = real_file_system().status(dir / "b", true);
  ASSERT_TRUE(status);
  EXPECT_EQ(status->links, 1u);
}

TEST(WindowsFiles, InPlaceAReadOnlyOrHiddenFileKeepsItsAttributes) {
  testing::TempDir dir;
  const std::string source = dir / "report.doc";
  const std::string data = testing::random_bytes(2 * B + 3);
  for (const DWORD kept :
       {DWORD{FILE_ATTRIBUTE_READONLY}, DWORD{FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN}}) {
    SCOPED_TRACE(kept);
    ::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
    write_file(source, data);
    ASSERT_TRUE(::SetFileAttributesW(wide(source).c_str(), kept));
    TraceHost host(nullptr, Answer::cancel);
    ASSERT_TRUE(sifrele(host, source, source, "pw"));
    EXPECT_EQ(read_file(source), xor_reference(data, "pw"));
    EXPECT_EQ(attributes_of(source) & (FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN), kept);
    EXPECT_FALSE(fs::exists(source + "zelvo"));
  }
  // A read-only file is no output: "File access denied", without a
  // question, whoever runs the pass (wine run by root could write it).
  const std::string other = dir / "other";
  write_file(other, "old");
  ASSERT_TRUE(::SetFileAttributesW(wide(other).c_str(), FILE_ATTRIBUTE_READONLY));
  EXPECT_EQ(code_of(source, other), 5);
  EXPECT_EQ(read_file(other), "old");
  EXPECT_TRUE(attributes_of(other) & FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(wide(other).c_str(), FILE_ATTRIBUTE_NORMAL);
}

// Every way out: a replacement that fails gives the file its read-only
// attribute back, and a temporary file already read-only still goes.
TEST(WindowsFiles, AFailedReplacementLeavesEveryAttributeAsItWas) {
  testing::TempDir dir;
  const std::string destination = dir / "kept";
  write_file(destination, "old");
  ASSERT_TRUE(::SetFileAttributesW(wide(destination).c_str(), FILE_ATTRIBUTE_READONLY));
  FileSystem& files = real_file_system();
  const FileHandle temporary = files.create_new(dir / "new", nullptr);
  ASSERT_GE(temporary, 0);
  ASSERT_EQ(files.close(temporary), 0);
  // Held by another program that lets others read and write it, not
  // rename it away.
  const HANDLE holder =
      ::CreateFileW(wide(destination).c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(holder, INVALID_HANDLE_VALUE);
  EXPECT_LT(files.rename(dir / "new", destination), 0);
  ::CloseHandle(holder);
  EXPECT_TRUE(attributes_of(destination) & FILE_ATTRIBUTE_READONLY);
  EXPECT_EQ(read_file(destination), "old");
  EXPECT_TRUE(fs::exists(dir / "new"));

  // In place on a read-only file whose replacement fails at the last step.
  const std::string source = dir / "src";
  write_file(source, testing::random_bytes(2 * B));
  const std::string data = read_file(source);
  ASSERT_TRUE(::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_READONLY));
  testing::RecordingFileSystem recorded;
  recorded.fault = testing::fail_nth("rename", 1, -EIO);
  EXPECT_EQ(testing::failure_of(recorded, source, source).code, 1117);
  EXPECT_FALSE(fs::exists(source + "zelvo"));
  EXPECT_EQ(read_file(source), data);
  EXPECT_TRUE(attributes_of(source) & FILE_ATTRIBUTE_READONLY);
  ::SetFileAttributesW(wide(source).c_str(), FILE_ATTRIBUTE_NORMAL);
  ::SetFileAttributesW(wide(destination).c_str(), FILE_ATTRIBUTE_NORMAL);
}

TEST(WindowsFiles, NamesAreUtf16AndPathsMayPassTheOldLimit) {
  // A lone surrogate, which Windows allows in a name (wine, which keeps
  // names as UTF-8, does not), makes the round trip.
  const std::wstring odd = L"a\xd800z";
  EXPECT_EQ(wide(narrow(odd)), odd);
  const std::wstring turkish = L"\x015f\x0130\x20ac \xd83d\xde00.txt";
  EXPECT_EQ(wide(narrow(turkish)), turkish);
  testing::TempDir dir;
  const std::string source = narrow(wide(dir.path().string()) + L"\\" + turkish);
  write_file(dir / "plain", "abc");
  ASSERT_TRUE(::CopyFileW(wide(dir / "plain").c_str(), wide(source).c_str(), TRUE));
  TraceHost host(nullptr, Answer::yes);
  ASSERT_TRUE(sifrele(host, source, source + ".zvx", "k"));
  EXPECT_NE(attributes_of(source + ".zvx"), INVALID_FILE_ATTRIBUTES);

  // Past 260 characters in all.
  std::string deep = dir.path().string();
  for (int i = 0; i < 6; ++i) {
    deep += '\\';
    deep.append(60, static_cast<char>('a' + i));
    ASSERT_TRUE(::CreateDirectoryW(system_path(deep).c_str(), nullptr));
  }
  const std::string far_away = deep + "\\file";
  ASSERT_GT(far_away.size(), 300u);
  const FileHandle made = real_file_system().create_new(far_away, nullptr);
  ASSERT_GE(made, 0);
  const std::string data = testing::random_bytes(B + 1);
  ASSERT_EQ(real_file_system().write(made, std::as_bytes(std::span(data))),
            static_cast<long>(data.size()));
  ASSERT_EQ(real_file_system().close(made), 0);
  ASSERT_TRUE(sifrele(host, far_away, far_away, "k"));
  ASSERT_TRUE(sifrele(host, far_away, far_away + ".zvx", "k"));
  const FileHandle out = real_file_system().open_for_reading(far_away + ".zvx");
  ASSERT_GE(out, 0);
  std::string back(data.size() + 1, '\0');
  EXPECT_EQ(real_file_system().read(out, std::as_writable_bytes(std::span(back))),
            static_cast<long>(data.size()));
  real_file_system().close(out);
  back.resize(data.size());
  EXPECT_EQ(back, data);  // encoded in place, then back to the output
  // The folder's own removal takes the \\?\ form too.
  std::error_code ignored;
  fs::remove_all(fs::path(L"\\\\?\\" + wide(dir.path().string())), ignored);
}

// Wine's own name of a file, where the test runs under wine.
std::optional<std::string> unix_name_of(const std::string& path) {
  using UnixName = char*(CDECL*)(LPCWSTR);
  const auto unix_name = reinterpret_cast<UnixName>(reinterpret_cast<void*>(
      ::GetProcAddress(::GetModuleHandleW(L"kernel32.dll"), "wine_get_unix_file_name")));
  if (!unix_name) return std::nullopt;
  char* const at = unix_name(wide(path).c_str());
  if (!at) return std::nullopt;
  std::string name = at;
  ::HeapFree(::GetProcessHeap(), 0, at);
  return name;
}

// Runs a POSIX shell command through wine's start /unix, which does not
// wait for it: `sign`, a file the command makes last, is the sign that it
// is done.
bool run_posix(const std::string& command, const std::string& sign) {
  const std::optional<std::string> unix_sign = unix_name_of(sign);
  if (!unix_sign) return false;
  std::wstring line =
      L"start.exe /unix /bin/sh -c \"" + wide(command) + L" && touch '" + wide(*unix_sign) + L"'\"";
  STARTUPINFOW startup{};
  startup.cb = sizeof startup;
  PROCESS_INFORMATION process{};
  if (!::CreateProcessW(nullptr, line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &process)) {
    return false;
  }
  ::WaitForSingleObject(process.hProcess, INFINITE);
  ::CloseHandle(process.hProcess);
  ::CloseHandle(process.hThread);
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::minutes(1);
  while (::GetFileAttributesW(wide(sign).c_str()) == INVALID_FILE_ATTRIBUTES) {
    if (std::chrono::steady_clock::now() > give_up) return false;
    ::Sleep(10);
  }
  return ::DeleteFileW(wide(sign).c_str());
}

// A symbolic link at `link`: under wine, which makes none of its own
// (CreateSymbolicLinkW says it did and makes nothing), a POSIX one.
bool make_link(const std::string& link, const std::string& target) {
  const std::optional<std::string> unix_link = unix_name_of(link);
  if (!unix_link) {
    return ::CreateSymbolicLinkW(wide(link).c_str(), wide(target).c_str(),
                                 SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE);
  }
  return run_posix("ln -s '" + target + "' '" + *unix_link + "'", link + ".made");
}

// Removes a link as itself: wine's DeleteFileW removes what a POSIX link
// points to, and leaves one that leads nowhere.
bool remove_link(const std::string& link) {
  const std::optional<std::string> unix_link = unix_name_of(link);
  if (!unix_link) {
    const DWORD attributes = ::GetFileAttributesW(wide(link).c_str());
    return attributes & FILE_ATTRIBUTE_DIRECTORY ? ::RemoveDirectoryW(wide(link).c_str())
                                                 : ::DeleteFileW(wide(link).c_str());
  }
  return run_posix("rm '" + *unix_link + "'", link + ".removed");
}

// A new file is never made through a link at its name, one that leads
// nowhere or to a file: the name is taken (EEXIST), nothing is made where
// the link points, and what it points to is left as it was. So by path,
// and from a held folder, where the walk makes its files.
TEST(WindowsFiles, ANewFileIsNeverMadeThroughALink) {
  testing::TempDir dir;
  write_file(dir / "victim", "victim");
  const HANDLE folder =
      ::CreateFileW(wide(dir.path().string()).c_str(), FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                    FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  ASSERT_NE(folder, INVALID_HANDLE_VALUE);
  const std::unique_ptr<FileSystem> held = file_system_in_folder(folder, dir.path().string());
  int made = 0;
  for (FileSystem* files : {&real_file_system(), held.get()}) {
    for (const char* target : {"absent", "victim"}) {
      SCOPED_TRACE(std::string(files == held.get() ? "held folder, " : "by path, ") + target);
      const std::string link = dir / ("link" + std::to_string(made++));
      ASSERT_TRUE(make_link(link, target));
      const FileHandle file = files->create_new(link, nullptr);
      if (file >= 0) files->close(file);
      EXPECT_EQ(file, -EEXIST);
      EXPECT_FALSE(fs::exists(dir.path() / "absent"));
      EXPECT_EQ(read_file(dir / "victim"), "victim");
      EXPECT_TRUE(remove_link(link));
    }
  }
  ::CloseHandle(folder);
}

// Bytes that are no UTF-8 name no file: the name is refused as invalid
// (code 3), never taken for the name that U+FFFD in their place would
// give. A lone surrogate, which narrow() gives for a name Windows allows,
// still makes the round trip (above).
TEST(WindowsFiles, NamesThatAreNoUtf8AreRefusedAsInvalid) {
  testing::TempDir dir;
  write_file(dir / "plain", "abc");
  write_file(dir / "a\xef\xbf\xbd", "a file named with U+FFFD");
  const char* const not_utf8[] = {
      "\xc0\x80",                  // NUL in two bytes
      "\xe0\x80\xaf",              // '/' in three
      "\xf0\x80\x80\xaf",          // '/' in four
      "\xf4\x90\x80\x80",          // past U+10FFFF
      "\xf5\x80\x80\x80",          // no such lead byte
      "\xed\xa0\xbd\xed\xb8\x80",  // a surrogate pair as two sequences
      "\xff",
  };
  for (const char* bytes : not_utf8) {
    const std::string name = std::string(1, 'a').append(bytes);
    SCOPED_TRACE(::testing::PrintToString(name));
    EXPECT_FALSE(exact_wide(name));
    EXPECT_EQ(wide(name).substr(0, 2), L"a\xfffd");              // as it is shown
    const std::string path = dir.path().string() + "\\" + name;  // its bytes as they are
    EXPECT_EQ(code_of(path, dir / "out"), 3);
    EXPECT_EQ(code_of(dir / "plain", path), 3);
  }
  EXPECT_EQ(read_file(dir / "a\xef\xbf\xbd"), "a file named with U+FFFD");
  EXPECT_FALSE(fs::exists(dir.path() / "out"));
  // The shortest forms of the same characters are names.
  for (const char* bytes : {"\xc2\x80", "\xe0\xa0\x80", "\xf0\x90\x80\x80", "\xf4\x8f\xbf\xbf",
                            "\xed\x9f\xbf", "\xee\x80\x80"}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(bytes)));
    EXPECT_TRUE(exact_wide(bytes));
  }
}

// The limit of a name is 255 UTF-16 units, whatever its UTF-8 bytes: a
// 200-character Turkish name (400 bytes) fits with the suffix and the
// temporary ending, and one cut to fit is cut by units.
TEST(WindowsFiles, TheNameLimitIsCountedInUtf16Units) {
  std::string turkish;
  for (int i = 0; i < 200; ++i) turkish += "\xc5\x9f";  // ş
  EXPECT_TRUE(name_fits(turkish + ".zvx"));
  EXPECT_EQ(temporary_path(turkish + ".zvx"), turkish + ".zvxzelvo");
  std::string longest;
  for (int i = 0; i < 255; ++i) longest += "\xc5\x9f";
  EXPECT_TRUE(name_fits(longest));
  EXPECT_FALSE(name_fits(longest + "x"));
  const std::string cut = temporary_path(longest);
  EXPECT_TRUE(name_fits(cut));
  EXPECT_EQ(wide(cut).size(), 255u) << cut;
  // A character past U+FFFF takes two units.
  std::string faces;
  for (int i = 0; i < 127; ++i) faces += "\xf0\x9f\x98\x80";
  EXPECT_TRUE(name_fits(faces + "x"));
  EXPECT_FALSE(name_fits(faces + "xy"));
}

// Where the working folder is deep, a short relative path passes the old
// limit of 260 characters all the same: the length that counts is the
// absolute path's.
TEST(WindowsFiles, AShortRelativePathUnderADeepWorkingFolderTakesTheLongForm) {
  testing::TempDir dir;
  std::wstring deep = wide(dir.path().string());
  for (int i = 0; i < 5; ++i) {
    deep += L"\\" + std::wstring(50, static_cast<wchar_t>(L'a' + i));
    ASSERT_TRUE(::CreateDirectoryW((L"\\\\?\\" + deep).c_str(), nullptr));
  }
  ASSERT_GT(deep.size(), 260u);
  std::wstring before(MAX_PATH, L'\0');
  before.resize(::GetCurrentDirectoryW(MAX_PATH, before.data()));
  if (!::SetCurrentDirectoryW((L"\\\\?\\" + deep).c_str())) {
    GTEST_SKIP() << "no working folder past 260 characters here: " << ::GetLastError();
  }
  EXPECT_EQ(system_path("f"), L"\\\\?\\" + deep + L"\\f");
  EXPECT_EQ(system_path("sub\\..\\f"), L"\\\\?\\" + deep + L"\\f");
  const HANDLE made =
      ::CreateFileW(system_path("f").c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, 0, nullptr);
  ASSERT_NE(made, INVALID_HANDLE_VALUE);
  ::WriteFile(made, "abc", 3, nullptr, nullptr);
  ::CloseHandle(made);
  TraceHost host(nullptr, Answer::yes);
  EXPECT_TRUE(sifrele(host, "f", "f.zvx", "k"));
  const std::optional<FileStatus> out = real_file_system().status("f.zvx", false);
  ASSERT_TRUE(out);
  EXPECT_EQ(out->size, 3);
  ::SetCurrentDirectoryW(before.c_str());
  std::error_code ignored;
  fs::remove_all(fs::path(L"\\\\?\\" + wide(dir.path().string())), ignored);
}

// A resolved path is given in the form the user knows, without the long
// form's prefix that the system's final name has: short or long, it is
// added again where the path needs it.
TEST(WindowsFiles, AResolvedPathCarriesNoLongFormPrefix) {
  testing::TempDir dir;
  write_file(dir / "f", "abc");
  std::string resolved = real_file_system().resolve(dir / "f");
  EXPECT_FALSE(resolved.starts_with("\\\\?\\")) << resolved;
  EXPECT_EQ(::CompareStringOrdinal(wide(resolved).c_str(), -1, wide(dir / "f").c_str(), -1, TRUE),
            CSTR_EQUAL)
      << resolved;
  std::string deep = dir.path().string();
  for (int i = 0; i < 5; ++i) {
    deep += "\\" + std::string(60, static_cast<char>('a' + i));
    ASSERT_TRUE(::CreateDirectoryW(system_path(deep).c_str(), nullptr));
  }
  const FileHandle made = real_file_system().create_new(deep + "\\f", nullptr);
  ASSERT_GE(made, 0);
  real_file_system().close(made);
  resolved = real_file_system().resolve(deep + "\\f");
  if (resolved.empty()) {
    // Wine gives no final name past 260 characters (ERROR_MORE_DATA).
    std::cout << "no final name of a long path here: that half is not tried\n";
  } else {
    EXPECT_FALSE(resolved.starts_with("\\\\?\\")) << resolved;
    EXPECT_EQ(resolved.size(), deep.size() + 2) << resolved;
    EXPECT_TRUE(real_file_system().status(resolved, false));
  }
  std::error_code ignored;
  fs::remove_all(fs::path(L"\\\\?\\" + wide(dir.path().string())), ignored);
}

// NUL, CON and the other devices open as files do, and are none: an
// output there is refused before anything is read.
TEST(WindowsFiles, ADeviceIsNoRegularFile) {
  testing::TempDir dir;
  write_file(dir / "src", "abc");
  for (const char* device : {"NUL", "nul", "C:\\NUL", "NUL "}) {
    SCOPED_TRACE(device);
    const std::optional<FileStatus> status = real_file_system().status(device, true);
    ASSERT_TRUE(status);
    EXPECT_EQ(status->kind, FileKind::other);
    try {
      TraceHost host(nullptr, Answer::yes);
      sifrele(host, dir / "src", device, "k");
      ADD_FAILURE() << "taken";
    } catch (const IoError& error) {
      EXPECT_EQ(error.step(), IoStep::not_regular) << error.what();
    }
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1);
}

// A name that Windows opens without its trailing spaces and dots is named
// so, for the output's name to be what was opened; a folder's name, and
// the \\?\ form, which takes names as they are, stay as written.
TEST(WindowsFiles, ANameIsTakenAsWindowsOpensIt) {
  struct Case {
    const char* given;
    const char* opened;
  };
  for (const Case& c :
       {Case{"c ", "c"}, Case{"c.", "c"}, Case{"c. .", "c"}, Case{"d\\c  ", "d\\c"},
        Case{"d/c.", "d/c"}, Case{"c", "c"}, Case{"c.txt", "c.txt"}, Case{"..", ".."},
        Case{"d\\.", "d\\."}, Case{"d\\..", "d\\.."}, Case{"d\\", "d\\"}, Case{"...", "..."},
        Case{"\\\\?\\C:\\c ", "\\\\?\\C:\\c "}}) {
    SCOPED_TRACE(c.given);
    EXPECT_EQ(name_as_opened(c.given), c.opened);
  }
}

// Only symbolic links and mount points (junctions) are links; a cloud
// file, a deduplicated one, an app's execution alias is the file or the
// folder it looks like. Wine gives no tag for a POSIX link: a link.
TEST(WindowsFiles, OnlySymbolicLinksAndMountPointsAreLinks) {
  constexpr DWORD kCloudFile = 0x9000001a;       // IO_REPARSE_TAG_CLOUD_6
  constexpr DWORD kDeduplicated = 0x80000013;    // IO_REPARSE_TAG_DEDUP
  constexpr DWORD kExecutionAlias = 0x8000001b;  // IO_REPARSE_TAG_APPEXECLINK
  constexpr DWORD kReparse = FILE_ATTRIBUTE_REPARSE_POINT;
  struct Case {
    DWORD attributes;
    DWORD tag;
    bool link;
  };
  for (const Case& c : {Case{kReparse, IO_REPARSE_TAG_SYMLINK, true},
                        Case{kReparse, IO_REPARSE_TAG_MOUNT_POINT, true}, Case{kReparse, 0, true},
                        Case{kReparse, kCloudFile, false}, Case{kReparse, kDeduplicated, false},
                        Case{kReparse, kExecutionAlias, false},
                        Case{FILE_ATTRIBUTE_NORMAL, IO_REPARSE_TAG_SYMLINK, false},
                        Case{FILE_ATTRIBUTE_ARCHIVE, 0, false}}) {
    SCOPED_TRACE(::testing::Message() << std::hex << c.attributes << " " << c.tag);
    EXPECT_EQ(is_link(c.attributes, c.tag), c.link);
    EXPECT_EQ(is_plain_folder(c.attributes | FILE_ATTRIBUTE_DIRECTORY, c.tag), !c.link);
    EXPECT_FALSE(is_plain_folder(c.attributes, c.tag));
  }
}

// A file's identity is its volume and all of its id where the system
// gives FILE_ID_INFO (ReFS ids differ past their first 64 bits), and the
// 64-bit index where it does not.
TEST(WindowsFiles, AFilesIdentityIsItsWholeIdWhereTheSystemGivesOne) {
  BY_HANDLE_FILE_INFORMATION info{};
  info.dwVolumeSerialNumber = 7;
  info.nFileIndexHigh = 1;
  info.nFileIndexLow = 2;
  FILE_ID_INFO first{};
  first.VolumeSerialNumber = 0x1234567890;
  for (int i = 0; i < 16; ++i) first.FileId.Identifier[i] = static_cast<BYTE>(i + 1);
  FILE_ID_INFO second = first;
  second.FileId.Identifier[15] ^= 0x80;
  FileStatus a, b, older;
  take_identity(a, &first, info);
  take_identity(b, &second, info);
  take_identity(older, static_cast<const FILE_ID_INFO*>(nullptr), info);
  EXPECT_EQ(a.device, 0x1234567890u);
  EXPECT_EQ(a.inode, b.inode);
  EXPECT_NE(a.inode_high, b.inode_high);
  EXPECT_EQ(older.device, 7u);
  EXPECT_EQ(older.inode, 0x100000002u);
  EXPECT_EQ(older.inode_high, 0u);
  // The real file system's two calls agree on a file, and tell two apart.
  testing::TempDir dir;
  write_file(dir / "one", "1");
  write_file(dir / "two", "2");
  const FileHandle one = real_file_system().open_for_reading(dir / "one");
  ASSERT_GE(one, 0);
  FileStatus by_handle;
  ASSERT_EQ(real_file_system().status(one, by_handle), 0);
  real_file_system().close(one);
  const std::optional<FileStatus> by_name = real_file_system().status(dir / "one", false);
  const std::optional<FileStatus> other = real_file_system().status(dir / "two", false);
  ASSERT_TRUE(by_name && other);
  EXPECT_TRUE(by_handle.device == by_name->device && by_handle.inode == by_name->inode &&
              by_handle.inode_high == by_name->inode_high);
  EXPECT_FALSE(other->inode == by_name->inode && other->inode_high == by_name->inode_high);
}

TEST(WindowsFiles, WindowsCodesGiveTheTableMessagesOrTheirOwnWords) {
  testing::TempDir dir;
  write_file(dir / "in", "abc");
  EXPECT_EQ(code_of(dir / "absent", dir / "out"), 2);
  EXPECT_EQ(code_of(dir / "no\\such\\in", dir / "out"), 3);
  EXPECT_EQ(code_of(dir / "in", dir / "no\\such\\out"), 3);
  struct Case {
    DWORD windows;
    int code;
    const char* message_start;
  };
  for (const Case& c :
       {Case{ERROR_FILE_NOT_FOUND, 2, "File not found"},
        Case{ERROR_ACCESS_DENIED, 5, "File access denied"},
        Case{ERROR_TOO_MANY_OPEN_FILES, 4, "Too many open files"},
        Case{ERROR_DISK_FULL, 101, "Disk full"}, Case{ERROR_HANDLE_DISK_FULL, 101, "Disk full"},
        Case{ERROR_INVALID_NAME, 3, "Invalid filename"},
        Case{ERROR_WRITE_PROTECT, 5, "File access denied"},
        Case{ERROR_IO_DEVICE, 1117, "I/O error 1117: "}, Case{ERROR_CRC, 23, "I/O error 23: "},
        Case{ERROR_FILE_EXISTS, 80, "I/O error 80: "},
        // Numbers that the table gives a meaning of its own.
        Case{ERROR_TOO_MANY_SEMAPHORES, 31, "I/O error 31: "},
        Case{ERROR_EXCL_SEM_ALREADY_OWNED, 31, "I/O error 31: "},
        Case{ERROR_SEM_USER_LIMIT, 31, "I/O error 31: "}}) {
    SCOPED_TRACE(c.windows);
    const IoError error = IoError::from_system_error(-system_error(c.windows));
    EXPECT_EQ(error.code(), c.code);
    EXPECT_TRUE(std::string(error.what()).starts_with(c.message_start)) << error.what();
  }
  // A file held without sharing is in use by another program, whose
  // words come from the table.
  for (const DWORD held : {DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_LOCK_VIOLATION}}) {
    try {
      fail(real_file_system(), system_error(held), "f", IoStep::open_source);
    } catch (const IoError& error) {
      EXPECT_EQ(error.code(), kFileInUse);
      EXPECT_EQ(error.step(), IoStep::held_by_other);
    }
  }
  // The system's words end without a full stop of their own, so that a
  // message adds none to a second.
  for (const DWORD windows : {DWORD{ERROR_IO_DEVICE}, DWORD{ERROR_CRC}, DWORD{ERROR_ACCESS_DENIED},
                              DWORD{ERROR_SHARING_VIOLATION}, DWORD{ERROR_WRITE_PROTECT},
                              DWORD{ERROR_DISK_FULL}, DWORD{ERROR_NOT_READY}}) {
    const std::string words = system_error_words(system_error(windows));
    SCOPED_TRACE(words);
    EXPECT_FALSE(words.empty());
    EXPECT_FALSE(words.ends_with('.') || words.ends_with(' ') || words.ends_with('\n'));
    EXPECT_EQ(words.find("\r"), std::string::npos);
    const std::string message = IoError::from_system_error(system_error(windows)).what();
    EXPECT_FALSE(message.ends_with(".."));
  }
  // Whatever the Windows code, a code of the table (or 32, in use) comes
  // only from the codes that mean it.
  struct Meaning {
    DWORD windows;
    int code;
  };
  const Meaning meanings[] = {
      {2, 2},       // ERROR_FILE_NOT_FOUND
      {3, 2},       // ERROR_PATH_NOT_FOUND: 3 once the pass finds the folder missing
      {123, 3},     // ERROR_INVALID_NAME
      {161, 3},     // ERROR_BAD_PATHNAME
      {206, 3},     // ERROR_FILENAME_EXCED_RANGE
      {267, 3},     // ERROR_DIRECTORY
      {4, 4},       // ERROR_TOO_MANY_OPEN_FILES
      {5, 5},       // ERROR_ACCESS_DENIED
      {19, 5},      // ERROR_WRITE_PROTECT
      {32, 32},     // ERROR_SHARING_VIOLATION
      {33, 32},     // ERROR_LOCK_VIOLATION
      {39, 101},    // ERROR_HANDLE_DISK_FULL
      {112, 101},   // ERROR_DISK_FULL
      {1816, 101},  // ERROR_NOT_ENOUGH_QUOTA
  };
  const int table_codes[] = {2, 3, 4, 5, 32, 100, 101, 106};
  for (DWORD windows = 1; windows < 16000; ++windows) {
    const int code = io_error_code(-system_error(windows));
    if (std::find(std::begin(table_codes), std::end(table_codes), code) == std::end(table_codes)) {
      continue;
    }
    const auto meaning = std::find_if(std::begin(meanings), std::end(meanings),
                                      [&](const Meaning& m) { return m.windows == windows; });
    EXPECT_TRUE(meaning != std::end(meanings) && meaning->code == code)
        << "Windows code " << windows << " gives " << code;
  }
}

}  // namespace
}  // namespace zelvo
