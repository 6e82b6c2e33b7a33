// The engine's JSON values, for content files. Game code reads JSON only
// through this header, so the parser behind it can change in one place.
#pragma once
#include <nlohmann/json.hpp>

namespace mc {

using Json = nlohmann::json;

}  // namespace mc
