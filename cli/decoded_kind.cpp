/*
 * Takes a bounded sample of the input and has password_check::judge weigh it. For a password test
 * the judge decides, and the magic database only refines the name of a right answer. For naming
 * bytes as they are the order is reversed: the database is asked first and the judge is the
 * fallback.
 */
#include "cli/decoded_kind.h"

#include "cli/decoded_sample_read.h"

namespace zelvo::cli {
namespace {

// Enough for every common kind's signature and the text checks.
constexpr std::size_t kNamedFrom = 8192;

}  // namespace

password_check::Verdict DecodedKind::test(FileHandle fd, std::string_view key,
                                          const std::string& name, FileSystem* fs,
                                          std::optional<std::int64_t> size,
                                          const std::atomic<bool>* interrupted) const {
  const DecodedSampleRead read(fd, key, name, fs, size, interrupted);
  password_check::Verdict verdict = password_check::judge(read.sample());
  if (verdict.answer == password_check::Answer::right) {
    const auto head = read.sample().head;
    std::string magic = named(head.first(std::min(head.size(), kNamedFrom)));
    // The judge's own kind stays when the database has no name or only "data".
    if (!magic.empty() && magic != kUnknownKind) verdict.kind = std::move(magic);
  }
  return verdict;
}

std::string DecodedKind::of(FileHandle fd, const std::string& name) const {
  // The empty key leaves the bytes undecoded; with no file system given they are read as a stream,
  // up to 8192 bytes and without a tail.
  const DecodedSampleRead read(fd, {}, name, nullptr, std::nullopt, nullptr, kNamedFrom, 0);
  std::string magic = named(read.sample().head);
  if (!magic.empty()) return magic;
  // No magic database: the checks' own words, for the kinds they know.
  const password_check::Verdict verdict = password_check::judge(read.sample());
  return verdict.answer == password_check::Answer::right ? verdict.kind : std::string(kUnknownKind);
}

}  // namespace zelvo::cli
