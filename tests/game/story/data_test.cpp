// The data factory as chapter texts call it, the restriction texts, chapter
// ids and restore-entry texts.
#include "game/story/chapter_id.h"
#include "game/story/restore_entry.h"
#include "tests/game/story/story_test_support.h"

namespace mc::testing {
namespace {

// Evaluates df expressions in Lua and checks the native records that come back, then checks plain
// C++ helpers for relations, chapter ids and stored entry texts. The fixture builds a runner and
// marks the chapter as started, so no chapter loads and only the script and the data factory are
// used. Make wraps an expression in a global Lua function and calls it with the factory. The tests
// then cast the returned record to the kind they expect, or expect null where the factory refuses
// its input. Tables of cases run under SCOPED_TRACE, so a failure names its row.
class DataTest : public StoryTest {
 protected:
  DataTest() {
    MakeRunner();
    runner_->chapterStarted = true;
  }
  // Calls `fn(df)` defined by `chunk` and returns the record it makes.
  script::Record* Make(const std::string& expr) {
    // Each call replaces the global Lua function Make, so only the latest expression counts.
    // EXPECT is used because gtest's ASSERT macros need a function that returns void; after a bad
    // expression the call below still runs.
    EXPECT_TRUE(Lua("function Make(df) return " + expr + " end"));
    return runner_->script->CallGlobalForRecord("Make", runner_->dataFactory->object());
  }
};

// In Lua, df:Character(...) passes df as a hidden first argument and df.Character(...) does not.
// The factory has to tell them apart, or the uid and the name key would shift by one place.
TEST_F(DataTest, BothCallFormsMakeTheSameRecord) {
  for (const char* form : {"df:Character('anna', 'name_anna')", "df.Character('anna', 'name_anna')"}) {
    SCOPED_TRACE(form);
    auto* c = dynamic_cast<CharacterData*>(Make(form));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->uid, "anna");
    EXPECT_EQ(c->localizedNameKey, "name_anna");
  }
}

// Fractions are cut toward zero without a log line, so 2.9 gives 2 and 3.7 gives 3. Values outside
// the field's range are clamped and logged: 70000 becomes 65535, -5 becomes 0 and 2^40 becomes
// 2147483647. A nil number reads as 0 and a nil array as empty, also without a log line.
TEST_F(DataTest, NumbersConvertToTheRecordsWidths) {
  struct Case {
    const char* args;
    int num, actionCount;
    std::vector<std::uint16_t> deps;
    bool clampLogged;
  };
  const Case cases[] = {
      {"3, 't', {1, 2}, {}, 2", 3, 2, {1, 2}, false},
      {"2.9, 't', {}, {}, 3.7", 2, 3, {}, false},
      {"70000, 't', {-5}, {}, 1", 65535, 1, {0}, true},
      {"-1, 't', {}, {}, 2^40", 0, 2147483647, {}, true},
      {"nil, nil, nil, nil, nil", 0, 0, {}, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.args);
    Log::ClearCaptured();
    // The row supplies the first five arguments: number, text key, dependencies, actions and
    // action count. The cost list and a last empty table are the same for every row.
    auto* m = dynamic_cast<MissionData*>(Make(std::string("df:Mission(") + k.args + ", {'optic_3'}, {})"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->num, k.num);
    EXPECT_EQ(m->actionCount, k.actionCount);
    EXPECT_EQ(m->dependencies, k.deps);
    EXPECT_EQ(m->actionCost, std::vector<std::string>{"optic_3"});
    EXPECT_EQ(Log::Contains("out of range"), k.clampLogged);
  }
  // The limit on missions at once is narrower than a mission number: 300 is clamped to 255. The
  // mission given in the list must still arrive.
  auto* i = dynamic_cast<InvestigationData*>(Make("df:Investigation(300, {df:Mission(0, 'a', {}, {}, 1, {}, {})})"));
  ASSERT_NE(i, nullptr);
  EXPECT_EQ(i->maxMissionsAtOnce, 255);
  ASSERT_EQ(i->missions.size(), 1u);
  auto* a = dynamic_cast<MissionActionData*>(Make("df:ActionWithTimer(90.5, 'hurry')"));
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(a->type, static_cast<int>(MissionActionType::WithTimer));
  EXPECT_EQ(a->timerSeconds, 90);
  auto* s = dynamic_cast<MissionActionData*>(Make("df:SimpleAction()"));
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->type, 1);
  EXPECT_EQ(s->timerSeconds, 0);
  EXPECT_TRUE(s->localizedMotivationTextKey.empty());
  // The action type can be given by name; 'NextChapter' must resolve to the stored number 3.
  auto* n = dynamic_cast<MissionActionData*>(Make("df:Action('NextChapter', 0, 'go')"));
  ASSERT_NE(n, nullptr);
  EXPECT_EQ(n->type, 3);
}

// A relation is a set of flags: 1 for equal, 2 for less, 4 for greater. So "<=" is 2 + 1 = 3 and
// ">=" is 4 + 1 = 5. The match is exact: "=>", "==" and a leading space are all refused, and the
// refusal yields a nil record rather than one with relation 0.
TEST_F(DataTest, RestrictionsAreNilForUnknownTexts) {
  struct Case {
    const char* text;
    int relation;  // 0: nil
  };
  const Case relations[] = {{">", 4}, {"<", 2}, {">=", 5}, {"<=", 3}, {"=", 1},
                            {"=>", 0}, {" >", 0}, {"==", 0}, {"", 0}, {"nil", 0}};
  for (const auto& k : relations) {
    SCOPED_TRACE(k.text);
    // The row "nil" stands for Lua's nil and goes in without quotes; every other text becomes a
    // Lua string, including the empty one.
    const std::string arg = std::string(k.text) == "nil" ? "nil" : "'" + std::string(k.text) + "'";
    auto* r = Make("df:InvestigationRestriction(3, " + arg + ")");
    if (k.relation == 0) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    auto* d = dynamic_cast<InteractiveActionRestrictionData*>(r);
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->relation, k.relation);
    EXPECT_EQ(d->value, 3);
    EXPECT_EQ(d->type, InteractiveActionRestrictionType::InvestigationProgress);
  }
  // Words match in any letter case, and the doubled symbols are accepted as well. A single "&" is
  // not, and an unknown operator makes the whole union nil.
  const std::pair<const char*, LogicOperator> ops[] = {
      {"and", LogicOperator::And}, {"AND", LogicOperator::And}, {"&&", LogicOperator::And},
      {"Or", LogicOperator::Or},   {"||", LogicOperator::Or},   {"nand", LogicOperator::None},
      {"&", LogicOperator::None},  {"", LogicOperator::None}};
  for (const auto& [text, op] : ops) {
    SCOPED_TRACE(text);
    auto* r = Make(std::string("df:InvestigationRestrictionUnion('") + text +
                   "', {df:InvestigationRestriction(1, '>'), df:InvestigationRestriction(1, 'x')})");
    if (op == LogicOperator::None) {
      EXPECT_EQ(r, nullptr);
      continue;
    }
    auto* u = dynamic_cast<InteractiveActionRestrictionUnionData*>(r);
    ASSERT_NE(u, nullptr);
    EXPECT_EQ(u->logicType, op);
    // The unknown relation became nil and ended the sequence there.
    EXPECT_EQ(u->restrictions.size(), 1u);
  }
}

// One matching flag is enough: with ">=", 3 against 3 passes by the equal flag and 4 against 3 by
// the greater flag. Relation 0 has no flags, so it fails even for equal values, and an unparsed
// relation can never let a check through.
TEST(MathRelationTest, ChecksEveryFlag) {
  const int atLeast = TryParseMathRelation(">=");
  EXPECT_TRUE(CheckMathRelation(atLeast, 3, 3));
  EXPECT_TRUE(CheckMathRelation(atLeast, 4, 3));
  EXPECT_FALSE(CheckMathRelation(atLeast, 2, 3));
  EXPECT_TRUE(CheckMathRelation(TryParseMathRelation("<"), 2, 3));
  EXPECT_FALSE(CheckMathRelation(TryParseMathRelation("<"), 3, 3));
  EXPECT_FALSE(CheckMathRelation(0, 3, 3));
}

TEST_F(DataTest, AChapterCarriesItsComicsAndAnObjectItsFlattenedActions) {
  auto* c = dynamic_cast<ChapterData*>(Make(
      "df:Chapter(1, 4, 'title', {df:Character('vesperin', 'n')}, {df:Location('office', {'office'})},"
      " {df:KeyPointPage(0, 'kp', {})}, df:Newspaper('n', 't', 'a', 'w'),"
      " {df:ReturningNotificationsKeyPoint(2, {df:ReturningNotification('t', 'd')})})"));
  ASSERT_NE(c, nullptr);
  ASSERT_NE(c->keyPointsComics, nullptr);
  // The script passes only a list of pages; the comics record takes its season and number from the
  // chapter's own arguments, here 1 and 4.
  EXPECT_EQ(c->keyPointsComics->season, 1);
  EXPECT_EQ(c->keyPointsComics->chapter, 4);
  EXPECT_EQ(c->keyPointsComics->pages.size(), 1u);
  ASSERT_NE(c->newspaper, nullptr);
  EXPECT_EQ(c->newspaper->localizedAuthorKey, "w");
  ASSERT_EQ(c->notifications.size(), 1u);
  EXPECT_EQ(c->notifications[0]->dependency, 2);

  // The function must exist before the next expression is evaluated, since an undefined global is
  // nil in Lua and would give an action without a function.
  ASSERT_TRUE(Lua("function a() end"));
  auto* o = dynamic_cast<InteractiveObjectData*>(Make(
      "df:InteractiveObject('desk', {{df:InteractiveAction(a, nil, {'anna'}, true),"
      " df:InteractiveAction(nil, nil, nil, false)}, {}, {df:InteractiveAction(a, nil, {}, false)}})"));
  ASSERT_NE(o, nullptr);
  // The list mixes a table of two actions, an empty table and a bare action. Flattening keeps the
  // order and drops the empty table: 2 + 0 + 1 = 3.
  ASSERT_EQ(o->actions.size(), 3u);
  EXPECT_TRUE(o->actions[0]->allowLocked);
  EXPECT_EQ(o->actions[0]->characterUids, std::vector<std::string>{"anna"});
  // Nil arrays are empty arrays.
  EXPECT_TRUE(o->actions[1]->characterUids.empty());
  EXPECT_FALSE(o->actions[1]->value);
  EXPECT_TRUE(o->actions[2]->value);
  // A nil list still makes an object, one with no actions, so callers can loop over it without a
  // special case.
  auto* empty = dynamic_cast<InteractiveObjectData*>(Make("df:InteractiveObject('x', nil)"));
  ASSERT_NE(empty, nullptr);
  EXPECT_TRUE(empty->actions.empty());
  auto* env = dynamic_cast<InteractiveEnvironmentData*>(
      Make("df:InteractiveEnvironment({df:InteractiveLocation('office', nil)})"));
  ASSERT_NE(env, nullptr);
  EXPECT_TRUE(env->locations[0]->interactiveObjects.empty());
}

TEST_F(DataTest, ScriptsReadRecordFieldsAndCannotMixRecordKinds) {
  EXPECT_TRUE(Lua(R"(
    function Make(df)
      local c = df:Chapter(2, 5, 'title', {df:Character('vesperin', 'name_v')}, {}, {}, nil, {})
      assert(c.season == 2 and c.num == 5 and c.characters[1].uid == 'vesperin')
      assert(c.keyPointsComics.chapter == 5 and c.newspaper == nil)
      return c
    end)"));
  // The chunk above is a whole function body, not an expression, so it is called directly instead
  // of through the helper. A failed assert in it raises a Lua error and no record comes back.
  EXPECT_NE(runner_->script->CallGlobalForRecord("Make", runner_->dataFactory->object()), nullptr);
  Log::ClearCaptured();
  // One element of the wrong kind refuses the whole investigation. The log counts elements from 1,
  // as Lua does.
  EXPECT_EQ(Make("df:Investigation(1, {df:Character('a', 'b')})"), nullptr);
  EXPECT_TRUE(Log::Contains("element 1 must be a MissionData, not a CharacterData"));
}

TEST(ChapterIdTest, IdsResourceIdsAndTwins) {
  struct Case {
    int season, num;
    const char* id;
    const char* resource;
    bool twin;
  };
  // An id joins season and number without a separator, so season 1 chapter 12 and season 11
  // chapter 2 both read "chapter112"; resource ids pad both to two digits and stay distinct. A
  // twin exists only if the digits can be split another way without a leading zero: "10" and "010"
  // cannot be, while "1234" also reads as 1 and 234.
  const Case cases[] = {
      {0, 0, "chapter00", "s00c00", false},  {0, 1, "chapter01", "s00c01", false},
      {1, 12, "chapter112", "s01c12", true}, {11, 2, "chapter112", "s11c02", true},
      {1, 0, "chapter10", "s01c00", false},  {0, 10, "chapter010", "s00c10", false},
      {12, 34, "chapter1234", "s12c34", true},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.id);
    EXPECT_EQ(MakeChapterId(k.season, k.num), k.id);
    EXPECT_EQ(ChapterResourceId(k.season, k.num), k.resource);
    EXPECT_EQ(ChapterIdTwin(k.season, k.num).has_value(), k.twin);
  }
  EXPECT_EQ(ChapterIdTwin(1, 12), std::make_pair(11, 2));
  EXPECT_EQ(MakeChapterIdWithScene("chapter01", 3), "chapter01_3");
}

TEST(RestoreEntryTest, StoredTexts) {
  struct Case {
    const char* text;
    bool ok;
    RestoreEntry::Kind kind;
    const char* name;
    const char* anim;
    int x, y;
  };
  using K = RestoreEntry::Kind;
  // Rows with ok false are checked only for refusal and a reason, so their other columns have no
  // effect. A move needs exactly two whole numbers; "12", "1,2,3" and "1.5,2" all fail.
  const Case cases[] = {
      {"Door=disable", true, K::Disable, "Door", "", 0, 0},
      {"Door=enable", true, K::Enable, "Door", "", 0, 0},
      {"Cat=animend=Sleep", true, K::AnimEnd, "Cat", "Sleep", 0, 0},
      {"Maid=move=125,-40", true, K::Move, "Maid", "", 125, -40},
      {"Maid==move==3,4", true, K::Move, "Maid", "", 3, 4},  // empty pieces are dropped
      {"Maid=move=", false, K::Move, "", "", 0, 0},
      {"Maid=move=12", false, K::Move, "", "", 0, 0},
      {"Maid=move=1,2,3", false, K::Move, "", "", 0, 0},
      {"Maid=move=a,b", false, K::Move, "", "", 0, 0},
      {"Maid=move=1.5,2", false, K::Move, "", "", 0, 0},
      {"Cat=animend", false, K::AnimEnd, "", "", 0, 0},
      {"Door=open", false, K::Enable, "", "", 0, 0},
      {"Door", false, K::Enable, "", "", 0, 0},
      {"", false, K::Enable, "", "", 0, 0},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.text);
    std::string why;
    auto e = ParseRestoreEntry(k.text, &why);
    ASSERT_EQ(e.has_value(), k.ok) << why;
    if (!k.ok) {
      EXPECT_FALSE(why.empty());
      continue;
    }
    EXPECT_EQ(e->kind, k.kind);
    EXPECT_EQ(e->name, k.name);
    EXPECT_EQ(e->animation, k.anim);
    EXPECT_EQ(e->x, k.x);
    EXPECT_EQ(e->y, k.y);
  }
  // Positions are stored in tenths, cut toward zero: 12.58 gives 125, and -4.07 gives -40 where
  // rounding down would give -41. A value such as -0.05 must come out as "0", not "-0". Put after
  // "Maid=", the first text is the move entry parsed in the table above.
  EXPECT_EQ(MoveStateText(12.58f, -4.07f), "move=125,-40");
  EXPECT_EQ(MoveStateText(0.3f, -0.3f), "move=3,-3");
  EXPECT_EQ(MoveStateText(-0.05f, 0), "move=0,0");
}

}  // namespace
}  // namespace mc::testing
