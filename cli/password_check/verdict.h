// Is this the right password? The decoded sample's kind, checked by its
// structure where it has one, and its residue classes compared: the answer
// looks at every key position, not at the file's first bytes alone.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "cli/password_check/decoded_sample.h"

namespace zelvo::password_check {

enum class Answer {
  right,        // a kind whose structure holds, every position consistent
  wrong,        // some key position does not decode
  cannot_tell,  // of no known kind, and random at every key position
};

struct Verdict {
  Answer answer = Answer::cannot_tell;
  std::string kind;                         // right: in the checks' own words
  std::optional<std::size_t> key_position;  // wrong: from 0, when it is known
};

Verdict judge(const DecodedSample& sample);

}  // namespace zelvo::password_check
