// The browser origins the loopback server answers, and the companion site's host name they start
// with. Both are fixed when the plugin is built; built at library load and read-only afterwards, so
// any thread may read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "plugin/facts.h"

namespace plugin {

// The companion site's host name without scheme (the build setting LIVERYDOCK_SITE_HOST).
inline constexpr std::string_view companion_site_host = facts::companion_site_host;

// facts::allowed_origins, in its order: the companion site, then the two loopback pages. The request
// gate compares an Origin header with these byte for byte.
extern const std::vector<std::string> allowed_origins;

}  // namespace plugin
