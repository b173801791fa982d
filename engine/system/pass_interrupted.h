// What a pass, or a wait for input, throws when a stop request
// (stop_requests.h) comes: it cleans up as after an error, and the program
// ends as the request would have ended it.
#pragma once

#include <stdexcept>

namespace zelvo {

class PassInterrupted : public std::runtime_error {
 public:
  PassInterrupted() : std::runtime_error("interrupted") {}
};

}  // namespace zelvo
