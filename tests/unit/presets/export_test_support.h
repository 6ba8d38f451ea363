// Shared by the export tests: checking that a written document is valid JSON by an independent parser.
#pragma once

#include <string>

#include <nlohmann/json.hpp>

namespace export_test {

inline bool is_valid_json(const std::string& text) { return nlohmann::json::accept(text); }

}  // namespace export_test
