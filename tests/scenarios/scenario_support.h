// Helpers for tests that read the game's scene tree (the automation `tree`
// answer) and drive the real executables.
#pragma once
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

namespace mc::testing {

// Path ("a/b/c") of the first shown object named `name` below `root` (a tree
// node or an array of roots), searching depth-first; none when there is none.
std::optional<std::string> FindShownPath(const nlohmann::json& root, const std::string& name,
                                         const std::string& under = "");
// Whether some shown object below `root` shows exactly `text`.
bool ShowsText(const nlohmann::json& root, const std::string& text);
// The English text of a key of the main text table.
std::string EnglishText(const std::string& key);
// A fresh empty folder under the test temp folder.
std::string FreshDir(const std::string& name);
std::string ReadFile(const std::string& path);

}  // namespace mc::testing
