#include "http/framing.h"

#include <limits>

#include "http/read_request.h"

namespace http {

std::int64_t bytes_still_needed(std::string_view buffer) {
  const RequestRead read = read_request(buffer);
  if (read.outcome != RequestRead::Outcome::incomplete) return 0;
  if (read.more == 0) return -1;
  constexpr auto kMost = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
  return static_cast<std::int64_t>(read.more < kMost ? read.more : kMost);
}

}  // namespace http
