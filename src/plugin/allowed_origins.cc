/*
 * Copies the build's origin list into owned strings during static initialization.
 */
#include "plugin/allowed_origins.h"

namespace plugin {

const std::vector<std::string> allowed_origins(facts::allowed_origins.begin(), facts::allowed_origins.end());

}  // namespace plugin
