// The main text table and the chapter tables merged into it.
#include "game/localisation/localization_loader.h"

#include <algorithm>
#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/common/singleton.h"

namespace mc {
namespace {

// Fills one key-to-text map per text column from a tab-separated table and merges chapter texts
// into the same maps. Awake claims the shared instance and loads `lang`, or the table file when
// `lang` is empty. Localize and ParseAsset work through that instance, so they need Awake to have
// run. In both tables the first text of a key wins, so a chapter cannot replace a main text.
constexpr int kCells = 1 + LocalizationLoader::kColumns;

std::string& MainTablePathSetting() {
  static std::string path = std::string(MC_CONTENT_DIR) + "/text/main.tsv";
  return path;
}

}  // namespace

void LocalizationLoader::SetMainTablePath(const std::string& path) { MainTablePathSetting() = path; }
const std::string& LocalizationLoader::mainTablePath() { return MainTablePathSetting(); }

void LocalizationLoader::Awake() {
  duplicate_ = !ClaimInstance(localization, this);
  if (duplicate_) return;
  dictionary.assign(kColumns, {});
  if (lang.empty()) {
    std::ifstream in(mainTablePath(), std::ios::binary);
    if (!in) {
      Log::Error("Cannot read the main text table " + mainTablePath());
      // The maps exist but are empty here, so Localize falls back to the key or an empty text.
      return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    lang = all.str();
  }
  LoadMainTable(lang);
}

namespace {

// Calls `row` with each non-empty line of `table` and its number; the
// numbers of the lines it refuses are said in one log line.
template <typename Row>
void ReadRows(std::string_view table, const std::string& what, const std::string& wanted, Row row) {
  int number = 0, skipped = 0, first = 0;
  for (std::size_t pos = 0; pos < table.size();) {
    // Without a final newline the search finds nothing, and the table's size then ends the last
    // line.
    const std::size_t end = std::min(table.find('\n', pos), table.size());
    const std::string_view line = table.substr(pos, end - pos);
    pos = end + 1;
    ++number;
    // Blank lines count towards the line number but not as skipped.
    if (line.empty() || line == "\r") continue;
    if (!row(line)) {
      if (!skipped++) first = number;
    }
  }
  if (skipped)
    Log::Warn("Texts: " + what + ": " + std::to_string(skipped) + " lines are not " + wanted + " and were skipped (the first: line " +
              std::to_string(first) + ")");
}

}  // namespace

void LocalizationLoader::LoadMainTable(std::string_view table) {
  if (dictionary.size() != kColumns) dictionary.assign(kColumns, {});
  ReadRows(table, "the main text table", "a key and " + std::to_string(kColumns) + " texts", [&](std::string_view line) {
    auto cells = text::Split(line, '\t');
    if (cells.size() < kCells) return false;
    // A repeated key is ignored without being reported. Checking the first column is enough, since
    // both loaders fill every column.
    if (dictionary[0].count(cells[0])) return true;
    for (int c = 0; c < kColumns; ++c) dictionary[c][cells[0]] = cells[c + 1];
    return true;
  });
}

void LocalizationLoader::MergeChapterTable(std::string_view table) {
  if (dictionary.size() != kColumns) dictionary.assign(kColumns, {});
  ReadRows(table, "a chapter's text table", "key=text", [&](std::string_view line) {
    auto pieces = text::Split(line, '=');
    if (pieces.size() < 2) return false;
    // A chapter has one text per key, which goes into every column; emplace leaves an existing key
    // untouched.
    for (auto& map : dictionary) map.emplace(pieces[0], pieces[1]);
    return true;
  });
}

// Looks only in the first column.
std::string LocalizationLoader::Localize(const std::string& key, bool returnEmpty) {
  LocalizationLoader* l = localization.get();
  if (l && !l->dictionary.empty()) {
    auto it = l->dictionary[0].find(key);
    if (it != l->dictionary[0].end()) return it->second;
  }
  return returnEmpty ? std::string() : key;
}

void LocalizationLoader::ParseAsset(const std::vector<std::string>& textAssets) {
  LocalizationLoader* l = localization.get();
  if (!l) {
    Log::Warn("ParseAsset: no localisation loader");
    return;
  }
  if (textAssets.empty()) return;
  l->MergeChapterTable(textAssets[0]);
}

}  // namespace mc
