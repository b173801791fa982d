// The encoding pass: every byte of the source XOR the next byte of the
// repeating key, written to a temporary file that takes the destination's
// place (the source's own, in place) only when it is complete.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "engine/pass_environment.h"
#include "engine/pass_host.h"

namespace zelvo {

// The source size in blocks, to the nearest whole block (halves to even),
// capped so that the progress maximum still fits 32 bits.
std::int32_t block_count(std::int64_t size);

// Returns true when the whole source was encoded, false when the user would
// not let an existing output be replaced. File failures throw IoError; an
// empty key throws std::invalid_argument before any file is touched.
bool sifrele(PassHost& host, const std::string& source, const std::string& destination,
             std::string_view key, const PassEnvironment& environment = {});

}  // namespace zelvo
