#include "cli/password_check/verdict.h"

#include <algorithm>
#include <set>
#include <vector>

#include "cli/password_check/checks.h"
#include "cli/password_check/residue_classes.h"
#include "engine/secrets.h"

namespace zelvo::password_check {
namespace {

using State = Finding::State;

Verdict wrong_at(std::optional<std::uint64_t> offset, const DecodedSample& sample) {
  Verdict verdict{Answer::wrong, {}, std::nullopt};
  if (offset) verdict.key_position = static_cast<std::size_t>(*offset % sample.key_length);
  return verdict;
}

using Check = Finding (*)(const DecodedSample&);

// The first finding of a kind, each check run once, and the check.
std::pair<Finding, Check> first_finding(const DecodedSample& sample) {
  std::vector<Check> run;
  for (const KnownKind& kind : known_kinds()) {
    if (std::find(run.begin(), run.end(), kind.check) != run.end()) continue;
    run.push_back(kind.check);
    Finding finding = kind.check(sample);
    if (finding.state != State::absent) return {finding, kind.check};
  }
  return {Finding::absent(), nullptr};
}

// A copy of the sample's bytes, wiped when it goes.
struct WipedCopy {
  std::vector<std::byte> head, tail;
  ~WipedCopy() {
    wipe(std::span<std::byte>(head));
    wipe(std::span<std::byte>(tail));
  }
};

// A check that broke at `at` names a byte it found out of place; a wrong
// key byte may show first in a neighbour of the one at fault (a length
// whose string then ends elsewhere). The key position told is the one, of
// that byte's and its neighbours', whose key byte changed makes the file
// hold: first its start up to a little past `at` (quick, to pick out the
// candidates), then up to far past it.
std::optional<std::size_t> confirmed_position(Check check, const DecodedSample& sample,
                                              std::uint64_t at) {
  constexpr std::uint64_t kNear = 4096, kFar = 256 * 1024;
  constexpr std::uint64_t kNeighbours = 7;
  constexpr int kFarChecks = 16;
  const std::size_t length = sample.key_length;
  const auto far_end =
      static_cast<std::size_t>(std::min<std::uint64_t>(sample.head.size(), at + kFar));
  if (at >= far_end) return std::nullopt;
  const auto near_end = static_cast<std::size_t>(std::min<std::uint64_t>(far_end, at + kNear));
  WipedCopy copy{{sample.head.begin(), sample.head.begin() + static_cast<std::ptrdiff_t>(far_end)},
                 {}};
  const auto start_of = [&](std::size_t end) {
    DecodedSample start;
    start.head = std::span<const std::byte>(copy.head).first(end);
    start.key_length = length;
    if (sample.whole() && end == sample.head.size()) start.size = end;
    return start;
  };
  const DecodedSample near = start_of(near_end), far = start_of(far_end);
  int far_checks = 0;
  std::vector<std::size_t> tried;
  for (std::uint64_t step = 0; step <= 2 * kNeighbours; ++step) {
    // at, at + 1, at - 1, at + 2, ...
    const std::uint64_t distance = (step + 1) / 2;
    if (step % 2 == 0 && distance > at) continue;
    const std::uint64_t offset = step % 2 ? at + distance : at - distance;
    const std::size_t position = static_cast<std::size_t>(offset % length);
    if (std::find(tried.begin(), tried.end(), position) != tried.end()) continue;
    tried.push_back(position);
    for (unsigned delta = 1; delta < 256; ++delta) {
      for (std::size_t i = position; i < copy.head.size(); i += length) {
        copy.head[i] = sample.head[i] ^ static_cast<std::byte>(delta);
      }
      if (check(near).state != State::sound) continue;
      if (far_end == near_end || check(far).state == State::sound) return position;
      if (++far_checks == kFarChecks) return std::nullopt;
    }
    for (std::size_t i = position; i < copy.head.size(); i += length) copy.head[i] = sample.head[i];
  }
  return std::nullopt;
}

// The sample with `delta[p]` XORed into every byte of key position p.
bool holds_when_mended(Check check, const DecodedSample& sample, const std::vector<int>& delta) {
  const std::size_t length = sample.key_length;
  WipedCopy copy{{sample.head.begin(), sample.head.end()},
                 {sample.tail.begin(), sample.tail.end()}};
  const auto mend = [&](std::vector<std::byte>& bytes, std::uint64_t offset) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const int d = delta[(offset + i) % length];
      if (d > 0) bytes[i] ^= static_cast<std::byte>(d);
    }
  };
  mend(copy.head, 0);
  mend(copy.tail, sample.tail_offset);
  DecodedSample mended = sample;
  mended.head = copy.head;
  mended.tail = copy.tail;
  return check(mended).state == State::sound;
}

// A start that is a kind's signature but for the bytes of a key position
// or two (or of every position, each off by the same value: Caps Lock),
// each off by one value throughout: the sample with those positions set
// right is checked as that kind, and if its structure then holds, those
// positions were wrong. The first of them, or none.
std::optional<std::size_t> nearly_a_kind(const DecodedSample& sample) {
  const std::size_t length = sample.key_length;
  if (length > 4096) return std::nullopt;
  for (const KnownKind& kind : known_kinds()) {
    for (const Signature& signature : kind.signatures) {
      if (signature.offset + signature.bytes.size() > sample.head.size()) continue;
      std::vector<int> delta(length, -1);
      std::size_t matched = 0, positions = 0;
      std::set<int> values;
      bool consistent = true;
      for (std::size_t i = 0; i < signature.bytes.size() && consistent; ++i) {
        const std::uint64_t at = signature.offset + i;
        const int d = byte_at(sample.head, at) ^ static_cast<std::uint8_t>(signature.bytes[i]);
        int& known = delta[at % length];
        if (d == 0 && known <= 0) {
          known = 0;
          ++matched;
        } else if (known == -1 && d != 0) {
          known = d;
          ++positions;
          values.insert(d);
        } else if (known != d) {
          consistent = false;
        }
      }
      if (!consistent || positions == 0) continue;
      if (positions <= 2 && matched >= 2) {
        if (holds_when_mended(kind.check, sample, delta)) {
          for (std::size_t p = 0; p < length; ++p) {
            if (delta[p] > 0) return p;
          }
        }
      } else if (values.size() == 1 && (positions >= 3 || positions == length)) {
        std::vector<int> every(length, *values.begin());
        if (holds_when_mended(kind.check, sample, every)) return 0;
      }
    }
  }
  return std::nullopt;
}

// Caps Lock changes every letter of a password by the same bit: data of
// no kind whose positions all agree may still be a known kind with that
// bit set back.
bool a_kind_under_caps_lock(const DecodedSample& sample) {
  const std::vector<int> every(sample.key_length, 0x20);
  std::vector<Check> run;
  for (const KnownKind& kind : known_kinds()) {
    if (std::find(run.begin(), run.end(), kind.check) != run.end()) continue;
    run.push_back(kind.check);
    if (holds_when_mended(kind.check, sample, every)) return true;
  }
  return false;
}

}  // namespace

Verdict judge(const DecodedSample& sample) {
  // Nothing to decode: every password gives the same nothing.
  if (sample.whole() && sample.head.empty()) return {Answer::right, "empty", std::nullopt};
  const auto [finding, check] = first_finding(sample);
  if (finding.state == State::broken) {
    // Markup is text: a letter changed into another still reads as markup,
    // so the classes name the position better than its check can.
    const bool markup = check == check_xml;
    const ResidueClasses classes = compare_residue_classes(sample);
    if (markup && !classes.misaligned.empty()) {
      return {Answer::wrong, {}, classes.misaligned.front()};
    }
    // A JPEG's or a zip's structure still holds with many a wrong byte left
    // in it (in coded data, in fields nothing refers to): mending the wrong
    // position may make it hold too, so only an exact finding names one.
    const bool loose = check == check_jpeg || check == check_zip;
    if (finding.at && loose && finding.exact) return wrong_at(finding.at, sample);
    if (finding.at && !loose) {
      if (const auto position = confirmed_position(check, sample, *finding.at)) {
        return {Answer::wrong, {}, *position};
      }
    }
    if (!classes.misaligned.empty()) return {Answer::wrong, {}, classes.misaligned.front()};
    return wrong_at(std::nullopt, sample);
  }
  if (finding.state == State::sound && finding.thorough) {
    return {Answer::right, finding.kind, std::nullopt};
  }
  if (finding.state == State::absent) {
    if (const auto position = nearly_a_kind(sample)) {
      return {Answer::wrong, {}, *position};
    }
  }
  const ResidueClasses classes = compare_residue_classes(sample);
  if (!classes.misaligned.empty()) {
    return {Answer::wrong, {}, classes.misaligned.front()};
  }
  if (finding.state == State::sound) return {Answer::right, finding.kind, std::nullopt};
  if (classes.consistent) {
    if (a_kind_under_caps_lock(sample)) return {Answer::wrong, {}, 0};
    return {Answer::right, "data", std::nullopt};
  }
  return {Answer::cannot_tell, {}, std::nullopt};
}

}  // namespace zelvo::password_check
