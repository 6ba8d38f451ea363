// The liverydock_status line, compared as whole text: what a player pastes into a bug report.
#include "plugin/status_line.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <string>

namespace plugin {
namespace {

TEST(StatusLine, FillsEveryFieldOfTheFormat) {
  // The largest 64-bit count must print as 18446744073709551615; a count narrowed to 32 bits or
  // printed as signed would give another number.
  constexpr std::uint64_t most = std::numeric_limits<std::uint64_t>::max();
  struct Case {
    const char* name;
    StatusFacts facts;
    std::string line;
  };
  // Five different counts make two swapped fields visible. In the last row the reason itself
  // contains {port}, which must come out unchanged: text put into one field is not searched for
  // further fields.
  const Case cases[] = {
      {"listening, nothing refused",
       {"listening", 45163, "site.test", "4", {}},
       "Liverydock: listening; port 45163; site site.test; version 4; refused since load: host 0, origin 0, "
       "too large 0, timed out 0, let go 0"},
      {"each count in its own place",
       {"listening", 45163, "localhost:8080", "12", {1, 2, 3, most, 5}},
       "Liverydock: listening; port 45163; site localhost:8080; version 12; refused since load: host 1, "
       "origin 2, too large 3, timed out 18446744073709551615, let go 5"},
      {"not listening, with a brace in the reason that is not a field",
       {"not listening: port 45163 is taken {port}, error 98", 45163, "site.test", "4", {}},
       "Liverydock: not listening: port 45163 is taken {port}, error 98; port 45163; site site.test; "
       "version 4; refused since load: host 0, origin 0, too large 0, timed out 0, let go 0"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(status_line(c.facts), c.line);
  }
}

TEST(StatusLine, StateSaysWhyTheServerDoesNotListen) {
  // A null server stands for the unloaded plugin. The facts still carry port, site and version, so
  // a line can be built from them.
  EXPECT_EQ(listening_state(nullptr), "not listening: the plugin is unloaded");
  const StatusFacts unloaded = status_facts(nullptr);
  EXPECT_EQ(unloaded.port, 45163);
  EXPECT_EQ(unloaded.site, LIVERYDOCK_SITE_HOST);
  EXPECT_EQ(unloaded.version, LIVERYDOCK_PROJECT_VERSION);
  // One sum covers the five counts: they are unsigned, so none can hide another behind a negative
  // value.
  EXPECT_EQ(unloaded.refused.host + unloaded.refused.origin + unloaded.refused.too_large +
                unloaded.refused.timed_out + unloaded.refused.let_go,
            0u);
}

}  // namespace
}  // namespace plugin
