// Shared fixture of the board tests: headless device services, a service
// object with a fixed server time, a small catalogue built from JSON in code,
// and helpers that play through the pointer the way a player does.
#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/random.h"
#include "engine/core/scene.h"
#include "engine/device/headless.h"
#include "engine/ui/ui.h"
#include "game/screens/board_builder.h"
#include "game/board/game_field.h"
#include "game/services/backend.h"

namespace mc::test {

// Pictures come from the built-in art; the names are the fixture's own.
inline const char* kChains = R"({"chains": [
  {"name": "bag", "tiles": [
    {"sprite": "bag_1"}, {"sprite": "bag_2"}, {"sprite": "bag_3"}, {"sprite": "bag_4"},
    {"sprite": "bag_5", "energy": true, "container": ["optic_1"]}]},
  {"name": "optic", "tiles": [
    {"sprite": "optic_1", "availableForOrder": true}, {"sprite": "optic_2"}, {"sprite": "optic_3"},
    {"sprite": "optic_4"}, {"sprite": "optic_5"}]},
  {"name": "crate", "tiles": [
    {"sprite": "crate_1", "disableDrag": true, "container": ["key_1"]},
    {"sprite": "crate_2", "disableDrag": true, "containerLocked": true, "container": ["key_1"]}]},
  {"name": "item", "tiles": [{"sprite": "book_1"}, {"sprite": "book_2"}, {"sprite": "book_3"}]},
  {"name": "gen", "tiles": [
    {"sprite": "camera_2", "energy": true, "maxEnergy": 10, "rechargeTimer": 2, "container": ["item_1"],
     "desc": "gen_desc", "descNoEnergy": "gen_empty"},
    {"sprite": "camera_3", "energy": true, "maxEnergy": 100, "rechargeTimer": 20, "container": ["item_1", "item_2"], "containerOnEndEnergy": ["key_1"]}]},
  {"name": "det", "tiles": [
    {"sprite": "camera_4", "energy": true, "determinatated": true, "container": ["item_1", "optic_1", "key_1"]}]},
  {"name": "safe", "tiles": [
    {"sprite": "safe_1", "energy": true, "specialEnergy": ["key_1", "key_2"], "container": ["item_1"]}]},
  {"name": "key", "tiles": [{"sprite": "key_1"}, {"sprite": "key_2"}, {"sprite": "key_3"}]},
  {"name": "shelf", "tiles": [
    {"sprite": "shelf_1"}, {"sprite": "shelf_2"}, {"sprite": "shelf_3"}, {"sprite": "shelf_4"},
    {"sprite": "shelf_5", "energy": true, "container": ["item_1"]}]},
  {"name": "xp", "tiles": [{"sprite": "xp_1", "script": "add:xp"}, {"sprite": "xp_2", "script": "add:xp"}]},
  {"name": "energy", "tiles": [{"sprite": "energy_1", "script": "add:energy"}, {"sprite": "energy_2", "script": "add:energy"}]},
  {"name": "gem", "tiles": [{"sprite": "gem_1", "script": "add:gem"}, {"sprite": "gem_2", "script": "add:gem"}]},
  {"name": "unlimenergy", "tiles": [
    {"sprite": "unlimenergy_1", "script": "add:unlimenergy"}, {"sprite": "unlimenergy_2", "script": "add:unlimenergy"},
    {"sprite": "unlimenergy_3", "script": "add:unlimenergy"}, {"sprite": "unlimenergy_4", "script": "add:unlimenergy"},
    {"sprite": "unlimenergy_5", "script": "add:unlimenergy"}, {"sprite": "unlimenergy_5", "script": "add:unlimenergy"}]},
  {"name": "card", "tiles": [
    {"name": "card", "sprite": "card", "tileName": "card", "script": "add:card"},
    {"name": "cardqueen", "sprite": "cardqueen", "tileName": "cardqueen", "script": "add:card"}]},
  {"name": "chest", "tiles": [
    {"name": "chest", "sprite": "chest", "tileName": "chest", "script": "add:chest", "container": ["item_1", "optic_2"]},
    {"name": "chestqueen", "sprite": "chestqueen", "tileName": "chestqueen", "script": "add:chest", "container": ["key_2"]}]},
  {"name": "card_ann", "tiles": [{"name": "card_ann", "sprite": "card_anna", "tileName": "card", "script": "add:card"}]}
]})";

inline const char* kCharacters = R"({"characters": [
  {"name": "ann", "prefix": "A", "collectable": true, "card": "card_ann", "addOrders": 2, "maxOrders": 3},
  {"name": "abe", "prefix": "A", "collectable": true},
  {"name": "bob", "prefix": "B", "collectable": true},
  {"name": "lea", "prefix": "L", "collectable": true, "legendary": true},
  {"name": "walk", "prefix": ""}
]})";

inline const char* kBoards = R"({"boards": {
  "main": {"determinatedDrop": false},
  "fair": {"boardPrefix": "fair", "boardConfig": "fair"},
  "christmas": {"boardPrefix": "christmas", "boardConfig": "christmas"}
}})";

// 2026-12-23 12:00:00 UTC.
inline DateTime ServerNow() { return DateTime::FromCivil(2026, 12, 23, 12, 0, 0, DateTimeKind::Utc); }

class BoardTest : public ::testing::Test {
 protected:
  BoardTest() {
    platform_.FillHeadless();
    Platform::Set(&platform_);
    Log::SetEcho(false);
    Log::ClearCaptured();
    Random::Seed(7);
  }
  ~BoardTest() override {
    engine_.reset();
    Platform::Set(nullptr);
  }

  // A new process on the same device store: engine, service object, board.
  void StartEngine(DateTime now = ServerNow()) {
    engine_.reset();
    Backend::ResetProcessState();
    engine_ = std::make_unique<Engine>();
    EventSystem::Install();
    // The first store write wipes a store whose tutorial is unfinished.
    if (!Backend::HasKey("Tutorial")) Backend::SetInt("Tutorial", -1);
    GameObject* b = GameObject::Create("Backend");
    backend_ = b->AddComponent<Backend>();
    backend_->enabled = false;
    backend_->ApplyServerTime(now);
  }

  // A new process on a wiped device store.
  void FreshEngine() {
    engine_.reset();
    platform_.prefs->DeleteAll();
    StartEngine();
  }

  // Builds the board (fixture catalogue unless `real` content is asked for)
  // and runs its first frame, which loads the stored board.
  GameField* StartBoard(const std::string& kind = "main", bool real = false) {
    if (!engine_) StartEngine();
    BoardCoreOptions o;
    o.boardKind = kind;
    if (!real) {
      o.chainsJson = kChains;
      o.charactersJson = kCharacters;
      o.boardsJson = kBoards;
    }
    core_ = BuildBoardCore(o);
    EXPECT_TRUE(core_.ok()) << core_.error;
    field_ = core_.field;
    Step();
    return field_;
  }
  // An empty board on the main board key.
  GameField* StartEmptyBoard() {
    if (!engine_) StartEngine();
    if (!Backend::HasKey("Board")) Backend::SetString("Board", ";");
    return StartBoard();
  }

  void SetTime(DateTime now) { backend_->ApplyServerTime(now); }
  void Step(double dt = 1.0 / 60) { engine_->Step(dt); }
  void Frames(int n, double dt = 1.0 / 60) {
    for (int i = 0; i < n; ++i) engine_->Step(dt);
  }
  // Long enough for every flight, pop-in and shrink-away to end.
  void Settle() { Frames(60); }

  Vec3 CellPos(int index) { return field_->Cell(index)->gameObject()->position(); }
  void Pointer(Vec3 p, bool held) { engine_->input().SetPointer(p, held); }
  void TapAt(Vec3 p) {
    Pointer(p, true);
    Step();
    Pointer(p, false);
    Step();
  }
  void TapCell(int index) { TapAt(CellPos(index)); }
  // Press, move in steps of 20 pixels, release: a drag as a finger does it.
  void DragTo(Vec3 from, Vec3 to) {
    Pointer(from, true);
    Step();
    const float d = Vec3::Distance(from, to);
    const int steps = std::max(2, static_cast<int>(d / 20));
    for (int i = 1; i <= steps; ++i) {
      Pointer(from + (to - from) * (static_cast<float>(i) / steps), true);
      Step();
    }
    Pointer(to, false);
    Step();
  }
  void DragCells(int from, int to) { DragTo(CellPos(from), CellPos(to)); }

  Tile* Place(const std::string& name, int index, bool locked = false) {
    Tile* t = field_->Spawn(field_->FindTile(name), field_->Cell(index), locked);
    EXPECT_NE(t, nullptr) << name << " at " << index;
    return t;
  }
  std::string NameAt(int index) {
    Tile* t = field_->TileAt(index);
    return t ? t->gameObject()->name : std::string();
  }
  // Configuration in force, as a downloaded configuration would give it.
  void Config(const std::string& key, const std::string& value) {
    if (!backend_->remoteConfig) backend_->remoteConfig.emplace();
    backend_->remoteConfig->Set(key, value);
  }

  HeadlessVibration& vibration() { return static_cast<HeadlessVibration&>(*platform_.vibration); }

  // Every item of this board, wherever it is now: in a cell, flying, dragged.
  std::vector<Tile*> BoardItems() {
    std::vector<Tile*> all, out;
    for (Scene* s : engine_->scenes().loadedScenes())
      for (auto& r : s->roots) r->GetComponentsInChildren<Tile>(all);
    for (Tile* t : all)
      if (t->board.get() == field_ && t->gameObject()->activeSelf()) out.push_back(t);
    return out;
  }
  // How many items each cell stands for now: those inside it, those flying
  // into it and the dragged item whose home it is. A cell stands for one
  // item at most.
  std::vector<int> ItemsBoundToCells() {
    std::vector<int> n(GameField::kCells, 0);
    for (Tile* t : BoardItems()) {
      FieldCell* cell = t->Cell();
      if (!cell && t->moving) cell = t->toParent.get();
      if (!cell && t == field_->activeTile.get()) cell = field_->parentCell.get();
      if (cell && cell->board.get() == field_) ++n[static_cast<std::size_t>(cell->index)];
    }
    return n;
  }
  // The first cell that stands for two items or more, or -1.
  int DoublyTakenCell() {
    const std::vector<int> n = ItemsBoundToCells();
    for (int i = 0; i < GameField::kCells; ++i)
      if (n[static_cast<std::size_t>(i)] > 1) return i;
    return -1;
  }

  Platform platform_;
  std::unique_ptr<Engine> engine_;
  Backend* backend_ = nullptr;
  BoardCore core_;
  GameField* field_ = nullptr;
};

}  // namespace mc::test
