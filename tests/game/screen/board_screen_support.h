// A whole board screen built from a small catalogue, for the tests of the
// screen's systems on a real board.
//
// Catalogue: optic_1..4 (minimum levels 0, 0, 3, 9), shelf_1..5, gen_1 (a
// recharging generator of optic_1), gen_2 (a generator of nine items),
// crate_1, unlimenergy_1, chest, energy_1.
#pragma once
#include "engine/core/scene.h"
#include "game/board/bubble_ads.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_builder.h"
#include "game/board/board_sounds.h"
#include "game/board/info_panel.h"
#include "game/board/inventory_button.h"
#include "game/board/item_info.h"
#include "game/board/merge_hints.h"
#include "game/ui/message_box.h"
#include "game/board/storage.h"
#include "game/customers/buy_energy.h"
#include "game/customers/coins.h"
#include "game/customers/level_bar.h"
#include "game/customers/new_level.h"
#include "screen_test_support.h"

namespace mc::testing {

inline const char* kTestChains = R"({"chains": [
  {"name": "optic", "tiles": [{"minLvlForOrder": 0}, {"minLvlForOrder": 0}, {"minLvlForOrder": 3},
                               {"minLvlForOrder": 9}]},
  {"name": "shelf", "tiles": [{}, {}, {}, {}, {}]},
  {"name": "gen", "tiles": [
    {"sprite": "bag_5", "energy": true, "maxEnergy": 10, "rechargeTimer": 5, "container": ["optic_1"]},
    {"sprite": "bag_6", "energy": true, "maxEnergy": 100, "container": ["optic_1", "optic_2", "optic_3", "optic_4", "shelf_1", "shelf_2",
                                   "shelf_3", "shelf_4", "shelf_5", "optic_1"]}]},
  {"name": "crate", "tiles": [{"disableDrag": true, "disableSell": true, "container": ["optic_1"]}]},
  {"name": "unlimenergy", "tiles": [{"script": "add:1"}]},
  {"name": "chest", "tiles": [{"name": "chest", "tileName": "chest", "script": "add:1", "container": ["optic_1"]}]},
  {"name": "energy", "tiles": [{"script": "add:1"}]}
]})";
inline const char* kTestBoards = R"({"boards": {"main": {"boardPrefix": "", "boardConfig": ""}}})";
inline const char* kTestCharacters = R"({"characters": []})";

class BoardScreenTest : public ScreenTest {
 protected:
  // `serverTime`: a service object with a game time in force, so the board
  // runs its frame loop; without it the board's frame does nothing and a
  // test drives one system by hand.
  void Build(bool serverTime) {
    if (serverTime && !backend) {
      GameObject* o = GameObject::Create("Backend");
      backend = o->AddComponent<Backend>();
      backend->enabled = false;
      Backend::startScene = false;
      backend->ApplyServerTime(DateTime::FromCivil(2026, 12, 23, 12, 0, 0));
    }
    // An empty saved board: no starting board.
    Backend::SetString("Board", ";");
    BoardCoreOptions options;
    options.chainsJson = kTestChains;
    options.boardsJson = kTestBoards;
    options.charactersJson = kTestCharacters;
    screen = BuildBoardScreen(*engine_.scenes().persistentScene(), options);
    ASSERT_TRUE(screen.ok()) << screen.error;
    f = screen.field;
    Step();  // Start
  }
  // Moves the game time when a service object holds it, else the device clock.
  void Later(double seconds) {
    if (backend) {
      backend->ApplyServerTime(Backend::currentTime().AddSeconds(seconds));
    } else {
      AdvanceClock(seconds);
    }
  }
  Tile* Put(const std::string& name, int cell, bool locked = false) {
    return f->Spawn(f->FindTile(name), f->Cell(cell), locked);
  }
  bool Shown(const Ref<GameObject>& o) { return o && o->activeInHierarchy(); }
  std::string Inventory() { return Backend::GetString("Inventory", ""); }
  int Items() {
    int n = 0;
    for (int i = 0; i < GameField::kCells; ++i) n += f->TileAt(i) != nullptr;
    return n;
  }

  Backend* backend = nullptr;
  BoardScreen screen;
  GameField* f = nullptr;
};

}  // namespace mc::testing
