// A whole board screen with a small catalogue of orderable items, story and
// regular characters, a game time in force and a stand-in story, for the
// tests of the customers row, rewards, shop, character windows and tutorial.
//
// Catalogue: optic_1..4 (orderable from level 0, 0, 3, 9), shelf_1..5
// (orderable from level 1, and 2 at location 1; shelf_3 and 4 not orderable,
// shelf_5 a generator of optic_1),
// gen_1 (a generator of optic_1), camera_1..2 (not orderable; camera_2 a
// generator), tool_1..3 (not orderable; the shop may sell tool_2 from level
// 4), crate_1, energy_1, unlimenergy_1, chest.
// Characters: story anna (star), bruno (coin), eve (legendary, star);
// regular grocer, tourist, clerk (star), postman, baker, porter (coin).
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/scene.h"
#include "game/board/game_field.h"
#include "game/screens/board_buttons.h"
#include "game/screens/board_screen_builder.h"
#include "game/board/tile.h"
#include "game/board/tutorial.h"
#include "game/common/links.h"
#include "game/customers/customer_info.h"
#include "game/customers/customer_slot.h"
#include "game/customers/customers.h"
#include "game/customers/shop.h"
#include "game/customers/sprite_character.h"
#include "game/board/top_bar.h"
#include "game/services/game_events.h"
#include "tests/game/screen/screen_test_support.h"

namespace mc::testing {

inline const char* kCustomerChains = R"({"chains": [
  {"name": "optic", "tiles": [{"availableForOrder": true}, {"availableForOrder": true},
                               {"availableForOrder": true, "minLvlForOrder": 3},
                               {"availableForOrder": true, "minLvlForOrder": 9}]},
  {"name": "shelf", "tiles": [{"availableForOrder": true, "minLvlForOrder": 1},
                               {"availableForOrder": true, "minLvlForOrder": 2, "minLocation": 1}, {}, {},
                               {"energy": true, "maxEnergy": 20, "container": ["optic_1"]}]},
  {"name": "gen", "tiles": [{"sprite": "bag_5", "energy": true, "maxEnergy": 50, "container": ["optic_1"]}]},
  {"name": "camera", "tiles": [{}, {"energy": true, "maxEnergy": 10, "container": ["optic_1"]}]},
  {"name": "tool", "tiles": [{"sprite": "key_1"}, {"sprite": "key_2", "minLvlForOrder": 4}, {"sprite": "key_3"}]},
  {"name": "crate", "tiles": [{"disableDrag": true, "disableSell": true, "container": ["optic_1"]}]},
  {"name": "energy", "tiles": [{"script": "add:1"}]},
  {"name": "unlimenergy", "tiles": [{"script": "add:1"}]},
  {"name": "chest", "tiles": [{"name": "chest", "tileName": "chest", "script": "add:1", "container": ["optic_1"]}]}
]})";
inline const char* kCustomerBoards = R"({"boards": {
  "main": {"boardPrefix": "", "boardConfig": ""},
  "fair": {"boardPrefix": "fair", "boardConfig": "fair"}}})";
inline const char* kCustomerCharacters = R"({"characters": [
  {"name": "anna", "prefix": "A", "collectable": true, "maxOrders": 4, "addOrders": 2, "avatar": "avatar_anna",
   "orders": ["optic_2", "shelf_1"], "idle": ["avatar_anna"], "happy": ["happy_anna"], "currency": "star"},
  {"name": "bruno", "prefix": "B", "collectable": true, "maxOrders": 4, "addOrders": 2, "avatar": "avatar_bruno",
   "idle": ["avatar_bruno"], "happy": ["avatar_bruno"], "currency": "coin"},
  {"name": "eve", "prefix": "E", "collectable": true, "legendary": true, "multiplier": 5, "maxOrders": 2,
   "addOrders": 1, "avatar": "avatar_eve", "idle": ["avatar_eve"], "happy": ["avatar_eve"]},
  {"name": "grocer", "idle": ["avatar_grocer"], "happy": ["avatar_grocer"], "currency": "star"},
  {"name": "postman", "idle": ["avatar_postman"], "happy": ["avatar_postman"], "currency": "coin"},
  {"name": "tourist", "idle": ["avatar_tourist"], "happy": ["avatar_tourist"], "currency": "star"},
  {"name": "baker", "idle": ["avatar_baker"], "happy": ["avatar_baker"], "currency": "coin"},
  {"name": "clerk", "idle": ["avatar_grocer"], "happy": ["avatar_grocer"], "currency": "star"},
  {"name": "porter", "idle": ["avatar_postman"], "happy": ["avatar_postman"], "currency": "coin"}
]})";

// The story as the customers row sees it: the current mission's cost, the
// mission step it completes, the tasks window and the paid star.
struct FakeStory : links::StoryLink {
  std::optional<std::vector<std::string>> cost;  // none: nothing to order
  std::string chapter = "chapter01";
  bool chaptersLeft = false;
  int completed = 0, paid = 0, tasksOpened = 0;
  std::function<void()> onApplied;
  // What paying a star does besides counting it (the next step's order).
  std::function<void()> onNextMission;

  void Install() { links::story.Bind(this); }
  void Remove() { links::story.Unbind(this); }

  std::optional<std::vector<std::string>> StoryOrders() const override { return cost; }
  void CompleteMission() override {
    ++completed;
    cost.reset();
  }
  std::string ChapterId() const override { return chapter; }
  bool ChaptersLeft() const override { return chaptersLeft; }
  void NextMission() override {
    if (onNextMission) {
      onNextMission();
      return;
    }
    ++paid;
  }
  void ShowTasks(std::function<void()> ev) override {
    ++tasksOpened;
    onApplied = std::move(ev);
  }
};

class CustomersTest : public ScreenTest {
 protected:
  ~CustomersTest() override { story.Remove(); }

  // Builds the screen; with `story` the stand-in story is in place first (so
  // the screen waits for a chapter), else the screen runs without one.
  void Build(bool story = true, const std::string& kind = "main") {
    if (story) this->story.Install();
    GameObject* o = GameObject::Create("Backend");
    backend = o->AddComponent<Backend>();
    backend->enabled = false;
    Backend::startScene = false;
    backend->ApplyServerTime(DateTime::FromCivil(2026, 12, 23, 12, 0, 0));
    // The service wipes a store whose tutorial is unfinished when it starts:
    // a tutorial's keys are written after it.
    if (beforeBuild) beforeBuild();
    const std::string bp = kind == "main" ? "" : kind;
    if (!Backend::HasKey(bp + "Board")) Backend::SetString(bp + "Board", ";");
    BoardCoreOptions options;
    options.chainsJson = kCustomerChains;
    options.boardsJson = kCustomerBoards;
    options.charactersJson = kCustomerCharacters;
    options.boardKind = kind;
    screen = BuildBoardScreen(*engine_.scenes().persistentScene(), options);
    ASSERT_TRUE(screen.ok()) << screen.error;
    f = screen.field;
    customers = f->GetComponent<Customers>();
    ASSERT_NE(customers, nullptr);
    if (beforeStart) beforeStart();
    Step();  // Start
  }
  // Pointer gestures as a finger makes them.
  void Pointer(Vec3 p, bool held) { engine_.input().SetPointer(p, held); }
  void TapAt(Vec3 p) {
    Pointer(p, true);
    Step();
    Pointer(p, false);
    Step();
  }
  Vec3 CellPos(int index) { return f->Cell(index)->gameObject()->position(); }
  void TapCell(int index) { TapAt(CellPos(index)); }
  void DragTo(Vec3 from, Vec3 to) {
    Pointer(from, true);
    Step();
    for (int i = 1; i <= 10; ++i) {
      Pointer(from + (to - from) * (i / 10.0f), true);
      Step();
    }
    Pointer(to, false);
    Step();
  }
  void DragCells(int from, int to) { DragTo(CellPos(from), CellPos(to)); }
  // The chapter has loaded: the row is set up.
  void ChapterLoaded() {
    ASSERT_TRUE(links::customers);
    links::customers->InitCustomers();
    Step();
  }
  void Config(const std::string& key, const std::string& value) {
    if (!backend->remoteConfig) backend->remoteConfig.emplace();
    backend->remoteConfig->Set(key, value);
  }
  Tile* Put(const std::string& name, int cell) { return f->Spawn(f->FindTile(name), f->Cell(cell), false); }
  SpriteCharacter* Character(const std::string& name) {
    for (auto& c : f->characters)
      if (c && c->gameObject()->name == name) return SpriteCharacter::Of(c.get());
    return nullptr;
  }
  std::vector<CustomerSlot*> Cards() { return customers->Cards(); }
  static std::string Who(const CustomerSlot* c) {
    return c && c->character ? c->character->gameObject()->name : std::string();
  }
  static std::vector<std::string> Orders(const CustomerSlot* c) {
    std::vector<std::string> out;
    for (auto& o : c->orders) out.push_back(o ? o->gameObject()->name : "");
    return out;
  }
  static bool Ready(const CustomerSlot* c) { return c->completeOrder && c->completeOrder->activeSelf(); }
  // Re-matches the orders as the next frame would.
  void Match() {
    f->SetUpdateOrders();
    Step();
  }
  // Presses a card's complete button.
  void Complete(CustomerSlot* c) {
    ASSERT_TRUE(Ready(c)) << Who(c);
    c->completeOrder->GetComponent<Button>()->Click();
  }
  int Items() {
    int n = 0;
    for (int i = 0; i < GameField::kCells; ++i) n += f->TileAt(i) != nullptr;
    return n;
  }
  TopBar* topBar() { return f->GetComponent<TopBar>(); }
  static std::string TextOf(const Ref<Text>& t) { return t ? t->text : std::string(); }

  FakeStory story;
  std::function<void()> beforeBuild;  // runs once the service object is there
  std::function<void()> beforeStart;  // runs between building and the screen's start
  Backend* backend = nullptr;
  BoardScreen screen;
  GameField* f = nullptr;
  Customers* customers = nullptr;
};

}  // namespace mc::testing
