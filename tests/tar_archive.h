// A tar archive of the given files, as tar writes one: a 512-byte header
// each (its fields in octal, its checksum), the contents padded to 512
// bytes, and two empty blocks at the end.
#pragma once

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

namespace zelvo::testing {

inline std::string tar_archive(const std::vector<std::pair<std::string, std::string>>& files) {
  std::string out;
  for (const auto& [name, contents] : files) {
    std::string header(512, '\0');
    const auto put = [&](std::size_t at, const std::string& field) {
      header.replace(at, field.size(), field);
    };
    char size[13];
    std::snprintf(size, sizeof size, "%011zo", contents.size());
    put(0, name);
    put(100, "0000644");
    put(108, "0001750");
    put(116, "0001750");
    put(124, size);
    put(136, "14567123456");
    put(156, "0");
    put(257, std::string("ustar\0"
                         "00",
                         8));
    put(265, "someone");
    put(297, "users");
    put(148, std::string(8, ' '));
    unsigned sum = 0;
    for (const char c : header) sum += static_cast<unsigned char>(c);
    char checksum[8];
    std::snprintf(checksum, sizeof checksum, "%06o", sum);
    put(148, std::string(checksum, 7));
    std::string padded = contents;
    padded.resize((contents.size() + 511) / 512 * 512, '\0');
    out += header + padded;
  }
  return out + std::string(1024, '\0');
}

}  // namespace zelvo::testing
