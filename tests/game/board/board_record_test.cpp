// The board record and the storage record: exact texts, loading that skips
// what it cannot use, restarts, and the starting boards of the board kinds.
#include <gtest/gtest.h>

#include "board_test_support.h"
#include "engine/core/text_util.h"
#include "game/board/board_record.h"

namespace mc::test {
namespace {

// Checks that board and storage text written by the game can be read back, and that damaged text
// costs only the records it spoils. Most tests put text under the "Board" key of the device store
// or let Save write it, then start the board, whose first frame does the loading, and look at the
// cells. The store outlives StartEngine, so calling StartEngine again acts as a restart and the
// order of calls matters: engine first, then stored text and configuration, then the board. Later
// tests start boards with no stored text and compare the starting layout, then feed broken content
// to the builder and match its error text.
class BoardRecord : public BoardTest {};

// A board record is column, row, name, locked, energy and recharge stamp, closed by a semicolon; a
// storage record has the same order without the locked field. An empty stamp still leaves its
// comma, so the text ends in ",;".
TEST_F(BoardRecord, RecordsAreWrittenByteForByte) {
  EXPECT_EQ(FormatBoardRecord(2, 3, "optic_1", true, 0, ""), "2,3,optic_1,1,0,;");
  EXPECT_EQ(FormatStorageRecord(4, 6, "shelf_2", 0, ""), "4,6,shelf_2,0,;");
  StartEmptyBoard();
  // A cell index is column + 7 * row, so 2 + 7 * 3 = 23 is written as "2,3", and index 40 below
  // comes out as "5,5".
  Place("optic_1", 2 + 7 * 3, true);
  Tile* gen = Place("gen_1", 40);
  gen->currentEnergy = 0;
  gen->rechargeEnd = "5249157846370000000";
  field_->Save();
  EXPECT_EQ(Backend::GetString("Board", ""), "2,3,optic_1,1,0,;5,5,gen_1,0,0,5249157846370000000;");
}

TEST_F(BoardRecord, AnEmptyBoardIsStoredAsASemicolonAndReadsBackEmpty) {
  StartEmptyBoard();
  Place("item_1", 3);
  Settle();
  field_->RemoveTileFromBoard("item_1");
  Step();
  field_->Save();
  // The fallback "missing" tells a stored ";" from a key that was never written. The difference
  // matters because a board without stored text gets the starting layout instead of staying empty.
  EXPECT_EQ(Backend::GetString("Board", "missing"), ";");
  StartEngine();
  StartBoard();
  for (int i = 0; i < GameField::kCells; ++i) EXPECT_EQ(NameAt(i), "") << i;
}

TEST_F(BoardRecord, LoadingSkipsEveryRecordItCannotUse) {
  StartEngine();
  // The usable records land in row 1, where the index is column + 7: columns 1, 3 and 4 are cells
  // 8, 10 and 11. Cell 9 would be the xp_1 record, which must leave it empty.
  Backend::SetString("Board",
                     "x,1,optic_1,0,0,;"        // column not a number
                     "1,1;"                     // too few fields
                     "7,1,optic_1,0,0,;"        // outside the grid
                     "1,9,optic_1,0,0,;"        // outside the grid
                     "-1,0,optic_1,0,0,;"       // outside the grid
                     "1,1,nothing,0,0,;"        // not in the catalogue
                     "2,1,xp_1,0,0,;"           // pays at once: dropped on reload
                     "1,1,optic_2,1,0,;"        // kept
                     "1,1,optic_3,0,0,;"        // same cell again: the first stays
                     "3,1,key_1,1;"             // short record: locked, no energy
                     "4,1,item_2;"              // name only
                     ";;,;");
  StartBoard();
  EXPECT_EQ(NameAt(8), "optic_2");
  EXPECT_TRUE(field_->TileAt(8)->locked);
  EXPECT_EQ(NameAt(9), "");
  EXPECT_EQ(NameAt(10), "key_1");
  EXPECT_TRUE(field_->TileAt(10)->locked);
  EXPECT_EQ(NameAt(11), "item_2");
  // Counting the whole grid catches a bad record that was placed in some other cell instead of
  // being skipped; the named cells alone would not show it.
  int items = 0;
  for (int i = 0; i < GameField::kCells; ++i) items += field_->TileAt(i) != nullptr;
  EXPECT_EQ(items, 3);
  EXPECT_TRUE(Log::Contains("skipped"));
  // Loading writes nothing.
  EXPECT_EQ(Backend::GetString("Board", "").substr(0, 5), "x,1,o");
}

TEST_F(BoardRecord, LoadingMarksEachPlacedItemFoundAndAsksForHintsOnlyWhenItPlacedAny) {
  StartEngine();
  Backend::SetString("Board", "0,0,key_1,0,0,;1,0,key_1,0,0,;2,0,optic_2,0,0,;3,0,key_1,0,0,;"
                              "4,0,nothing,0,0,;5,0,item_2,0,0,;");
  // The key exists but holds 0, so the load has to set the value to 1 and not merely notice that
  // the key is there.
  Backend::SetInt("Founditem_2", 0);
  StartBoard();
  for (const char* name : {"key_1", "optic_2", "item_2"})
    EXPECT_EQ(Backend::GetInt(std::string("Found") + name, 0), 1) << name;
  EXPECT_FALSE(Backend::HasKey("Foundnothing"));

  // A reload places the same items again: the keys are seen to anew.
  Backend::DeleteKey("Foundkey_1");
  field_->hintUpdated = 0;
  field_->ReloadFromStore();
  EXPECT_EQ(Backend::GetInt("Foundkey_1", 0), 1);
  // Five items are placed by this reload, yet the counter rises by one: hints are asked for once
  // per load, not once per item.
  EXPECT_EQ(field_->hintUpdated, 1);
  EXPECT_EQ(NameAt(3), "key_1");

  // After a load, each placement marks its item on its own again.
  Backend::DeleteKey("Foundkey_1");
  Place("key_1", 20);
  EXPECT_EQ(Backend::GetInt("Foundkey_1", 0), 1);

  // A stored board with nothing to place leaves the hints alone.
  Backend::SetString("Board", "4,0,nothing,0,0,;");
  field_->hintUpdated = 0;
  field_->ReloadFromStore();
  EXPECT_EQ(field_->hintUpdated, 0);
}

TEST_F(BoardRecord, ALoadFindsTemplatesRenamedOrAddedBeforeIt) {
  StartEmptyBoard();
  // Renamed: the same number of templates, so only a lookup notices.
  field_->FindTile("key_2")->gameObject()->name = "key_two";
  // The old name key_2 must now fail while key_two is found twice, so a name lookup kept from the
  // first load would give itself away in both directions.
  Backend::SetString("Board", "0,0,key_2,0,0,;1,0,key_two,0,0,;2,0,optic_1,0,0,;3,0,key_two,0,0,;");
  field_->ReloadFromStore();
  EXPECT_EQ(NameAt(0), "");
  EXPECT_EQ(NameAt(1), "key_two");
  EXPECT_EQ(NameAt(2), "optic_1");
  EXPECT_EQ(NameAt(3), "key_two");
  EXPECT_TRUE(Log::Contains("\"0,0,key_2,0,0,\" skipped: no such item"));

  // Added: a chain with a new template, and a later template of a known name
  // (the first in catalogue order stays the one placed).
  GameObject* added = GameObject::Create("fresh_1", field_->FindTile("optic_1")->gameObject()->parent());
  added->SetActive(false);
  Tile* fresh = added->AddComponent<Tile>();
  GameObject* twin = GameObject::Create("optic_1", added->parent());
  twin->SetActive(false);
  Tile* later = twin->AddComponent<Tile>();
  MergeSequence chain;
  chain.name = "fresh";
  // The second optic_1 sits in a chain appended at the end, so the template in the "optic" chain
  // still comes first in catalogue order.
  chain.tiles = {Ref<Tile>(fresh), Ref<Tile>(later)};
  field_->sequence.push_back(std::move(chain));
  Backend::SetString("Board", "0,0,fresh_1,0,0,;1,0,optic_1,0,0,;");
  field_->ReloadFromStore();
  EXPECT_EQ(NameAt(0), "fresh_1");
  EXPECT_EQ(NameAt(1), "optic_1");
  EXPECT_EQ(field_->TileSequenceName(NameAt(1)), "optic");
}

TEST_F(BoardRecord, UnreadableEnergyAndStampAreMissingNotFatal) {
  StartEngine();
  // The first record has a word for both energy and stamp; the second has a valid energy of 3 and
  // a stamp with too many digits for a 64-bit number.
  Backend::SetString("Board", "1,1,gen_1,0,lots,tomorrow;2,1,gen_1,0,3,99999999999999999999999;");
  StartBoard();
  Tile* a = field_->TileAt(8);
  Tile* b = field_->TileAt(9);
  ASSERT_TRUE(a && b);
  // Energy missing means 0, which starts a recharge now; a bad stamp is no stamp.
  EXPECT_EQ(a->currentEnergy, 0);
  auto end = DateTime::ParseStamp(a->rechargeEnd);
  ASSERT_TRUE(end.has_value());
  // The fixture gives gen_1 a timer of 2 minutes, so the new stamp should lie about 120 seconds
  // after the server time.
  EXPECT_NEAR(end->SecondsSince(ServerNow()), a->rechargeTimer * 60.0, 1);
  EXPECT_EQ(b->currentEnergy, 3);
  // With energy left, no recharge starts, so the rejected stamp leaves an empty one behind instead
  // of being replaced.
  EXPECT_EQ(b->rechargeEnd, "");
  EXPECT_TRUE(Log::Contains("not a date-time stamp"));
  EXPECT_TRUE(Log::Contains("energy is not a number"));
  Frames(3);  // and the frames run on
  EXPECT_EQ(b->currentEnergy, 3);
}

TEST_F(BoardRecord, RandomJunkNeverCrashesTheLoaderAndStaysInsideTheGrid) {
  // Commas and semicolons are repeated to make separators more frequent, so the junk breaks into
  // many short records. The fixture seeds the generator with 7, which makes a failing round
  // repeatable.
  const std::string alphabet = "0123456789,;,;,;-_ optic_1gen_12345xp";
  for (int round = 0; round < 60; ++round) {
    StartEngine();
    std::string junk;
    const int len = Random::Range(0, 200);
    for (int i = 0; i < len; ++i) junk += alphabet[Random::Range(0, static_cast<int>(alphabet.size()))];
    // Every third round puts a good record in front. Since the first record for a cell wins, no
    // junk after it may displace the item at 3 + 7 * 4 = 31.
    if (round % 3 == 0) junk = "3,4,optic_1,1,0,;" + junk;
    Backend::SetString("Board", junk);
    StartBoard();
    Frames(2);
    for (auto& c : field_->field) {
      ASSERT_TRUE(c);
      // A cell with two children would mean that two records were placed on top of each other.
      EXPECT_LE(c->gameObject()->childCount(), 1u) << junk;
    }
    if (round % 3 == 0) {
      EXPECT_EQ(NameAt(3 + 7 * 4), "optic_1") << junk;
    }
  }
}

TEST_F(BoardRecord, ABoardSurvivesARestartWithLocksEnergyAndRunningRecharges) {
  StartEmptyBoard();
  Place("optic_2", 12, true);
  Tile* gen = Place("gen_1", 20);
  Place("safe_1", 21)->currentEnergy = 7;
  Settle();
  gen->currentEnergy = 0;
  gen->rechargeEnd = ServerNow().AddMinutes(1).ToStamp();
  gen->StartRecharge();
  field_->Save();
  const std::string saved = Backend::GetString("Board", "");

  // The stamp lies one minute after ServerNow, so a restart 30 seconds in must leave about 30
  // seconds to run.
  StartEngine(ServerNow().AddSeconds(30));
  StartBoard();
  EXPECT_EQ(field_->BoardText(), saved);
  EXPECT_TRUE(field_->TileAt(12)->locked);
  ASSERT_NE(field_->TileAt(12)->bag.get(), nullptr);
  EXPECT_EQ(field_->TileAt(21)->currentEnergy, 7);
  Tile* g = field_->TileAt(20);
  EXPECT_EQ(g->currentEnergy, 0);
  EXPECT_NE(g->darkImage.get(), nullptr);  // shaded while recharging
  EXPECT_NEAR(g->RemainTime(), 30, 0.5);
  // ServerNow is a fixed moment, so this is 61 seconds after the original start, one second past
  // the stored end. The refill itself happens in the next frame.
  SetTime(ServerNow().AddSeconds(61));
  Step();
  EXPECT_EQ(g->currentEnergy, g->maxEnergy);
  EXPECT_EQ(g->rechargeEnd, "");
  EXPECT_EQ(g->darkImage.get(), nullptr);
}

TEST_F(BoardRecord, AnEmptySavedGeneratorStartsARechargeOnlyWhenItRecharges) {
  struct Case { const char* timer; bool recharges; };
  // An empty timer text means no override, so the catalogue's 2 minutes apply; "0" turns
  // recharging off, and the generator then stays empty without a stamp.
  for (const Case c : {Case{"", true}, Case{"0", false}}) {
    StartEngine();
    // The setting belongs to the service object that StartEngine has just created, and it must be
    // in place before the board is built and loaded.
    if (*c.timer) Config("gen_1_timer", c.timer);
    Backend::SetString("Board", "0,0,gen_1,0,0,;");
    StartBoard();
    Tile* g = field_->TileAt(0);
    ASSERT_NE(g, nullptr);
    EXPECT_EQ(g->currentEnergy, 0);
    EXPECT_EQ(!g->rechargeEnd.empty(), c.recharges) << c.timer;
    if (c.recharges) {
      EXPECT_NEAR(g->RemainTime(), g->rechargeTimer * 60.0f, 1);
    }
  }
}

TEST_F(BoardRecord, RechargeEndsAcrossARestartFollowTheStoredStamp) {
  // Minutes between the stored end and the restart: past ends fill on the first frame.
  for (int minutes : {-120, -1, 1, 30}) {
    StartEngine();
    const std::string end = ServerNow().AddMinutes(minutes).ToStamp();
    Backend::SetString("Board", "0,0,gen_1,0,0," + end + ";");
    StartBoard();
    Step();
    Tile* g = field_->TileAt(0);
    ASSERT_NE(g, nullptr);
    if (minutes < 0) {
      EXPECT_EQ(g->currentEnergy, g->maxEnergy) << minutes;
      EXPECT_EQ(g->rechargeEnd, "") << minutes;
    } else {
      EXPECT_EQ(g->currentEnergy, 0) << minutes;
      // A recharge still running keeps the stored stamp unchanged; restarting it on load would
      // push the end further away with each restart.
      EXPECT_EQ(g->rechargeEnd, end) << minutes;
    }
  }
}

TEST_F(BoardRecord, BubbleItemsAreLostOnReloadAndLockedItemsStayLocked) {
  StartEmptyBoard();
  Tile* t = Place("optic_3", 10);
  Place("optic_1", 11, true);
  // Hanging an object in the bubble field is what marks the item as a bubble item; its neighbour
  // at 11 is the control that must survive.
  t->bubble = GameObject::Create("bubble", t->gameObject());
  field_->Save();
  StartEngine();
  StartBoard();
  EXPECT_EQ(NameAt(10), "");
  EXPECT_TRUE(field_->TileAt(11)->locked);
}

TEST_F(BoardRecord, StorageRecordsReadBackWithMissingFieldsLogged) {
  struct Case { const char* text; bool ok; std::optional<int> x, y; const char* name; int energy; const char* end; };
  // One unreadable coordinate drops both, as "a,6" shows, while the item itself is kept. Without a
  // name the record is refused altogether.
  const Case cases[] = {
      {"4,6,shelf_2,0,", true, 4, 6, "shelf_2", 0, ""},
      {"4,6,gen_1,3,5249157846370000000", true, 4, 6, "gen_1", 3, "5249157846370000000"},
      {"a,6,gen_1,3", true, std::nullopt, std::nullopt, "gen_1", 3, ""},
      {"4,6,gen_1,x,junk", true, 4, 6, "gen_1", 0, ""},
      {"4,6", false, {}, {}, "", 0, ""},
  };
  for (const auto& c : cases) {
    auto r = ParseStorageRecord(c.text);
    ASSERT_EQ(r.has_value(), c.ok) << c.text;
    // A refused record has no fields to compare, and reading through the empty optional would be
    // undefined.
    if (!r) continue;
    EXPECT_EQ(r->x, c.x) << c.text;
    EXPECT_EQ(r->y, c.y) << c.text;
    EXPECT_EQ(r->name, c.name);
    EXPECT_EQ(r->energy, c.energy) << c.text;
    EXPECT_EQ(r->rechargeEnd, c.end) << c.text;
  }
  // The empty pieces between the two semicolons and after the last one are not counted as records.
  EXPECT_EQ(StorageRecords("a;;b;").size(), 2u);
}

// ------------------------------------------------------- starting boards

class StartingBoard : public BoardTest {};

// The open cells are a 3 by 3 block plus one cell above and one below its middle column: 9 + 2 =
// 11. The grid has 63 cells, which leaves the 52 crates counted in the test.
bool OpenArea(int x, int y) {
  if (y == 2 || y == 6) return x == 3;
  return y >= 3 && y <= 5 && x >= 2 && x <= 4;
}

TEST_F(StartingBoard, EachBoardKindFollowsTheTableCellByCell) {
  struct Kind { const char* kind; const char* prefix; const char* centre; bool optic; };
  for (const Kind k : {Kind{"main", "", "bag_5", true}, Kind{"fair", "fair", "tent_1", false},
                       Kind{"christmas", "christmas", "christmashouse_1", false}}) {
    StartEngine();
    StartBoard(k.kind, true);
    int crates = 0;
    for (int i = 0; i < GameField::kCells; ++i) {
      const int x = i % 7, y = i / 7;
      const std::string name = NameAt(i);
      // The centre and the optic cell both lie inside OpenArea, so they must be tested before it,
      // or they would be expected to be empty.
      if (x == 3 && y == 4) {
        EXPECT_EQ(name, k.centre) << k.kind;
        EXPECT_FALSE(field_->TileAt(i)->locked);
      } else if (x == 2 && y == 3) {
        EXPECT_EQ(name, k.optic ? "optic_1" : "") << k.kind;
        if (k.optic) {
          EXPECT_TRUE(field_->TileAt(i)->locked);
        }
      } else if (OpenArea(x, y)) {
        EXPECT_EQ(name, "") << k.kind << " " << i;
      } else {
        EXPECT_EQ(name, "crate_1") << k.kind << " " << i;
        ++crates;
      }
    }
    EXPECT_EQ(crates, 52) << k.kind;
    EXPECT_EQ(Backend::GetInt("Foundcrate_1", 0), 1);
    // Extra frames give a delayed save the chance to show itself before the key is looked for.
    Frames(5);
    EXPECT_FALSE(Backend::HasKey(std::string(k.prefix) + "Board")) << "placing the start saves nothing";
  }
}

TEST_F(StartingBoard, TheBuiltInContentLoadsAndBrokenContentNamesItsFault) {
  StartEngine();
  StartBoard("main", true);
  // Lower bounds let the real content grow without breaking the test.
  EXPECT_GE(field_->sequence.size(), 20u);
  for (const char* name : {"bag_5", "optic_1", "crate_1", "tent_1", "christmashouse_1", "energy_1",
                           "shelf_5", "card", "chest", "set_1_3", "xp_1", "coin_1", "gem_1",
                           "unlimenergy_1", "ticket_1"})
    EXPECT_NE(field_->FindTile(name), nullptr) << name;
  EXPECT_GE(field_->characters.size(), 6u);

  BoardCoreOptions o;
  // The template has no name of its own, so the message calls it "a_1", from the chain name and
  // its place. The characters and boards stay valid, and the error expected here is the one in the
  // chains.
  o.chainsJson = R"({"chains": [{"name": "a", "tiles": [{"sprite": "optic_1", "container": ["zz_9"]}]}]})";
  o.charactersJson = kCharacters;
  o.boardsJson = kBoards;
  BoardCore broken = BuildBoardCore(o);
  EXPECT_FALSE(broken.ok());
  EXPECT_NE(broken.error.find("chains.json: chain \"a\", template \"a_1\": field \"container\": unknown item \"zz_9\""),
            std::string::npos) << broken.error;
  o.chainsJson = R"({"chains": [{"name": "a", "tiles": [{"sprite": "optic_1", "maxEnergy": "ten"}]}]})";
  EXPECT_NE(BuildBoardCore(o).error.find("field \"maxEnergy\": must be a whole number"), std::string::npos);
  o.chainsJson = R"({"chains": [{"name": "a", "tiles": [{"sprite": "optic_1", "maxEnergie": 1}]}]})";
  EXPECT_NE(BuildBoardCore(o).error.find("field \"maxEnergie\": unknown field"), std::string::npos);
  o.chainsJson = R"({"chains": [{"name": "a", "tiles": [{"sprite": "no_such_picture"}]}]})";
  EXPECT_NE(BuildBoardCore(o).error.find("field \"sprite\": no picture"), std::string::npos);
  // Working chains are put back first, so that the unknown card is the fault that gets reported.
  o.chainsJson = kChains;
  o.charactersJson = R"({"characters": [{"name": "x", "card": "nope"}]})";
  EXPECT_NE(BuildBoardCore(o).error.find("characters.json: character \"x\": field \"card\": unknown item \"nope\""),
            std::string::npos);
}

}  // namespace
}  // namespace mc::test
