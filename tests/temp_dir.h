// A fresh folder per test, removed afterwards, with small file helpers.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>

namespace zelvo::testing {

// Whether every user may pass through each folder on the way to `folder`.
inline bool reachable_by_everyone(const std::filesystem::path& folder) {
  std::error_code error;
  std::filesystem::path at = std::filesystem::canonical(folder, error);
  if (error) return false;
  for (;; at = at.parent_path()) {
    const auto perms = std::filesystem::status(at, error).permissions();
    if (error || (perms & std::filesystem::perms::others_exec) == std::filesystem::perms::none) {
      return false;
    }
    if (at == at.parent_path()) return true;
  }
}

// Where a folder for another user goes: TMPDIR when that user can reach
// it, else the first shared temporary folder that it can.
inline std::filesystem::path shared_temp_base() {
  const std::filesystem::path own = std::filesystem::temp_directory_path();
  for (const std::filesystem::path& base :
       {own, std::filesystem::path("/tmp"), std::filesystem::path("/var/tmp"),
        std::filesystem::path("/dev/shm")}) {
    if (reachable_by_everyone(base)) return base;
  }
  return own;
}

class TempDir {
 public:
  enum class Reach { owner, everyone };

  // Reach::everyone makes a folder that another user can enter (0755, in a
  // place it can reach), for the checks that run as that user; the suite's
  // own TMPDIR, umask and checkout may all be private.
  explicit TempDir(Reach reach = Reach::owner) {
    std::random_device seed;
    const std::filesystem::path base =
        reach == Reach::everyone ? shared_temp_base() : std::filesystem::temp_directory_path();
    path_ = base / ("zelvo-test-" + std::to_string(seed()));
    std::filesystem::create_directories(path_);
    if (reach == Reach::everyone) std::filesystem::permissions(path_, std::filesystem::perms{0755});
  }
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;
  ~TempDir() {
    std::error_code ignored;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                                 std::filesystem::perm_options::add, ignored);
    std::filesystem::remove_all(path_, ignored);
  }
  std::string operator/(const std::string& name) const { return (path_ / name).string(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

// A copy of a built program that another user may run, whatever the
// checkout's folder allows.
inline std::string reachable_copy(const TempDir& dir, const std::string& program) {
  const std::string copy = dir / std::filesystem::path(program).filename().string();
  std::filesystem::copy_file(program, copy, std::filesystem::copy_options::overwrite_existing);
  std::filesystem::permissions(copy, std::filesystem::perms{0755});
  return copy;
}

inline std::string random_bytes(std::size_t size, unsigned seed = 1) {
  std::mt19937 engine(seed);
  std::string bytes(size, '\0');
  for (auto& byte : bytes) byte = static_cast<char>(engine());
  return bytes;
}

inline void write_file(const std::string& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary | std::ios::trunc) << bytes;
}

inline std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The plain definition of the encoded format.
inline std::string xor_reference(const std::string& data, const std::string& key) {
  std::string out = data;
  for (std::size_t i = 0; i < out.size(); ++i)
    out[i] = static_cast<char>(out[i] ^ key[i % key.size()]);
  return out;
}

}  // namespace zelvo::testing
