// Chapter records: the fields scripts may read, and the operator and
// relation texts of restrictions.
#include "game/story/chapter_data.h"


namespace mc {
namespace {

// Lets scripts read chapter records by field name and turns restriction texts into values the game
// can test. Each Get compares the name exactly, writes the matching field to Out and returns true;
// an unknown name writes nothing and returns false. Nested records go out through Record or
// Records, so a script can walk from a chapter down to its parts. Lists of 16-bit numbers are
// first widened here, since Integers is given long long values.
void UShorts(script::Out& out, const std::vector<std::uint16_t>& v) {
  out.Integers(std::vector<long long>(v.begin(), v.end()));
}

}  // namespace

LogicOperator TryParseLogicOperator(std::string_view text) {
  std::string u(text);
  // Raises only the ASCII letters a to z, whatever the locale, so "And" becomes "AND" while "&&"
  // passes unchanged. Spaces are not trimmed: " and" gives None.
  for (char& c : u) c = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
  if (u == "AND" || u == "&&") return LogicOperator::And;
  if (u == "OR" || u == "||") return LogicOperator::Or;
  return LogicOperator::None;
}

// The result is a set of flags for CheckMathRelation, which is why it is an int and not an enum.
// "==" is not a known spelling and gives None.
int TryParseMathRelation(std::string_view text) {
  if (text == ">") return MathRelation::Greater;
  if (text == "<") return MathRelation::Less;
  if (text == ">=") return MathRelation::Equal | MathRelation::Greater;
  if (text == "<=") return MathRelation::Equal | MathRelation::Less;
  if (text == "=") return MathRelation::Equal;
  return MathRelation::None;
}

bool CheckMathRelation(int relation, int a, int b) {
  // Each flag allows one outcome, and one match is enough. With relation 5, a = 7 and b = 5, the
  // Equal test fails but Greater holds, so the result is true. Relation 0 is false for every pair.
  return ((relation & MathRelation::Equal) && a == b) || ((relation & MathRelation::Less) && a < b) ||
         ((relation & MathRelation::Greater) && a > b);
}

bool CharacterData::Get(script::Out& out, std::string_view f) const {
  if (f == "uid") out.String(uid);
  else if (f == "localizedNameKey") out.String(localizedNameKey);
  else return false;
  return true;
}

bool LocationData::Get(script::Out& out, std::string_view f) const {
  if (f == "uid") out.String(uid);
  else if (f == "scenes") out.Strings(scenes);
  else return false;
  return true;
}

bool NewspaperData::Get(script::Out& out, std::string_view f) const {
  if (f == "uid") out.String(uid);
  else if (f == "localizedTitleKey") out.String(localizedTitleKey);
  else if (f == "localizedArticleKey") out.String(localizedArticleKey);
  else if (f == "localizedAuthorKey") out.String(localizedAuthorKey);
  else return false;
  return true;
}

bool KeyPointComicsPageData::Get(script::Out& out, std::string_view f) const {
  if (f == "num") out.Integer(num);
  else if (f == "localizedDescKey") out.String(localizedDescKey);
  else if (f == "dependencies") UShorts(out, dependencies);
  else return false;
  return true;
}

bool KeyPointsComicsData::Get(script::Out& out, std::string_view f) const {
  if (f == "season") out.Integer(season);
  else if (f == "chapter") out.Integer(chapter);
  else if (f == "pages") out.Records(pages);
  else return false;
  return true;
}

bool ReturningNotificationData::Get(script::Out& out, std::string_view f) const {
  if (f == "localizedTitleKey") out.String(localizedTitleKey);
  else if (f == "localizedDescKey") out.String(localizedDescKey);
  else return false;
  return true;
}

// Here dependency is a single number, unlike the dependency lists of missions and comics pages.
bool ReturningNotificationsKeyPointData::Get(script::Out& out, std::string_view f) const {
  if (f == "dependency") out.Integer(dependency);
  else if (f == "notifications") out.Records(notifications);
  else return false;
  return true;
}

// The newspaper and keyPointsComics pointers are null until set, and are passed on as they are.
// num goes out as stored, so a script sees 0 for the first chapter.
bool ChapterData::Get(script::Out& out, std::string_view f) const {
  if (f == "season") out.Integer(season);
  else if (f == "num") out.Integer(num);
  else if (f == "localizedTitleKey") out.String(localizedTitleKey);
  else if (f == "characters") out.Records(characters);
  else if (f == "locations") out.Records(locations);
  else if (f == "newspaper") out.Record(newspaper);
  else if (f == "keyPointsComics") out.Record(keyPointsComics);
  else if (f == "notifications") out.Records(notifications);
  else return false;
  return true;
}

// type is already held as an int, so it needs no cast; a timed action reads as 2.
bool MissionActionData::Get(script::Out& out, std::string_view f) const {
  if (f == "type") out.Integer(type);
  else if (f == "timerSeconds") out.Integer(timerSeconds);
  else if (f == "localizedMotivationTextKey") out.String(localizedMotivationTextKey);
  else return false;
  return true;
}

bool SpeechData::Get(script::Out& out, std::string_view f) const {
  if (f == "localizedPhraseKeys") out.Strings(localizedPhraseKeys);
  else return false;
  return true;
}

// actionCount is a stored number of its own, not the length of actions, so a script must not take
// one for the other.
bool MissionData::Get(script::Out& out, std::string_view f) const {
  if (f == "num") out.Integer(num);
  else if (f == "localizedTitleKey") out.String(localizedTitleKey);
  else if (f == "dependencies") UShorts(out, dependencies);
  else if (f == "actions") out.Records(actions);
  else if (f == "actionCount") out.Integer(actionCount);
  else if (f == "actionCost") out.Strings(actionCost);
  else if (f == "speeches") out.Records(speeches);
  else return false;
  return true;
}

bool InvestigationData::Get(script::Out& out, std::string_view f) const {
  if (f == "maxMissionsAtOnce") out.Integer(maxMissionsAtOnce);
  else if (f == "missions") out.Records(missions);
  else return false;
  return true;
}

// Scripts get the enum and the flags as plain numbers: a restriction parsed from ">=" shows
// relation 5.
bool InteractiveActionRestrictionData::Get(script::Out& out, std::string_view f) const {
  if (f == "type") out.Integer(static_cast<int>(type));
  else if (f == "value") out.Integer(value);
  else if (f == "relation") out.Integer(relation);
  else return false;
  return true;
}

// logicType reads as 0 for None, 1 for And and 2 for Or.
bool InteractiveActionRestrictionUnionData::Get(script::Out& out, std::string_view f) const {
  if (f == "logicType") out.Integer(static_cast<int>(logicType));
  else if (f == "restrictions") out.Records(restrictions);
  else return false;
  return true;
}

// The script function held in value is not among the readable names, so asking for "value" returns
// false. restrictionUnion may be null.
bool InteractiveActionData::Get(script::Out& out, std::string_view f) const {
  if (f == "restrictionUnion") out.Record(restrictionUnion);
  else if (f == "characterUids") out.Strings(characterUids);
  else if (f == "allowLocked") out.Bool(allowLocked);
  else return false;
  return true;
}

bool InteractiveObjectData::Get(script::Out& out, std::string_view f) const {
  if (f == "name") out.String(name);
  else if (f == "actions") out.Records(actions);
  else return false;
  return true;
}

bool InteractiveLocationData::Get(script::Out& out, std::string_view f) const {
  if (f == "uid") out.String(uid);
  else if (f == "interactiveObjects") out.Records(interactiveObjects);
  else return false;
  return true;
}

// Top of the interactive tree: locations lead to objects, and those to their actions.
bool InteractiveEnvironmentData::Get(script::Out& out, std::string_view f) const {
  if (f == "locations") out.Records(locations);
  else return false;
  return true;
}

}  // namespace mc
