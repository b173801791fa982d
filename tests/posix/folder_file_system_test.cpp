// The file system seen from a held folder: what the walk's passes reach
// when the folder or a file in it is swapped for a link midway.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <sstream>
#include <string>

#include "bench/trace_host.h"
#include "engine/encoding_pass.h"
#include "engine/io_error.h"
#include "engine/system/file_system.h"
#include "engine/system/posix/held_folder.h"
#include "tests/temp_dir.h"

namespace zelvo {
namespace {

using testing::read_file;
using testing::write_file;
using testing::xor_reference;
namespace fs = std::filesystem;

TEST(FolderFileSystem, NamesInAHeldFolderNeverLeadThroughALink) {
  testing::TempDir dir;
  fs::create_directories(dir / "tree/sub");
  fs::create_directories(dir / "victim");
  for (const char* name : {"/a", "/b"}) {
    write_file(dir / "tree/sub" + name, "mine");
    write_file(dir / "victim" + name, "victim's");
  }
  const std::unique_ptr<FileSystem> held = file_system_in_folder(
      ::open((dir / "tree/sub").c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC), dir / "tree/sub");
  // The folder is renamed away and its name given to a link, and a file in
  // it becomes a link too.
  fs::rename(dir / "tree/sub", dir / "tree/sub.real");
  fs::create_directory_symlink(dir / "victim", dir / "tree/sub");
  fs::remove(dir / "tree/sub.real/b");
  fs::create_symlink(dir / "victim/b", dir / "tree/sub.real/b");

  std::ostringstream trace;
  TraceHost host(&trace, Answer::yes);
  PassEnvironment environment;
  environment.file_system = held.get();
  const std::string a = dir / "tree/sub/a";
  const std::string b = dir / "tree/sub/b";
  EXPECT_TRUE(sifrele(host, a, a, "k", environment));  // in place: temporary file and rename
  EXPECT_TRUE(sifrele(host, a, a + ".zvx", "k", environment));
  EXPECT_EQ(read_file(dir / "tree/sub.real/a"), xor_reference("mine", "k"));
  EXPECT_EQ(read_file(dir / "tree/sub.real/a.zvx"), "mine");
  EXPECT_EQ(held->open_for_reading(b), -ELOOP);
  EXPECT_THROW(sifrele(host, b, b, "k", environment), IoError);
  for (const char* name : {"/a", "/b"}) EXPECT_EQ(read_file(dir / "victim" + name), "victim's");
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "victim"), fs::directory_iterator()), 2);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir / "tree/sub.real"), fs::directory_iterator()),
            3);
}

}  // namespace
}  // namespace zelvo
