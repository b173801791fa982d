// What a replacement asks of Windows, with every call stood in for: what
// wine cannot show (ReplaceFileW keeping a file's ACL, creation time and
// streams, the read-only attribute lifted and given back, a scanner's
// brief open waited out) is still checked call by call.
#include "engine/system/windows/file_replacement.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace zelvo {
namespace {

// A folder of names and attributes, with a queue of errors for each call.
struct FakeWindows {
  std::map<std::wstring, DWORD> files;               // name -> attributes
  std::map<std::string, std::vector<DWORD>> errors;  // call -> errors, first first
  std::vector<std::string> log;
  std::vector<DWORD> waits;
  std::map<std::wstring, std::wstring> resolved;  // a name -> what its links lead to

  DWORD next_error(const std::string& call) {
    auto& queue = errors[call];
    if (queue.empty()) return 0;
    const DWORD error = queue.front();
    queue.erase(queue.begin());
    return error;
  }

  // A read-only file refuses to be replaced or removed, as on Windows.
  DWORD take(const std::string& call, const std::wstring& target, bool must_exist) {
    log.push_back(call);
    if (const DWORD error = next_error(call)) return error;
    const auto found = files.find(target);
    if (found == files.end()) return must_exist ? DWORD{ERROR_FILE_NOT_FOUND} : DWORD{0};
    return (found->second & FILE_ATTRIBUTE_READONLY) ? DWORD{ERROR_ACCESS_DENIED} : DWORD{0};
  }

  ReplacementCalls calls() {
    ReplacementCalls c;
    c.replace = [this](const std::wstring& replaced, const std::wstring& replacement) {
      DWORD error = take("replace", replaced, true);
      // It opens the new file for writing too.
      if (error == 0 && (files[replacement] & FILE_ATTRIBUTE_READONLY)) {
        error = ERROR_ACCESS_DENIED;
      }
      if (error == 0) {
        files[replaced] = files[replacement];
        files.erase(replacement);
      }
      return error;
    };
    c.move = [this](const std::wstring& from, const std::wstring& to, DWORD flags) {
      const bool replacing = flags & MOVEFILE_REPLACE_EXISTING;
      DWORD error = take(replacing ? "move" : "move_new", to, false);
      if (error == 0 && !replacing && files.count(to)) error = ERROR_ALREADY_EXISTS;
      if (error == 0 && !(flags & MOVEFILE_WRITE_THROUGH)) error = ERROR_INVALID_FLAGS;
      if (error == 0) {
        files[to] = files[from];
        files.erase(from);
      }
      return error;
    };
    c.attributes = [this](const std::wstring& path) {
      const auto found = files.find(path);
      return found == files.end() ? INVALID_FILE_ATTRIBUTES : found->second;
    };
    c.set_attributes = [this](const std::wstring& path, DWORD attributes) {
      log.push_back("set_attributes " + std::to_string(attributes));
      if (const DWORD error = next_error("set_attributes")) return error;
      files[path] = attributes;
      return DWORD{0};
    };
    c.final_path = [this](const std::wstring& path) {
      const auto found = resolved.find(path);
      return found == resolved.end() ? L"\\\\?\\" + path : found->second;
    };
    c.absolute = [](const std::wstring& path) { return path; };
    c.flush_folder = [this](const std::wstring&) {
      log.push_back("flush_folder");
      return next_error("flush_folder");
    };
    c.remove = [this](const std::wstring& path) {
      const DWORD error = take("remove", path, true);
      if (error == 0) files.erase(path);
      return error;
    };
    c.wait = [this](DWORD milliseconds) { waits.push_back(milliseconds); };
    return c;
  }
};

const std::wstring kNew = L"C:\\f.txtzelvo";
const std::wstring kOld = L"C:\\f.txt";

// The file's own place, through ReplaceFileW, wherever the file system
// has it: a plain rename only where it has not, or where there is no file
// to keep anything of.
TEST(WindowsReplacement, AFileIsReplacedKeepingWhatWindowsKeepsOfIt) {
  struct Case {
    const char* what;
    DWORD replace_error;  // what ReplaceFileW says first
    bool old_there;
    std::vector<std::string> calls;
  };
  for (const Case& c : {
           Case{"kept", 0, true, {"replace"}},
           Case{"no ReplaceFileW on this file system",
                ERROR_INVALID_PARAMETER,
                true,
                {"replace", "move"}},
           Case{"not supported", ERROR_NOT_SUPPORTED, true, {"replace", "move"}},
           Case{"no such call", ERROR_INVALID_FUNCTION, true, {"replace", "move"}},
           // The replaced file went already and the new one kept its name.
           Case{"half done", ERROR_UNABLE_TO_MOVE_REPLACEMENT, true, {"replace", "move"}},
           Case{"nothing to replace", 0, false, {"replace", "move"}},
       }) {
    SCOPED_TRACE(c.what);
    FakeWindows windows;
    windows.files[kNew] = FILE_ATTRIBUTE_ARCHIVE;
    if (c.old_there) windows.files[kOld] = FILE_ATTRIBUTE_NORMAL;
    if (c.replace_error) windows.errors["replace"] = {c.replace_error};
    EXPECT_EQ(replace_file(windows.calls(), kNew, kOld), 0u);
    EXPECT_EQ(windows.log, c.calls);
    EXPECT_EQ(windows.files.count(kNew), 0u);
    EXPECT_EQ(windows.files[kOld], DWORD{FILE_ATTRIBUTE_ARCHIVE});
  }
  // A link is replaced as a name: ReplaceFileW would reach what it points to.
  FakeWindows windows;
  windows.files[kNew] = FILE_ATTRIBUTE_ARCHIVE;
  windows.files[kOld] = FILE_ATTRIBUTE_REPARSE_POINT;
  EXPECT_EQ(replace_file(windows.calls(), kNew, kOld), 0u);
  EXPECT_EQ(windows.log, std::vector<std::string>{"move"});
  // So is a name whose final path is another's, a link that shows as the
  // file it leads to (a POSIX link under wine, a link among its folders),
  // or one whose final path cannot be told.
  for (const std::wstring& final_path : {std::wstring(L"\\\\?\\C:\\victim"), std::wstring()}) {
    FakeWindows hidden;
    hidden.files = {{kNew, FILE_ATTRIBUTE_ARCHIVE}, {kOld, FILE_ATTRIBUTE_NORMAL}};
    hidden.resolved[kOld] = final_path;
    EXPECT_EQ(replace_file(hidden.calls(), kNew, kOld), 0u);
    EXPECT_EQ(hidden.log, std::vector<std::string>{"move"});
  }
  // The same name in another case is the file's own.
  FakeWindows cased;
  cased.files = {{kNew, 0}, {kOld, 0}};
  cased.resolved[kOld] = L"\\\\?\\c:\\F.TXT";
  EXPECT_EQ(replace_file(cased.calls(), kNew, kOld), 0u);
  EXPECT_EQ(cased.log, std::vector<std::string>{"replace"});
  // Any other failure is the replacement's, with both files as they were.
  FakeWindows full;
  full.files = {{kNew, FILE_ATTRIBUTE_ARCHIVE}, {kOld, FILE_ATTRIBUTE_NORMAL}};
  full.errors["replace"] = {ERROR_DISK_FULL};
  EXPECT_EQ(replace_file(full.calls(), kNew, kOld), DWORD{ERROR_DISK_FULL});
  EXPECT_EQ(full.log, std::vector<std::string>{"replace"});
  EXPECT_TRUE(full.waits.empty());
}

// A read-only file is replaced with its attribute lifted for the moment,
// and given back when the replacement fails all the same.
TEST(WindowsReplacement, AReadOnlyFileIsLiftedForTheReplacementAlone) {
  const DWORD read_only = FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_HIDDEN;
  FakeWindows windows;
  windows.files = {{kNew, read_only}, {kOld, read_only}};
  EXPECT_EQ(replace_file(windows.calls(), kNew, kOld), 0u);
  EXPECT_EQ(windows.log,
            (std::vector<std::string>{"set_attributes 2", "replace", "set_attributes 2", "replace",
                                      "set_attributes 3"}));
  EXPECT_EQ(windows.files[kOld], read_only);  // the new file's, given it again
  EXPECT_TRUE(windows.waits.empty());

  FakeWindows failing;
  failing.files = {{kNew, read_only}, {kOld, read_only}};
  failing.errors["replace"] = {0, ERROR_DISK_FULL};  // the first try meets the attribute
  EXPECT_EQ(replace_file(failing.calls(), kNew, kOld), DWORD{ERROR_DISK_FULL});
  EXPECT_EQ(failing.files[kOld], read_only);
  EXPECT_EQ(failing.files[kNew], read_only);
  EXPECT_EQ(failing.log.back(), "set_attributes 3");

  // An attribute that cannot be lifted: refused, and tried again, since
  // a program that holds the file refuses the same way.
  FakeWindows stuck;
  stuck.files = {{kNew, 0}, {kOld, read_only}};
  stuck.errors["set_attributes"] = std::vector<DWORD>(kReplacementTries, ERROR_ACCESS_DENIED);
  EXPECT_EQ(replace_file(stuck.calls(), kNew, kOld), DWORD{ERROR_ACCESS_DENIED});
  EXPECT_EQ(stuck.files[kOld], read_only);
  EXPECT_EQ(stuck.waits.size(), static_cast<std::size_t>(kReplacementTries - 1));

  // Removing one of the pass's own files, read-only already.
  FakeWindows removing;
  removing.files = {{kNew, read_only}};
  EXPECT_EQ(remove_file(removing.calls(), kNew), 0u);
  EXPECT_EQ(removing.files.count(kNew), 0u);
}

// What another program's brief open refuses is tried again, 25 ms more
// each time, ten tries in all; what it cannot refuse is not.
TEST(WindowsReplacement, ABriefOpenByAnotherProgramIsWaitedOut) {
  struct Case {
    const char* what;
    std::vector<DWORD> errors;
    DWORD result;
    std::vector<DWORD> waits;
  };
  const std::vector<DWORD> held(kReplacementTries, ERROR_SHARING_VIOLATION);
  for (const Case& c : {
           Case{"the new file, held three times",
                std::vector<DWORD>(3, ERROR_SHARING_VIOLATION),
                0,
                {25, 50, 75}},
           Case{"the replaced file, held", {ERROR_UNABLE_TO_REMOVE_REPLACED}, 0, {25}},
           Case{"a lock", {ERROR_LOCK_VIOLATION, ERROR_ACCESS_DENIED}, 0, {25, 50}},
           Case{"held throughout",
                held,
                ERROR_SHARING_VIOLATION,
                {25, 50, 75, 100, 125, 150, 175, 200, 225}},
           Case{"a full disk", {ERROR_DISK_FULL}, ERROR_DISK_FULL, {}},
       }) {
    SCOPED_TRACE(c.what);
    for (const bool replacing : {true, false}) {
      FakeWindows windows;
      windows.files = {{kNew, 0}};
      if (replacing) windows.files[kOld] = 0;
      windows.errors[replacing ? "replace" : "move_new"] = c.errors;
      const ReplacementCalls calls = windows.calls();
      const DWORD result =
          replacing ? replace_file(calls, kNew, kOld) : move_to_free_name(calls, kNew, kOld);
      EXPECT_EQ(result, c.result);
      EXPECT_EQ(windows.waits, c.waits);
      EXPECT_EQ(windows.files.count(kOld), c.result == 0 ? 1u : replacing ? 1u : 0u);
    }
  }
  // Removing the temporary file after a failure: a scanner's open does
  // not leave it behind.
  FakeWindows removing;
  removing.files = {{kNew, 0}};
  removing.errors["remove"] = {ERROR_SHARING_VIOLATION};
  EXPECT_EQ(remove_file(removing.calls(), kNew), 0u);
  EXPECT_EQ(removing.files.count(kNew), 0u);
}

// The folder is flushed after a replacement; only a file system or a
// folder that cannot be flushed so is passed over, never a failed flush.
TEST(WindowsReplacement, AReplacementsFolderIsFlushedWhereItCanBe) {
  struct Case {
    DWORD error;
    DWORD result;
  };
  for (const Case& c :
       {Case{0, 0}, Case{ERROR_ACCESS_DENIED, 0}, Case{ERROR_INVALID_FUNCTION, 0},
        Case{ERROR_NOT_SUPPORTED, 0}, Case{ERROR_INVALID_PARAMETER, 0},
        Case{ERROR_IO_DEVICE, ERROR_IO_DEVICE}, Case{ERROR_PATH_NOT_FOUND, ERROR_PATH_NOT_FOUND},
        Case{ERROR_DISK_FULL, ERROR_DISK_FULL}}) {
    SCOPED_TRACE(c.error);
    FakeWindows windows;
    windows.errors["flush_folder"] = {c.error};
    EXPECT_EQ(sync_folder(windows.calls(), L"C:\\folder"), c.result);
    EXPECT_EQ(windows.log, std::vector<std::string>{"flush_folder"});
  }
}

}  // namespace
}  // namespace zelvo
