// Loads the board's content from JSON files: chains with their item
// templates, characters, and per-board values. Broken content is an author's
// mistake: the loader stops at the first fault and reports it as
//   <file>: <entry>: field "<field>": <what is wrong>
// Callers fail the start with that message.
//
// chains.json
//   { "chains": [ { "name": "bag", "colour": "#c08040", "shape": "bag",
//                   "tiles": [ { <template> }, ... ] }, ... ] }
//   template: "name" (default chain_level), "sprite" (default the name),
//   tileName, availableForOrder, maxEnergy, rechargeTimer, minLvlForOrder,
//   minLocation, energy, disableDrag, locked, offset [x, y, z], desc,
//   descNoEnergy, script, determinatated, container [names], containerLocked,
//   disableSell, containerOnEndEnergy [names], specialEnergy [names].
//   Names in the lists refer to templates of any chain of the file.
// characters.json
//   { "characters": [ { "name", "multiplier", "prefix", "collectable",
//     "legendary", "maxOrders", "addOrders", "avatar", "orders" [names],
//     "idle" [pictures], "happy" [pictures], "currency" ("star"|"coin"),
//     "card" (item name) }, ... ] }
// boards.json
//   { "boards": { "<kind>": { "boardPrefix", "boardConfig", "determinatedDrop",
//     "boardDroplist", "boardCustomers" [texts], "containerOnMergeMax" [names],
//     "onMergeRandomTile" [names], "onMergeRandomChance",
//     "disableCardFromBubble" }, ... } }
#pragma once
#include <string>

#include "game/board/board_character.h"

namespace mc {

class GameField;
class GameObject;

class CatalogueLoader {
 public:
  // Each returns an empty text on success, else the fault.
  // Chains: templates are made (hidden) under `templates`, chains appended
  // to field.sequence. Picture sizes are read from `artDir`/<sprite>.png.
  static std::string LoadChains(const std::string& file, const std::string& text,
                                GameField& field, GameObject& templates,
                                const std::string& artDir);
  // Characters: each is made by `make` (the customers' kind), filled, then
  // attached to its own object under `parent`.
  static std::string LoadCharacters(const std::string& file, const std::string& text,
                                    GameField& field, GameObject& parent, MakeCharacter make);
  static std::string LoadBoard(const std::string& file, const std::string& text,
                               const std::string& kind, GameField& field);
  // Reads a whole file; empty text and a fault when it cannot be read.
  static std::string ReadFile(const std::string& path, std::string* error);
  // Width and height of a PNG file; false when it is not one.
  static bool PngSize(const std::string& path, int& w, int& h);
};

}  // namespace mc
