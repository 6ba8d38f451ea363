// The browser origins the loopback server answers, and the companion site's host name they start
// with. Both are fixed when the plugin is built; built at library load and read-only afterwards, so
// any thread may read them.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace plugin {

// The companion site's host name without scheme (the build setting LIVERYDOCK_SITE_HOST).
inline constexpr std::string_view companion_site_host = LIVERYDOCK_SITE_HOST;

// In order: "https://" + companion_site_host, "http://127.0.0.1:8080", "http://localhost:8080".
// The request gate compares an Origin header with these byte for byte.
extern const std::vector<std::string> allowed_origins;

}  // namespace plugin
