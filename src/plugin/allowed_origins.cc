#include "plugin/allowed_origins.h"

namespace plugin {

const std::vector<std::string> allowed_origins = {
    "https://" + std::string(companion_site_host),
    "http://127.0.0.1:8080",
    "http://localhost:8080",
};

}  // namespace plugin
