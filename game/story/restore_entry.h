// Restore entries: how a chapter script changed a location, stored as text
// and replayed whenever the location loads. "Door=disable", "Cat=animend=Sleep",
// "Maid=move=125,-40" (a ground position times 10, truncated toward zero).
#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace mc {

struct RestoreEntry {
  enum class Kind { Enable, Disable, AnimEnd, Move };
  std::string name;
  Kind kind = Kind::Enable;
  std::string animation;  // AnimEnd
  int x = 0, y = 0;       // Move: tenths of a tile
};

// Parses a stored entry; none (with `why` set) for one to skip: fewer than
// two pieces, an unknown kind, "animend" without a name, "move" without two
// whole numbers.
std::optional<RestoreEntry> ParseRestoreEntry(std::string_view text, std::string* why = nullptr);
// The stored text of a move entry for a ground position.
std::string MoveStateText(float x, float y);

}  // namespace mc
