// The chapter records a chapter text builds through the data factory: its
// cast, locations, missions and their costs, and the interactive objects of
// its locations. Records are host-owned (the Lua state's current scope) and
// live until the next chapter loads; scripts read their fields, and only the
// factory makes them.
//
// Fields whose names begin with "localized" hold text keys, never texts.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/script/script.h"

namespace mc {

enum class MissionActionType { Simple = 1, WithTimer = 2, NextChapter = 3 };

// The states of a mission action; carried for chapters, read by nothing.
enum class MissionActionState {
  None = 0,
  Started = 1,
  TimerStarted = 2,
  TimerTimeUpProceed = 3,
  TimerCompleted = 4,
  CompleteProceed = 5,
  Completed = 6
};

enum class InteractiveActionRestrictionType { None = 0, InvestigationProgress = 1 };

// Bit flags: "at least" is Equal | Greater (5), "at most" Equal | Less (3).
namespace MathRelation {
inline constexpr int None = 0;
inline constexpr int Equal = 1;
inline constexpr int Less = 2;
inline constexpr int Greater = 4;
}  // namespace MathRelation

enum class LogicOperator { None = 0, And = 1, Or = 2 };

// "AND"/"&&" and "OR"/"||" in any letter case; anything else is None.
LogicOperator TryParseLogicOperator(std::string_view text);
// ">", "<", ">=", "<=", "=" exactly; anything else is None (0).
int TryParseMathRelation(std::string_view text);
// (Equal and a = b) or (Less and a < b) or (Greater and a > b).
bool CheckMathRelation(int relation, int a, int b);

struct CharacterData : script::Record {
  static constexpr const char* kTypeName = "CharacterData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string uid;
  std::string localizedNameKey;
};

struct LocationData : script::Record {
  static constexpr const char* kTypeName = "LocationData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string uid;
  std::vector<std::string> scenes;
};

struct NewspaperData : script::Record {
  static constexpr const char* kTypeName = "NewspaperData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string uid, localizedTitleKey, localizedArticleKey, localizedAuthorKey;
};

struct KeyPointComicsPageData : script::Record {
  static constexpr const char* kTypeName = "KeyPointComicsPageData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint16_t num = 0;
  std::string localizedDescKey;
  std::vector<std::uint16_t> dependencies;
};

struct KeyPointsComicsData : script::Record {
  static constexpr const char* kTypeName = "KeyPointsComicsData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint16_t season = 0;
  std::uint16_t chapter = 0;
  std::vector<KeyPointComicsPageData*> pages;
};

struct ReturningNotificationData : script::Record {
  static constexpr const char* kTypeName = "ReturningNotificationData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string localizedTitleKey, localizedDescKey;
};

struct ReturningNotificationsKeyPointData : script::Record {
  static constexpr const char* kTypeName = "ReturningNotificationsKeyPointData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint16_t dependency = 0;
  std::vector<ReturningNotificationData*> notifications;
};

struct ChapterData : script::Record {
  static constexpr const char* kTypeName = "ChapterData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint16_t season = 0;
  std::uint16_t num = 0;  // counted from 0; windows show num + 1
  std::string localizedTitleKey;
  std::vector<CharacterData*> characters;
  std::vector<LocationData*> locations;
  NewspaperData* newspaper = nullptr;
  KeyPointsComicsData* keyPointsComics = nullptr;
  std::vector<ReturningNotificationsKeyPointData*> notifications;
};

struct MissionActionData : script::Record {
  static constexpr const char* kTypeName = "MissionActionData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  int type = static_cast<int>(MissionActionType::Simple);  // a MissionActionType
  int timerSeconds = 0;
  std::string localizedMotivationTextKey;
};

struct SpeechData : script::Record {
  static constexpr const char* kTypeName = "SpeechData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::vector<std::string> localizedPhraseKeys;
};

struct MissionData : script::Record {
  static constexpr const char* kTypeName = "MissionData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint16_t num = 0;
  std::string localizedTitleKey;
  std::vector<std::uint16_t> dependencies;
  std::vector<MissionActionData*> actions;
  int actionCount = 0;                  // steps the mission takes
  std::vector<std::string> actionCost;  // item names the mission customer orders
  std::vector<SpeechData*> speeches;
};

struct InvestigationData : script::Record {
  static constexpr const char* kTypeName = "InvestigationData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::uint8_t maxMissionsAtOnce = 0;
  std::vector<MissionData*> missions;  // in play order; the index is the stored mission
};

struct InteractiveActionRestrictionData : script::Record {
  static constexpr const char* kTypeName = "InteractiveActionRestrictionData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  InteractiveActionRestrictionType type = InteractiveActionRestrictionType::None;
  int value = 0;
  int relation = MathRelation::None;
};

struct InteractiveActionRestrictionUnionData : script::Record {
  static constexpr const char* kTypeName = "InteractiveActionRestrictionUnionData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  LogicOperator logicType = LogicOperator::None;
  std::vector<InteractiveActionRestrictionData*> restrictions;
};

struct InteractiveActionData : script::Record {
  static constexpr const char* kTypeName = "InteractiveActionData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  script::Function value;  // the action
  InteractiveActionRestrictionUnionData* restrictionUnion = nullptr;
  std::vector<std::string> characterUids;
  bool allowLocked = false;
};

struct InteractiveObjectData : script::Record {
  static constexpr const char* kTypeName = "InteractiveObjectData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string name;
  std::vector<InteractiveActionData*> actions;
};

struct InteractiveLocationData : script::Record {
  static constexpr const char* kTypeName = "InteractiveLocationData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::string uid;
  std::vector<InteractiveObjectData*> interactiveObjects;
};

struct InteractiveEnvironmentData : script::Record {
  static constexpr const char* kTypeName = "InteractiveEnvironmentData";
  const char* TypeName() const override { return kTypeName; }
  bool Get(script::Out& out, std::string_view f) const override;
  std::vector<InteractiveLocationData*> locations;
};

}  // namespace mc
