// The main text table and the chapter tables merged into it.
#include "game/localisation/localization_loader.h"

#include <fstream>
#include <sstream>

#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "game/common/singleton.h"

namespace mc {
namespace {

// Fills seven key-to-text maps, one per column, and answers lookups from the first. Awake claims
// the shared instance and loads the main table; chapter tables come later and only add keys, so
// the order of loading decides which text wins. The static calls go through the shared instance
// and cope with its absence.
constexpr int kCells = 1 + LocalizationLoader::kColumns;

std::string& MainTablePathSetting() {
  static std::string path = std::string(MC_CONTENT_DIR) + "/text/main.tsv";
  return path;
}

}  // namespace

void LocalizationLoader::SetMainTablePath(const std::string& path) { MainTablePathSetting() = path; }
const std::string& LocalizationLoader::mainTablePath() { return MainTablePathSetting(); }

void LocalizationLoader::Awake() {
  // A second loader stops here with empty maps and leaves the shared one alone.
  duplicate_ = !ClaimInstance(localization, this);
  if (duplicate_) return;
  // Sized before the file is read, so chapter tables still have maps to fill if reading fails.
  dictionary.assign(kColumns, {});
  if (lang.empty()) {
    std::ifstream in(mainTablePath(), std::ios::binary);
    if (!in) {
      Log::Error("Cannot read the main text table " + mainTablePath());
      return;
    }
    std::ostringstream all;
    all << in.rdbuf();
    lang = all.str();
  }
  LoadMainTable(lang);
}

void LocalizationLoader::LoadMainTable(std::string_view table) {
  if (dictionary.size() != kColumns) dictionary.assign(kColumns, {});
  for (const auto& line : text::Split(table, '\n')) {
    auto cells = text::Split(line, '\t');
    // A line needs eight cells, the key and seven texts; shorter ones, blank lines included, are
    // skipped.
    if (cells.size() < kCells) continue;
    if (dictionary[0].count(cells[0])) continue;
    for (int c = 0; c < kColumns; ++c) dictionary[c][cells[0]] = cells[c + 1];
  }
}

void LocalizationLoader::MergeChapterTable(std::string_view table) {
  if (dictionary.size() != kColumns) dictionary.assign(kColumns, {});
  for (const auto& line : text::Split(table, '\n')) {
    auto pieces = text::Split(line, '=');
    if (pieces.size() < 2) continue;
    // The one text goes into all seven maps, which keeps their keys alike and lets LoadMainTable
    // test only the first.
    for (auto& map : dictionary) map.emplace(pieces[0], pieces[1]);
  }
}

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
