// Restore entry texts.
#include "game/story/restore_entry.h"

#include <algorithm>
#include <cmath>

#include "engine/core/text_util.h"

namespace mc {

// `why` is written only on failure and may be null. Pieces beyond those a kind needs are ignored,
// so "Door=enable=x" still enables Door.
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
    const auto xy = text::Split(pieces[2], ',');
    // Both stay empty unless there are exactly two parts, so "125" and "1,2,3" fail in the same
    // way as a part that is no number.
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
    // Truncation goes toward zero: -4.05 gives -40, not -41. The clamp keeps the result within
    // what an int can hold when the entry is parsed again, and NaN or infinity become 0.
    const double t = std::trunc(static_cast<double>(v * 10.0f));
    if (!std::isfinite(t)) return 0LL;
    return static_cast<long long>(std::clamp(t, -2147483648.0, 2147483647.0));
  };
  // Carries no object name. The caller has to put "Maid=" or the like in front, or
  // ParseRestoreEntry would take "move" for the name and the numbers for the kind.
  return "move=" + std::to_string(tenth(x)) + "," + std::to_string(tenth(y));
}

}  // namespace mc
