// Item rules: configuration defaults, generator drops and their counters,
// energy, unlimited energy, collectibles, recharge and the flights.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "game/board/floating_message.h"
#include "game/board/tile_move.h"
#include "tests/game/link_stand_ins.h"

namespace mc::test {
namespace {

class TileRules : public BoardTest {
 protected:
  // Taps a placed item twice (select, use) and lets the flights end.
  void Use(int cell, bool settle = true) {
    field_->selectedTile.reset();
    TapCell(cell);
    TapCell(cell);
    if (settle) Settle();
  }
  std::vector<std::string> Messages() {
    std::vector<std::string> keys;
    for (auto& c : field_->gameObject()->children())
      if (auto* m = c->GetComponent<FloatingMessage>(); m && c->activeSelf()) keys.push_back(m->key);
    return keys;
  }
  std::vector<std::string> BoardNames() {
    std::vector<std::string> out;
    for (int i = 0; i < GameField::kCells; ++i) out.push_back(NameAt(i));
    return out;
  }
};

TEST_F(TileRules, LookupsAnswerTheFirstMatchAndZeroForUnknownNames) {
  StartEmptyBoard();
  EXPECT_EQ(field_->TileLvl("optic_3"), 3);
  EXPECT_EQ(field_->TileValue("optic_3"), 9);
  EXPECT_EQ(field_->TileLvl("nope"), 0);
  EXPECT_EQ(field_->TileValue("nope"), 0);
  EXPECT_EQ(field_->TileGeneratorLvl("nope"), 0);
  EXPECT_EQ(field_->TileSequenceName("nope"), "");
  EXPECT_EQ(field_->FindTile("nope"), nullptr);
  EXPECT_EQ(field_->TileGeneratorLvl("gen_2"), 2);
  EXPECT_EQ(field_->TileGeneratorLvl("bag_5"), 1);
  EXPECT_TRUE(field_->TileMaxLvl("item_3"));
  EXPECT_FALSE(field_->TileMaxLvl("item_2"));
  EXPECT_TRUE(field_->IsEnergyTile("gen_1"));
  EXPECT_FALSE(field_->IsEnergyTile("optic_1"));
  EXPECT_EQ(field_->FindGenerator("item", false), std::vector<std::string>{"gen"});
  EXPECT_EQ(field_->FindGenerator("shelf", false), std::vector<std::string>{""});
  auto all = field_->FindGenerator("item", true);
  EXPECT_GE(std::count(all.begin(), all.end(), "gen"), 2);  // repeats are the caller's
  // A generator on the board wins over the catalogue's recharging template.
  EXPECT_EQ(field_->FindAnyGeneratorOfType("gen"), field_->FindTile("gen_1"));
  Tile* onBoard = Place("gen_2", 30);
  EXPECT_EQ(field_->FindAnyGeneratorOfType("gen"), onBoard);
  EXPECT_EQ(field_->FindAnyGeneratorOfType("optic"), nullptr);
}

TEST_F(TileRules, CatalogueLookupsFollowNewMovedRenamedAndRemovedTemplates) {
  StartEmptyBoard();
  auto& chains = field_->sequence;
  // A new chain of many names (the index grows and its probes wrap), one of
  // them also the name of an older template: the first in catalogue order wins.
  MergeSequence extra;
  extra.name = "extra";
  std::vector<Tile*> made;
  for (int i = 1; i <= 150; ++i) {
    GameObject* o = GameObject::Create(i == 150 ? "key_2" : "extra_" + std::to_string(i));
    o->SetActive(false);
    made.push_back(o->AddComponent<Tile>());
    extra.tiles.emplace_back(made.back());
  }
  chains.push_back(std::move(extra));
  for (int i = 1; i < 150; ++i) {
    ASSERT_EQ(field_->FindTile("extra_" + std::to_string(i)), made[i - 1]) << i;
    EXPECT_EQ(field_->TileLvl("extra_" + std::to_string(i)), i);
  }
  Tile* key2 = field_->FindTile("key_2");
  ASSERT_NE(key2, nullptr);
  EXPECT_NE(key2, made.back());
  EXPECT_EQ(field_->TileSequenceName("key_2"), "key");
  EXPECT_EQ(field_->FindTile("extra_150"), nullptr);

  // Moved within its chain: the lookup gives the new place.
  MergeSequence& ex = chains.back();
  std::swap(ex.tiles[0], ex.tiles[4]);
  EXPECT_EQ(field_->TileLvl("extra_1"), 5);
  EXPECT_EQ(field_->TileLvl("extra_5"), 1);

  // Renamed: the old name is gone, the new one found.
  made[9]->gameObject()->name = "renamed";
  EXPECT_EQ(field_->FindTile("extra_10"), nullptr);
  EXPECT_EQ(field_->FindTile("renamed"), made[9]);
  EXPECT_EQ(field_->TileLvl("renamed"), 10);

  // Removed: its name is unknown; the older key_2 still answers after the
  // later template of that name goes too.
  GameObject::DestroyImmediate(made[19]->gameObject());
  EXPECT_EQ(field_->FindTile("extra_20"), nullptr);
  EXPECT_EQ(field_->TileLvl("extra_20"), 0);
  GameObject::DestroyImmediate(made.back()->gameObject());
  EXPECT_EQ(field_->FindTile("key_2"), key2);
  chains.pop_back();
  EXPECT_EQ(field_->FindTile("extra_2"), nullptr);
  EXPECT_EQ(field_->TileLvl("optic_3"), 3);
}

TEST_F(TileRules, GeneratorDefaultsFollowItsGeneratorLevelAndContainerCount) {
  StartEmptyBoard();
  struct Case { const char* name; int energy; int timer; };
  // gen_1: level 1, one entry; gen_2: level 2, two entries; det_1: level 1, three entries.
  for (const Case c : {Case{"gen_1", 10, 2}, Case{"gen_2", 100, 20}, Case{"det_1", 50, 10}}) {
    Tile* t = Place(c.name, 0);
    EXPECT_EQ(t->maxEnergy, c.energy) << c.name;
    EXPECT_EQ(t->currentEnergy, c.energy) << c.name << " a new generator is full";
    EXPECT_EQ(t->rechargeTimer, c.timer) << c.name;
    field_->DestroyTile(t);
    Step();
  }
  Config("gen_1_energy", "3");
  Config("gen_1_timer", "7");
  Config("gen_1_container", "key_2,nothing,optic_1");
  Tile* t = Place("gen_1", 0);
  EXPECT_EQ(t->maxEnergy, 3);
  EXPECT_EQ(t->rechargeTimer, 7);
  ASSERT_EQ(t->container.size(), 2u);
  EXPECT_EQ(t->container[0]->gameObject()->name, "key_2");
}

// The configuration of an item name is worked out once and kept: every input
// it came from must still count, each time it changes.
TEST_F(TileRules, AnItemsConfigurationFollowsEachOfItsInputs) {
  StartEmptyBoard();
  struct Placed {
    int maxEnergy, minLvlForOrder;
    bool availableForOrder, energy;
    std::vector<std::string> container;
  };
  auto placed = [&](const char* name) {
    Tile* t = Place(name, 0);
    Placed p{t->maxEnergy, t->minLvlForOrder, t->availableForOrder, t->energy, {}};
    for (const auto& c : t->container) p.container.push_back(c ? c->gameObject()->name : "");
    field_->DestroyTile(t);
    Step();
    return p;
  };
  EXPECT_EQ(placed("gen_2").maxEnergy, 100);
  // The configuration in force, a key added, changed and taken away again.
  Config("gen_2_energy", "12");
  EXPECT_EQ(placed("gen_2").maxEnergy, 12);
  Config("gen_2_energy", "13");
  EXPECT_EQ(placed("gen_2").maxEnergy, 13);
  backend_->remoteConfig->Erase("gen_2_energy");
  EXPECT_EQ(placed("gen_2").maxEnergy, 100);
  // The template's own values are the defaults.
  Tile* tmpl = field_->FindTile("item_2");
  tmpl->minLvlForOrder = 4;
  EXPECT_EQ(placed("item_2").minLvlForOrder, 4);
  tmpl->availableForOrder = true;
  EXPECT_TRUE(placed("item_2").availableForOrder);
  // A container of two entries or more takes the tool defaults.
  Tile* gen1 = field_->FindTile("gen_1");
  EXPECT_EQ(placed("gen_1").maxEnergy, 10);
  gen1->container.emplace_back(field_->FindTile("key_1"));
  EXPECT_EQ(placed("gen_1").maxEnergy, 50);
  // The catalogue: a template before it in its chain that becomes a
  // generator raises its generator level.
  field_->FindTile("item_2")->energy = true;
  EXPECT_EQ(placed("item_2").maxEnergy, 10) << "generator level 1";
  field_->FindTile("item_1")->energy = true;
  EXPECT_EQ(placed("item_2").maxEnergy, 20) << "generator level 2";
  // A configured container list reaches every copy, and so does its removal.
  Config("gen_1_container", "optic_2");
  EXPECT_EQ(placed("gen_1").container, std::vector<std::string>{"optic_2"});
  backend_->remoteConfig->Erase("gen_1_container");
  EXPECT_EQ(placed("gen_1").container.size(), 2u);
  // Items on the board take up a new configuration when it arrives.
  Tile* onBoard = Place("gen_2", 5);
  Config("gen_2_energy", "4");
  field_->ReinitTilesOnBoard();
  EXPECT_EQ(onBoard->maxEnergy, 4);
  EXPECT_EQ(onBoard->currentEnergy, 4);
}

TEST_F(TileRules, DeterminedGeneratorsDropTheirCandidatesInTurnSharedByName) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 50);
  Place("det_1", 0);
  Place("det_1", 6);
  std::vector<std::string> dropped;
  auto drop = [&](int cell) {
    auto before = BoardNames();
    Use(cell);
    auto after = BoardNames();
    for (int i = 0; i < GameField::kCells; ++i)
      if (before[i].empty() && !after[i].empty()) dropped.push_back(after[i]);
  };
  drop(0);
  drop(6);  // the other generator of the same name continues the count
  drop(0);
  drop(0);
  EXPECT_EQ(dropped, (std::vector<std::string>{"item_1", "optic_1", "key_1", "item_1"}));
  EXPECT_EQ(Backend::GetInt("det_1Step", 0), 4);
}

TEST_F(TileRules, RaisingTheLevelAddsCandidatesAndShiftsTheCounter) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 50);
  field_->FindTile("optic_1")->minLvlForOrder = 2;  // only item_1 and key_1 at level 0
  Place("det_1", 0);
  Use(0);
  EXPECT_EQ(NameAt(1), "item_1");  // step 0 of {item_1, key_1}
  Backend::SetInt("Lvl", 2);
  TapCell(0);
  Settle();
  EXPECT_EQ(NameAt(7), "optic_1");  // step 1 of {item_1, optic_1, key_1}
}

TEST_F(TileRules, EnergyIsSpentOncePerDropAndUnlimitedEnergyFreesIt) {
  struct Case { int energy; bool unlimited; bool drops; int after; };
  for (const Case c : {Case{3, false, true, 2}, Case{0, false, false, 0}, Case{0, true, true, 0},
                       Case{5, true, true, 5}}) {
    FreshEngine();
    Backend::SetString("Board", ";");
    StartBoard();
    Backend::SetInt("Energy", c.energy);
    if (c.unlimited) Backend::SetString("UnlimEnergy", ServerNow().AddMinutes(5).ToStamp());
    bool windowOpened = false;
    BoardScreenStandIn screen(field_->screen);
    screen.showEnergyWindow = [&] { windowOpened = true; };
    Place("gen_1", 24);
    Use(24);
    EXPECT_EQ(NameAt(17) == "item_1", c.drops) << c.energy << c.unlimited;
    EXPECT_EQ(Backend::GetInt("Energy", -1), c.after) << c.energy << c.unlimited;
    EXPECT_EQ(windowOpened, !c.drops);
  }
}

TEST_F(TileRules, AFullBoardRefusesTheDropAndSpendsNothing) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 5);
  Tile* gen = Place("gen_1", 0);
  for (int i = 1; i < GameField::kCells; ++i) Place("crate_1", i);
  const int full = gen->currentEnergy;
  Use(0, false);
  EXPECT_EQ(Backend::GetInt("Energy", 0), 5);
  EXPECT_EQ(gen->currentEnergy, full);
  EXPECT_EQ(Messages(), std::vector<std::string>{""});  // the board-full text
}

TEST_F(TileRules, AnEmptyGeneratorRechargesVanishesOrWaitsToBeFed) {
  struct Case { const char* name; const char* timer; bool stays; bool recharging; };
  for (const Case c : {Case{"gen_2", "", true, true}, Case{"gen_1", "0", false, false},
                       Case{"safe_1", "0", true, false}}) {
    FreshEngine();
    Backend::SetString("Board", ";");
    Config(std::string(c.name) + "_energy", "1");
    if (*c.timer) Config(std::string(c.name) + "_timer", c.timer);
    StartBoard();
    Backend::SetInt("Energy", 5);
    Tile* g = Place(c.name, 24);
    Ref<Tile> ref(g);
    Use(24);
    EXPECT_EQ(static_cast<bool>(ref), c.stays) << c.name;
    if (!ref) continue;
    EXPECT_EQ(ref->currentEnergy, 0) << c.name;
    EXPECT_EQ(!ref->rechargeEnd.empty(), c.recharging) << c.name;
    EXPECT_EQ(ref->darkImage.get() != nullptr, c.recharging) << c.name;
    if (c.recharging) {
      ASSERT_TRUE(ref->timerIcon);
      EXPECT_TRUE(ref->timerIcon->activeSelf());
      EXPECT_FALSE(ref->_energy->activeSelf());
    }
  }
  // gen_2 also drops one of its end-of-energy items when it runs out.
  FreshEngine();
  Backend::SetString("Board", ";");
  Config("gen_2_energy", "1");
  StartBoard();
  Backend::SetInt("Energy", 5);
  Place("gen_2", 24);
  Use(24);
  int keys = 0;
  for (int i = 0; i < GameField::kCells; ++i) keys += NameAt(i) == "key_1";
  EXPECT_EQ(keys, 1);
}

TEST_F(TileRules, ATappedEmptyGeneratorSaysChargingAndItsOwnText) {
  StartEmptyBoard();
  Tile* g = Place("gen_1", 0);
  g->currentEnergy = 0;
  g->rechargeEnd = ServerNow().AddMinutes(1).ToStamp();
  Use(0, false);
  EXPECT_EQ(Messages(), (std::vector<std::string>{"charging", "gen_empty"}));
  // The message rises and fades out within its second.
  GameObject* m = nullptr;
  for (auto& c : field_->gameObject()->children())
    if (c->GetComponent<FloatingMessage>()) m = c.get();
  ASSERT_NE(m, nullptr);
  Ref<GameObject> ref(m);
  const float y0 = m->localPosition.y;
  Frames(45);
  EXPECT_NEAR(m->localPosition.y - y0, 250 * 0.75f, 5);
  EXPECT_LT(m->GetComponent<CanvasGroup>()->alpha, 0.6f);
  Frames(20);
  EXPECT_FALSE(ref);
}

TEST_F(TileRules, CollectiblesFlyToTheirCounterAndCreditTheirValue) {
  struct Case { const char* name; const char* key; int value; };
  for (const Case c : {Case{"xp_2", "Exp", 4}, Case{"energy_2", "Energy", 4}, Case{"gem_2", "Gems", 4}}) {
    FreshEngine();
    Backend::SetString("Board", ";");
    StartBoard();
    const int before = Backend::GetInt(c.key, 0);
    Tile* t = Place(c.name, 10);
    Ref<Tile> ref(t);
    Settle();
    TapCell(10);
    TapCell(10);
    EXPECT_EQ(NameAt(10), "") << "it leaves the cell at once";
    ASSERT_TRUE(ref);
    // Credited at the tap; the flight (0.625 s of fixed steps) only shows it.
    EXPECT_EQ(Backend::GetInt(c.key, 0), before + c.value) << c.name;
    Frames(20);
    ASSERT_TRUE(ref) << "still flying";
    Frames(30);
    EXPECT_EQ(Backend::GetInt(c.key, 0), before + c.value) << c.name << " not credited twice";
    EXPECT_FALSE(ref);
  }
}

TEST_F(TileRules, UnlimitedEnergyItemsAddMinutesByLevelToOneEnd) {
  struct Case { const char* name; int minutes; };
  for (const Case c : {Case{"unlimenergy_1", 1}, Case{"unlimenergy_4", 15}, Case{"unlimenergy_5", 60},
                       Case{"unlimenergy_6", 0}}) {
    FreshEngine();
    Backend::SetString("Board", ";");
    StartBoard();
    Place(c.name, 10);
    Settle();
    Use(10);
    auto end = DateTime::ParseStamp(Backend::GetString("UnlimEnergy", ""));
    ASSERT_TRUE(end) << c.name;
    EXPECT_NEAR(end->SecondsSince(ServerNow()), c.minutes * 60.0, 0.01) << c.name;
  }
  // A second one adds its minutes to the stored end.
  FreshEngine();
  Backend::SetString("Board", ";");
  StartBoard();
  Backend::SetString("UnlimEnergy", ServerNow().AddMinutes(10).ToStamp());
  Place("unlimenergy_4", 10);
  Settle();
  Use(10);
  auto end = DateTime::ParseStamp(Backend::GetString("UnlimEnergy", ""));
  ASSERT_TRUE(end);
  EXPECT_NEAR(end->SecondsSince(ServerNow()), 25 * 60.0, 0.01);
}

TEST_F(TileRules, FlightsPopInsAndPulsesAnimateOverFrames) {
  StartEmptyBoard();
  Backend::SetInt("Energy", 5);
  Place("gen_1", 24);
  Settle();
  Use(24);
  Tile* item = field_->TileAt(17);
  ASSERT_NE(item, nullptr);
  // A new drop flies 0.25 s, growing to 0.9, then pops to 1.
  Backend::SetInt("Energy", 5);
  TapCell(24);
  Tile* flying = field_->Cell(23)->incoming.get();
  ASSERT_NE(flying, nullptr);
  const Vec3 start = flying->gameObject()->position();
  Frames(5);
  EXPECT_TRUE(flying->moving);
  EXPECT_NE(flying->gameObject()->position(), start);
  EXPECT_LE(flying->gameObject()->localScale.x, 0.9f);
  Frames(15);
  EXPECT_FALSE(flying->moving);
  EXPECT_EQ(flying->Cell(), field_->Cell(23));
  Frames(20);
  EXPECT_FLOAT_EQ(flying->gameObject()->localScale.x, 1.0f);
  // A tap makes the item jelly, a hint makes it pulse; both fade.
  flying->Jelly();
  Step();
  EXPECT_GT(flying->gameObject()->localScale.x, 1.0f);
  Frames(30);
  flying->Hint();
  Step();
  EXPECT_GT(flying->gameObject()->localScale.x, 1.0f);
  Frames(120);
  EXPECT_FLOAT_EQ(flying->gameObject()->localScale.x, 1.0f);
  // A generator with energy breathes.
  Tile* gen = field_->TileAt(24);
  float most = 0;
  for (int i = 0; i < 60; ++i) {
    Step();
    most = std::max(most, gen->gameObject()->localScale.x);
  }
  EXPECT_GT(most, 1.05f);
}

TEST_F(TileRules, ShrinkAwayTakesHalfASecondThenSaves) {
  StartEmptyBoard();
  Tile* t = Place("item_1", 3);
  Settle();
  Ref<Tile> ref(t);
  field_->DetachToBoard(t);
  t->Hide();
  Frames(12);  // 0.2 s
  ASSERT_TRUE(ref);
  EXPECT_LT(t->gameObject()->localScale.x, 0.7f);
  EXPECT_GT(t->gameObject()->localScale.x, 0.4f);
  Frames(20);
  EXPECT_FALSE(ref);
  EXPECT_EQ(Backend::GetString("Board", ""), ";");
}

TEST_F(TileRules, TileMoveFliesAnythingAndCallsBack) {
  StartEmptyBoard();
  GameObject* o = GameObject::Create("thing");
  o->localPosition = {100, 100, 0};
  auto* move = o->AddComponent<TileMove>();
  int called = 0;
  move->Move({600, 1500, 0}, [&] { ++called; }, 0.5f, 9);
  Frames(18);  // 0.3 s
  EXPECT_EQ(called, 0);
  EXPECT_GT(o->localScale.x, 1.0f);
  Frames(25);
  EXPECT_EQ(called, 1);
  EXPECT_NEAR(o->position().y, 1500, 60);
  Frames(10);
  EXPECT_EQ(called, 1);
}

}  // namespace
}  // namespace mc::test
