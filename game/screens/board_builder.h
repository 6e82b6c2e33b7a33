// Builds what a board needs in the active scene:
// the GameField object with the grid container `fieldTransform` (GridLayout,
// 7 columns), the cell templates, the overlay templates, the floating-message
// template `boardIsFull`, the loot box template, the top-bar labels that
// collectibles fly to, the storage button, the selection frame, the item
// catalogue and the characters from content. The board screen builder adds
// the bars and windows around it.
#pragma once
#include <string>

#include "engine/core/vec.h"

namespace mc {

class GameField;
class GameObject;

struct BoardCoreOptions {
  std::string contentDir;       // default: the built-in content folder
  std::string boardKind = "main";  // an entry of boards.json: "main", "fair", "christmas"
  // Content given as text instead of files (tests); empty = read the file.
  std::string chainsJson, charactersJson, boardsJson;
  // Build the grid at once (the GameField's creation step).
  bool createField = true;
};

struct BoardCore {
  GameField* field = nullptr;
  GameObject* root = nullptr;       // the GameField's object
  GameObject* templates = nullptr;  // hidden container of every template
  GameObject* topBar = nullptr;
  GameObject* storageButton = nullptr;
  std::string error;                // non-empty: broken content; nothing was built
  bool ok() const { return error.empty() && field; }
};

// The board's layout on the 1080 x 1920 logical screen.
struct BoardLayout {
  static constexpr float kCellSize = 140;
  static constexpr float kGridX = 540;   // centre of the grid
  static constexpr float kGridY = 860;
  static Vec3 CellCentre(int index);     // world centre of a cell, for tests and automation
};

BoardCore BuildBoardCore(const BoardCoreOptions& options = {});

}  // namespace mc
