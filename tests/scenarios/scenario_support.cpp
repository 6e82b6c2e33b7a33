// Scene-tree and file helpers of the scenario tests.
#include "tests/scenarios/scenario_support.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <unistd.h>

#include "engine/core/text_util.h"

namespace mc::testing {
namespace {
// Searches a scene tree held as JSON and gives tests file contents, table texts and scratch
// folders. Both tree searches go depth-first through arrays and "children" and stop at the first
// hit. The text lookup goes through the plain file reader, so an unreadable table gives back the
// key itself.
std::optional<std::string> Find(const nlohmann::json& node, const std::string& name,
                                const std::string& under, const std::string& prefix,
                                bool inside) {
  if (node.is_array()) {
    for (auto& n : node)
      if (auto p = Find(n, name, under, prefix, inside)) return p;
    return std::nullopt;
  }
  // A hidden object, or one without "shown", closes off its whole branch, even children marked
  // shown.
  if (!node.is_object() || !node.value("shown", false)) return std::nullopt;
  std::string path = prefix.empty() ? node.value("name", "") : prefix + "/" + node.value("name", "");
  // The object named `under` counts as inside itself, and the flag then holds for its whole
  // subtree.
  bool nowInside = inside || under.empty() || node.value("name", "") == under;
  // The path runs from the root even with `under` set: "c" under "b" gives "a/b/c", not "b/c".
  if (nowInside && node.value("name", "") == name) return path;
  if (node.contains("children"))
    for (auto& c : node["children"])
      if (auto p = Find(c, name, under, path, nowInside)) return p;
  return std::nullopt;
}
}  // namespace

std::optional<std::string> FindShownPath(const nlohmann::json& root, const std::string& name,
                                         const std::string& under) {
  return Find(root, name, under, "", false);
}

bool ShowsText(const nlohmann::json& node, const std::string& text) {
  if (node.is_array()) {
    for (auto& n : node)
      if (ShowsText(n, text)) return true;
    return false;
  }
  if (!node.is_object() || !node.value("shown", false)) return false;
  if (node.contains("text") && node["text"].is_string() && node["text"] == text) return true;
  if (node.contains("children"))
    for (auto& c : node["children"])
      if (ShowsText(c, text)) return true;
  return false;
}

std::string ReadFile(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  std::stringstream ss;
  // A file that cannot be opened yields an empty string, not an error.
  ss << f.rdbuf();
  return ss.str();
}

std::string EnglishText(const std::string& key) {
  std::string table = ReadFile(std::string(MC_CONTENT_DIR) + "/text/main.tsv");
  for (auto& line : text::Split(table, '\n')) {
    auto cells = text::Split(line, '\t');
    if (cells.size() >= 2 && cells[0] == key) return cells[1];
  }
  return key;
}

std::string FreshDir(const std::string& name) {
  // A parameterised test's name holds "/": one folder, not a nest.
  std::string flat = name;
  std::replace(flat.begin(), flat.end(), '/', '_');
  // The process id keeps test processes running at the same time out of each other's folders.
  auto dir = std::filesystem::temp_directory_path() / ("mergecase-test-" + flat + "-" +
                                                       std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  return dir.string();
}

}  // namespace mc::testing
