// Restore entry texts.
#include "game/story/restore_entry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text_util.h"

namespace mc {

// Turns stored restore texts into typed entries, formats move texts, and keeps an ordered book of
// such texts that knows what the store still lacks. The book handles plain texts and gets their
// keys from the caller. It is filled by Load and changed by Put, and TakeWrites hands over the
// indices to write and to delete.
std::optional<RestoreEntry> ParseRestoreEntry(std::string_view text, std::string* why) {
  auto fail = [why](std::string w) -> std::optional<RestoreEntry> {
    if (why) *why = std::move(w);
    return std::nullopt;
  };
  const auto pieces = text::Split(text, '=');
  if (pieces.size() < 2) return fail("it has no kind");
  RestoreEntry e;
  e.name = pieces[0];
  const std::string& kind = pieces[1];
  if (kind == "enable") {
    e.kind = RestoreEntry::Kind::Enable;
  } else if (kind == "disable") {
    e.kind = RestoreEntry::Kind::Disable;
  } else if (kind == "animend") {
    if (pieces.size() < 3) return fail("animend names no animation");
    e.kind = RestoreEntry::Kind::AnimEnd;
    e.animation = pieces[2];
  } else if (kind == "move") {
    if (pieces.size() < 3) return fail("move gives no position");
    // Exactly two parts are required: "125,-40" gives x 125 and y -40, while "125" or "1,2,3"
    // leaves both unset and is refused below.
    const auto xy = text::Split(pieces[2], ',');
    std::optional<int> x, y;
    if (xy.size() == 2) {
      x = text::ParseInt(xy[0]);
      y = text::ParseInt(xy[1]);
    }
    if (!x || !y) return fail("move needs two whole numbers, not \"" + pieces[2] + "\"");
    e.kind = RestoreEntry::Kind::Move;
    e.x = *x;
    e.y = *y;
  } else {
    return fail("the kind \"" + kind + "\" is unknown");
  }
  return e;
}

std::string MoveStateText(float x, float y) {
  // In 32-bit floats, as the position itself: 0.3 stores 3, not 2.
  auto tenth = [](float v) {
    // Truncation goes toward zero, so -0.25 becomes -2. The clamp keeps the result within the int
    // fields of a parsed entry, and a non-finite position becomes 0.
    const double t = std::trunc(static_cast<double>(v * 10.0f));
    if (!std::isfinite(t)) return 0LL;
    return static_cast<long long>(std::clamp(t, -2147483648.0, 2147483647.0));
  };
  return "move=" + std::to_string(tenth(x)) + "," + std::to_string(tenth(y));
}


// ------------------------------------------------------------------ RestoreBook

void RestoreBook::Clear() {
  base_.clear();
  loaded_ = false;
  texts_.clear();
  index_.clear();
  dirty_.clear();
  isDirty_.clear();
  countDirty_ = false;
  dropFrom_ = dropTo_ = 0;
}

void RestoreBook::Load(std::string base, std::vector<std::string> texts, const KeyOf& keyOf,
                       std::size_t storedCount) {
  Clear();
  base_ = std::move(base);
  loaded_ = true;
  // The last entry of each key is the one that counts; it keeps its place
  // among the others.
  std::vector<std::string> keys(texts.size());
  std::unordered_map<std::string, std::size_t> last;
  for (std::size_t i = 0; i < texts.size(); ++i) {
    keys[i] = keyOf(texts[i]);
    if (!keys[i].empty()) last[keys[i]] = i;
  }
  for (std::size_t i = 0; i < texts.size(); ++i) {
    // Keys A, B, A keep the second and third texts, as entries 0 and 1: the last occurrence
    // decides the place.
    if (!keys[i].empty() && last[keys[i]] != i) continue;
    if (!keys[i].empty()) index_[keys[i]] = texts_.size();
    texts_.push_back(std::move(texts[i]));
  }
  isDirty_.assign(texts_.size(), false);
  // Equal counts mean nothing was dropped, so the stored indices still fit. In the A, B, A case
  // two entries meet a count of 3: both are marked for writing and index 2 for deletion.
  if (texts_.size() == storedCount) return;
  for (std::size_t i = 0; i < texts_.size(); ++i) MarkDirty(i);
  countDirty_ = true;
  dropFrom_ = texts_.size();
  dropTo_ = storedCount;
}

bool RestoreBook::Put(const std::string& key, std::string text) {
  if (!key.empty()) {
    auto it = index_.find(key);
    if (it != index_.end()) {
      if (texts_[it->second] == text) return false;
      texts_[it->second] = std::move(text);
      MarkDirty(it->second);
      return true;
    }
    // Done before push_back, so the current size is the index the new text will get.
    index_.emplace(key, texts_.size());
  }
  texts_.push_back(std::move(text));
  isDirty_.push_back(false);
  MarkDirty(texts_.size() - 1);
  countDirty_ = true;
  return true;
}

void RestoreBook::MarkDirty(std::size_t i) {
  if (isDirty_[i]) return;
  isDirty_[i] = true;
  dirty_.push_back(i);
}

// The pending changes move to the caller and are forgotten here, so a caller that drops the result
// loses them.
RestoreBook::Writes RestoreBook::TakeWrites() {
  Writes w;
  w.entries = std::move(dirty_);
  dirty_.clear();
  for (std::size_t i : w.entries) isDirty_[i] = false;
  w.count = countDirty_;
  countDirty_ = false;
  w.dropFrom = dropFrom_;
  w.dropTo = dropTo_;
  dropFrom_ = dropTo_ = 0;
  return w;
}

}  // namespace mc
