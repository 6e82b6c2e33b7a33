// The data factory's operations as Lua sees them.
#include "game/story/data_factory.h"

#include <string>
#include <utility>

namespace mc {
namespace {

using script::Call;
using Op = std::pair<std::string, script::HostFunction>;

// A mission action type: its number, or its name.
int ActionType(Call& c, int i) {
  // Nil and functions are kept away from the text reading and go straight to Int. A number is
  // first compared as text, matches none of the names and is then read by Int; so is a text that
  // is not one of the three names.
  if (!c.IsNil(i) && !c.IsFunction(i)) {
    const std::string s = c.String(i);
    if (s == "Simple") return static_cast<int>(MissionActionType::Simple);
    if (s == "WithTimer") return static_cast<int>(MissionActionType::WithTimer);
    if (s == "NextChapter") return static_cast<int>(MissionActionType::NextChapter);
  }
  return c.Int(i);
}

// Each operation reads its arguments by position from 1, makes a record in the calling state and
// gives it back to the script. Lua evaluates arguments before a call, so a chapter is built from
// the inside out: actions and speeches exist before the mission that takes them. The positions are
// what chapter scripts are written against, so moving one changes the meaning of existing
// chapters.
std::vector<Op> Operations() {
  auto op = [](std::string name, auto body) { return Op(std::move(name), body); };
  std::vector<Op> ops;
  // The general form, with the type as its first argument. The next two operations fix the type,
  // so their remaining arguments start at 1.
  ops.push_back(op("Action", [](Call& c) {
    auto* r = c.state().Make<MissionActionData>();
    r->type = ActionType(c, 1);
    r->timerSeconds = c.Int(2);
    r->localizedMotivationTextKey = c.String(3);
    c.out().Record(r);
  }));
  // Takes no arguments: the timer and the text key keep the record's defaults.
  ops.push_back(op("SimpleAction", [](Call& c) {
    auto* r = c.state().Make<MissionActionData>();
    r->type = static_cast<int>(MissionActionType::Simple);
    c.out().Record(r);
  }));
  ops.push_back(op("ActionWithTimer", [](Call& c) {
    auto* r = c.state().Make<MissionActionData>();
    r->type = static_cast<int>(MissionActionType::WithTimer);
    r->timerSeconds = c.Int(1);
    r->localizedMotivationTextKey = c.String(2);
    c.out().Record(r);
  }));
  // The step count in argument 5 is separate from the list of actions in argument 4, and nothing
  // here compares them. The checker looks for one ApplyMission function per counted step.
  ops.push_back(op("Mission", [](Call& c) {
    auto* r = c.state().Make<MissionData>();
    r->num = c.UShort(1);
    r->localizedTitleKey = c.String(2);
    r->dependencies = c.UShorts(3);
    r->actions = c.RecordArray<MissionActionData>(4);
    r->actionCount = c.Int(5);
    r->actionCost = c.Strings(6);
    r->speeches = c.RecordArray<SpeechData>(7);
    c.out().Record(r);
  }));
  ops.push_back(op("Investigation", [](Call& c) {
    auto* r = c.state().Make<InvestigationData>();
    r->maxMissionsAtOnce = c.Byte(1);
    r->missions = c.RecordArray<MissionData>(2);
    c.out().Record(r);
  }));
  // Argument 6 is only the list of comic pages. The comics record around it is made here and takes
  // its season and chapter from arguments 1 and 2, so the script does not give them twice.
  ops.push_back(op("Chapter", [](Call& c) {
    auto* r = c.state().Make<ChapterData>();
    r->season = c.UShort(1);
    r->num = c.UShort(2);
    r->localizedTitleKey = c.String(3);
    r->characters = c.RecordArray<CharacterData>(4);
    r->locations = c.RecordArray<LocationData>(5);
    auto* comics = c.state().Make<KeyPointsComicsData>();
    comics->season = r->season;
    comics->chapter = r->num;
    comics->pages = c.RecordArray<KeyPointComicsPageData>(6);
    r->keyPointsComics = comics;
    r->newspaper = c.RecordArg<NewspaperData>(7);
    r->notifications = c.RecordArray<ReturningNotificationsKeyPointData>(8);
    c.out().Record(r);
  }));
  ops.push_back(op("Character", [](Call& c) {
    auto* r = c.state().Make<CharacterData>();
    r->uid = c.String(1);
    r->localizedNameKey = c.String(2);
    c.out().Record(r);
  }));
  ops.push_back(op("Location", [](Call& c) {
    auto* r = c.state().Make<LocationData>();
    r->uid = c.String(1);
    r->scenes = c.Strings(2);
    c.out().Record(r);
  }));
  ops.push_back(op("Newspaper", [](Call& c) {
    auto* r = c.state().Make<NewspaperData>();
    r->uid = c.String(1);
    r->localizedTitleKey = c.String(2);
    r->localizedArticleKey = c.String(3);
    r->localizedAuthorKey = c.String(4);
    c.out().Record(r);
  }));
  ops.push_back(op("KeyPointPage", [](Call& c) {
    auto* r = c.state().Make<KeyPointComicsPageData>();
    r->num = c.UShort(1);
    r->localizedDescKey = c.String(2);
    r->dependencies = c.UShorts(3);
    c.out().Record(r);
  }));
  // Groups notifications under one dependency number; the entries come from ReturningNotification,
  // the next operation.
  ops.push_back(op("ReturningNotificationsKeyPoint", [](Call& c) {
    auto* r = c.state().Make<ReturningNotificationsKeyPointData>();
    r->dependency = c.UShort(1);
    r->notifications = c.RecordArray<ReturningNotificationData>(2);
    c.out().Record(r);
  }));
  ops.push_back(op("ReturningNotification", [](Call& c) {
    auto* r = c.state().Make<ReturningNotificationData>();
    r->localizedTitleKey = c.String(1);
    r->localizedDescKey = c.String(2);
    c.out().Record(r);
  }));
  ops.push_back(op("Speech", [](Call& c) {
    auto* r = c.state().Make<SpeechData>();
    r->localizedPhraseKeys = c.Strings(1);
    c.out().Record(r);
  }));
  ops.push_back(op("InteractiveEnvironment", [](Call& c) {
    auto* r = c.state().Make<InteractiveEnvironmentData>();
    r->locations = c.RecordArray<InteractiveLocationData>(1);
    c.out().Record(r);
  }));
  ops.push_back(op("InteractiveLocation", [](Call& c) {
    auto* r = c.state().Make<InteractiveLocationData>();
    r->uid = c.String(1);
    r->interactiveObjects = c.RecordArray<InteractiveObjectData>(2);
    c.out().Record(r);
  }));
  // Argument 2 is a list of lists of actions, which the record stores as one flat list; the
  // grouping is lost but the order stays.
  ops.push_back(op("InteractiveObject", [](Call& c) {
    auto* r = c.state().Make<InteractiveObjectData>();
    r->name = c.String(1);
    r->actions = DataFactory::Flatten(c.RecordArrays<InteractiveActionData>(2));
    c.out().Record(r);
  }));
  // The function in argument 1 is stored and not called here. It runs when something calls
  // `value`, as the checker does for each interactive object.
  ops.push_back(op("InteractiveAction", [](Call& c) {
    auto* r = c.state().Make<InteractiveActionData>();
    r->value = c.Func(1);
    r->restrictionUnion = c.RecordArg<InteractiveActionRestrictionUnionData>(2);
    r->characterUids = c.Strings(3);
    r->allowLocked = c.Bool(4);
    c.out().Record(r);
  }));
  // An unknown operator gives nil in place of a record, so a script gets no restriction rather
  // than one with no logic. The test comes before Make, so no unused record is created.
  ops.push_back(op("InvestigationRestrictionUnion", [](Call& c) {
    const LogicOperator logic = TryParseLogicOperator(c.String(1));
    if (logic == LogicOperator::None) {
      c.out().Nil();
      return;
    }
    auto* r = c.state().Make<InteractiveActionRestrictionUnionData>();
    r->logicType = logic;
    r->restrictions = c.RecordArray<InteractiveActionRestrictionData>(2);
    c.out().Record(r);
  }));
  // The relation is argument 2 but is parsed first, since without a known one the result is nil.
  // The type is fixed, so the value in argument 1 is always compared with investigation progress.
  ops.push_back(op("InvestigationRestriction", [](Call& c) {
    const int relation = TryParseMathRelation(c.String(2));
    if (relation == MathRelation::None) {
      c.out().Nil();
      return;
    }
    auto* r = c.state().Make<InteractiveActionRestrictionData>();
    r->type = InteractiveActionRestrictionType::InvestigationProgress;
    r->value = c.Int(1);
    r->relation = relation;
    c.out().Record(r);
  }));
  return ops;
}

}  // namespace

// The object is made once, in the given state, and scripts reach the operations through it: the
// checker passes it to CreateChapter and the other Create functions.
DataFactory::DataFactory(script::State& state) : object_(state.MakeObject("DataFactory", Operations())) {}

// The names are repeated by hand from Operations, in the same order. An operation added or renamed
// there must be changed here as well, since nothing ties the two lists together.
const std::vector<const char*>& DataFactory::OperationNames() {
  static const std::vector<const char*> names = {
      "Action",          "SimpleAction",  "ActionWithTimer",
      "Mission",         "Investigation", "Chapter",
      "Character",       "Location",      "Newspaper",
      "KeyPointPage",    "ReturningNotificationsKeyPoint", "ReturningNotification",
      "Speech",          "InteractiveEnvironment",         "InteractiveLocation",
      "InteractiveObject", "InteractiveAction",            "InvestigationRestrictionUnion",
      "InvestigationRestriction"};
  return names;
}

// Joins the lists in order, passing over empty ones: {{a, b}, {}, {c}} becomes {a, b, c}. The
// sizes are added up first, 3 here, so the result is allocated once. Only pointers are copied;
// both lists refer to the same records.
std::vector<InteractiveActionData*> DataFactory::Flatten(
    const std::vector<std::vector<InteractiveActionData*>>& a) {
  std::size_t n = 0;
  for (const auto& inner : a) n += inner.size();
  std::vector<InteractiveActionData*> out;
  out.reserve(n);
  for (const auto& inner : a) out.insert(out.end(), inner.begin(), inner.end());
  return out;
}

}  // namespace mc
