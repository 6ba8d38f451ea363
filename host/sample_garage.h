// The sample garage (examples/garage.json), built into the host as its default garage. The bytes are
// generated into sample_garage.cc at build time; read-only, any thread.
#pragma once

#include <string_view>

namespace host {

extern const std::string_view sample_garage_json;

}  // namespace host
