// Mission progress, all of it in the store (the restore entries are in
// script_parser_states.cpp).
//
// Stored values are read within what the rules allow: a mission index below
// 0 reads as 0; a mission index past the last mission, or a step status that
// names no step of its mission, reads as a mission of 0 steps with no cost.
#include <climits>

#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/common/links.h"
#include "game/services/backend.h"
#include "game/story/script_parser.h"
#include "game/story/tasks.h"

namespace mc {
namespace {
// A step or a mission has changed: the row and its orders follow at once.
void RefreshCustomers() {
  if (links::customers) {
    links::customers->NextOrder();
  } else if (GameField* f = GameField::instance.get()) {
    f->SetUpdateOrders();
  }
}
}  // namespace

// The chapter id itself is the store key, so each chapter keeps its own mission index and a
// chapter with nothing stored starts at mission 0.
int ScriptParser::GetCurrentMission() const {
  const int m = Backend::GetInt(GetChapterId(), 0);
  if (m < 0) {
    Log::Warn("Story: stored mission " + std::to_string(m) + " of " + GetChapterId() + " is below 0; reading 0");
    return 0;
  }
  return m;
}

// The argument is ignored: the stored index goes up by one, so 3 becomes 4 whatever is passed. At
// INT_MAX it stays put rather than overflow.
void ScriptParser::SetCurrentMission(int /*id*/) {
  const int m = GetCurrentMission();
  Backend::SetInt(GetChapterId(), m == INT_MAX ? m : m + 1);
}

// The key includes the mission index, so moving to the next mission also moves to another status,
// which reads 0 until something is stored for it.
int ScriptParser::GetCurrentMissionStatus() const {
  return Backend::GetInt(GetChapterId() + "_status_" + std::to_string(GetCurrentMission()), 0);
}

void ScriptParser::SetCurrentMissionStatus(int status) {
  Backend::SetInt(GetChapterId() + "_status_" + std::to_string(GetCurrentMission()), status);
}

int ScriptParser::GetMaxMissions() const {
  return investigationData ? static_cast<int>(investigationData->missions.size()) : 0;
}

const MissionData* ScriptParser::CurrentMissionData() const {
  if (!investigationData) return nullptr;
  const int m = GetCurrentMission();
  if (m >= GetMaxMissions()) return nullptr;
  return investigationData->missions[static_cast<std::size_t>(m)];
}

// A status below 100 is the step in play, and 100 plus a step marks that step done. With 3 steps,
// 0 to 2 and 100 to 102 are in range, while 3, 99 and 103 are not.
bool ScriptParser::StatusInRange(const MissionData* m, int status) const {
  if (!m) return false;
  return (status >= 0 && status < m->actionCount) || (status >= 100 && status - 100 < m->actionCount);
}

int ScriptParser::GetCurrentMissionActionCount() const {
  const MissionData* m = CurrentMissionData();
  if (!m || !StatusInRange(m, GetCurrentMissionStatus())) return 0;
  return m->actionCount;
}

std::optional<std::vector<std::string>> ScriptParser::GetCurrentMissionActionCost() const {
  const MissionData* m = CurrentMissionData();
  if (!m) return std::nullopt;
  const int status = GetCurrentMissionStatus();
  if (status >= 100 || !StatusInRange(m, status) || m->actionCost.empty()) return std::nullopt;
  return m->actionCost;
}

// Mission 0 with status 102 gives ApplyMission1Action2: missions count from 1 in the name, steps
// from 0, and a done step names the same function as the step in play. The sum is made in long
// long so that a stored INT_MAX cannot overflow.
std::string ScriptParser::GetCurrentMissionFnc() const {
  const int m = GetCurrentMission();
  const int s = GetCurrentMissionStatus();
  const int k = s < 100 ? s : s - 100;
  return "ApplyMission" + std::to_string(static_cast<long long>(m) + 1) + "Action" + std::to_string(k);
}

// Turns step 1 into 101. A status already at 100 or more is left alone, so a repeated call changes
// nothing.
void ScriptParser::CompleteMission() {
  const int s = GetCurrentMissionStatus();
  if (s >= 0 && s < 100) SetCurrentMissionStatus(s + 100);
}

bool ScriptParser::NextMissionNow() {
  const int s = GetCurrentMissionStatus();
  const int m = GetCurrentMission();
  const MissionData* mission = CurrentMissionData();
  const int count = mission ? mission->actionCount : 0;
  if (s >= 100 && s - 99 < count) {
    SetCurrentMissionStatus(s - 99);
    // The next step is open: the mission customer orders its cost at once.
    RefreshCustomers();
    return false;
  }
  bool over = true;
  if (m < GetMaxMissions() - 1) {
    SetCurrentMission(m);
    over = false;
  }
  const std::string exp = BoardPrefix() + "Exp";
  Backend::SetInt(exp, Backend::GetInt(exp, 0) + 1);
  links::customers->DeleteCollectables();
  RefreshCustomers();
  return over;
}


void ScriptParser::NextMission() {
  // The name must be taken first, because NextMissionNow changes the mission and status it is
  // built from.
  const std::string fnc = GetCurrentMissionFnc();
  if (NextMissionNow()) Backend::SetInt("ChapterComplete", 1);
  Ref<ScriptParser> self(this);
  RunFunc(fnc, [self] {
    if (!self) return;
    if (self->CheckNextChapter()) {
      self->chapterStarted = false;
      return;
    }
    if (NewTask* banner = NewTask::instance.get()) banner->Show(nullptr);
  });
}

bool ScriptParser::CheckNextChapter() {
  if (Backend::GetInt("ChapterComplete", 0) != 1) return false;
  // The remembered location belongs to the chapter just finished; left in the store, it could
  // redirect a location change of the next one. Deleting ChapterComplete below makes a second call
  // return false, so the chapter advances once.
  Backend::DeleteKey("OverrideLocation");
  Backend::SetInt("CurrentChapter", CurrentChapter() + 1);
  Backend::DeleteKey("ChapterComplete");
  return true;
}

void ScriptParser::ApplyStar() {
  if (GameField* f = GameField::instance.get()) f->Map();
  NextMission();
}

}  // namespace mc
