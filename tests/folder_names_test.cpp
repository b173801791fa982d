// The seams a window finds files through: a folder's names, and a path
// made absolute against the working folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/system/absolute_path.h"
#include "engine/system/file_system.h"
#include "engine/system/folder_names.h"
#include "paths/path_text.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

TEST(FolderNames, EveryNameButTheDotsAndNothingForAFolderThatCannotBeRead) {
  testing::TempDir dir;
  std::vector<std::string> made = {"a.txt", "b",
                                   "\xc5\x9f"
                                   "ifre.bin"};  // "şifre.bin"
#ifndef _WIN32
  made.push_back("x\xe7.bin");  // bytes that are not UTF-8 stay as they are
#endif
  std::filesystem::create_directory(dir.path() / "b");
  FileSystem& files = real_file_system();
  for (const std::string& name : made) {
    if (name == "b") continue;
    const std::string path = dir.path().string() + kSeparator + name;
    const FileHandle file = files.create_new(path, nullptr);
    ASSERT_GE(file, 0) << name;
    files.close(file);
  }
  std::optional<std::vector<std::string>> names = folder_names(dir.path().string());
  ASSERT_TRUE(names);
  std::ranges::sort(*names);
  std::ranges::sort(made);
  EXPECT_EQ(*names, made);
  // With the separator at its end too.
  EXPECT_EQ(
      folder_names(dir.path().string() + kSeparator).value_or(std::vector<std::string>{}).size(),
      made.size());
  EXPECT_EQ(folder_names(dir.path().string() + kSeparator + "missing"), std::nullopt);
  EXPECT_EQ(folder_names(dir.path().string() + kSeparator + "a.txt"), std::nullopt);
}

TEST(AbsolutePath, ARelativePathIsTakenFromTheWorkingFolder) {
  testing::TempDir dir;
  const auto here = std::filesystem::current_path();
  std::filesystem::current_path(dir.path());
  const std::string made = absolute_path("report.pdf");
  const std::string working = std::filesystem::current_path().string();
  std::filesystem::current_path(here);
  EXPECT_EQ(made, working + kSeparator + "report.pdf");
  EXPECT_EQ(absolute_path(made), made);
}

}  // namespace
}  // namespace zelvo
