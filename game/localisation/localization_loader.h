// LocalizationLoader: the text tables every shown text is looked up in.
//
// One main table (tab-separated: key and seven text columns) is loaded when
// the loader is created; each chapter merges its own key=text table into it
// when the chapter loads. Lookups answer from the first text column.
#pragma once
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/game_object.h"

namespace mc {

class LocalizationLoader : public ComponentOf<LocalizationLoader> {
 public:
  static constexpr int kColumns = 7;
  static inline Ref<LocalizationLoader> localization;

  LocalizationLoader() = default;
  // `lang`: the main table's text; empty reads the file at mainTablePath().
  explicit LocalizationLoader(std::string langText) : lang(std::move(langText)) {}

  // The main table's text.
  std::string lang;
  // One map per text column, in column order; only the first is read.
  std::vector<std::unordered_map<std::string, std::string>> dictionary;

  // Where the built-in main table lives (content/text/main.tsv by default).
  static void SetMainTablePath(const std::string& path);
  static const std::string& mainTablePath();

  // The first column's text for `key`; when there is none (or no loader),
  // the empty text if `returnEmpty`, else the key itself.
  static std::string Localize(const std::string& key, bool returnEmpty = false);
  // Merges a chapter table; only the first asset is read.
  static void ParseAsset(const std::vector<std::string>& textAssets);

  // Reads a main table into the maps (the first line with a key wins).
  void LoadMainTable(std::string_view table);
  // Merges key=text lines into every map (a key already held keeps its text).
  void MergeChapterTable(std::string_view table);

  void Awake() override;

 private:
  bool duplicate_ = false;
};

}  // namespace mc
