// ScriptParser: the story runner. It owns the one Lua state of the run, the
// chapter in play and its records, and plays the chapter's functions as task
// frames; it keeps the mission progress and the restore entries (how scripts
// changed a location) in the store and replays the entries whenever a
// location scene loads.
//
// Failures never stop the story: a script error is logged with its chunk,
// line and traceback, and the frame of the failing function plays what was
// queued before the error and then finishes, so the board never stays hidden
// behind a frame that cannot end.
#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/routine.h"
#include "engine/script/script.h"
#include "game/common/links.h"
#include "game/story/chapter_data.h"
#include "game/story/chapter_pack.h"
#include "game/story/data_factory.h"
#include "game/story/game_stack.h"
#include "game/story/restore_entry.h"
#include "game/story/script_commands.h"

namespace mc {

class Scene;
class SceneRegistry;
class GameObject;
class MovePoint;
class SkeletonAnimation;
class View;
class IsoView;
class InteractiveObjectComponent;
class Animator;

class ScriptParser : public ComponentOf<ScriptParser>, public links::StoryLink {
 public:
  static inline Ref<ScriptParser> instance;

  ScriptParser();
  // A copy is a new runner with the same set-up data and no state.
  ScriptParser(const ScriptParser& o);
  ~ScriptParser() override;

  // ------------------------------------------------------------ set-up data
  std::string commonCode;
  std::string commonCodeName = "common.lua";
  std::vector<GameChapterScript> chapters;
  std::uint64_t seed = 0;  // math.random of the scripts

  // ------------------------------------------------------------ state
  int busy = 0;
  // PlayLevel tasks waiting for the player to leave the board.
  int playingLevel = 0;
  std::unique_ptr<script::State> script;
  std::unique_ptr<DataFactory> dataFactory;
  ChapterData* chapterData = nullptr;
  InvestigationData* investigationData = nullptr;
  InteractiveEnvironmentData* interactiveEnvironmentData = nullptr;
  std::vector<std::shared_ptr<GameStack>> gameStacks;
  // The completion of the ChangeLocation task waiting for its scene.
  TaskDone currentStackAfterChangeLocation;
  script::Function postChangeLocation;
  bool chapterStarted = false;
  bool preparingLocation = false;
  bool destroying = false;

  // ------------------------------------------------------------ queries
  bool IsBusy() const override { return busy > 0; }
  // A frame plays something other than a wait on the board (PlayLevel): the
  // board screen keeps its bars and its level-up window out of the way then.
  bool PlaysAScene() const override { return busy > 0 && playingLevel == 0; }
  bool ChapterStarted() const override { return chapterStarted; }
  // A story video plays or the chapter-begin window shows.
  bool PresentationShown() const override;
  bool NewTaskShown() const override;
  bool Destroying() const override { return destroying; }
  bool ChaptersLeft() const override { return !ChaptersFinished(); }
  std::string ChapterId() const override { return GetChapterId(); }
  std::optional<std::vector<std::string>> StoryOrders() const override { return GetCurrentMissionActionCost(); }
  // Opens the tasks window of this screen (a log line when it has none).
  void ShowTasks(std::function<void()> onApplied) override;
  int GetSeason() const { return chapterData ? chapterData->season : 0; }
  int GetChapter() const { return chapterData ? chapterData->num : 0; }
  std::string GetChapterId() const;
  std::string GetChapterIdWithScene() const;
  // The name the chapter's pictures (cover, title back) go by; chapter 0 of
  // season 0 without a chapter record.
  static std::string CurrentResourceId();
  int GetMaxChapters() const { return static_cast<int>(chapters.size()); }
  // "CurrentChapter", a value below 0 read as 0.
  int CurrentChapter() const;
  bool ChaptersFinished() const { return CurrentChapter() >= GetMaxChapters(); }
  bool IsDestroying() const { return destroying; }

  // ------------------------------------------------------------ scene objects
  // The registries of the loaded scenes (made when the runner wakes).
  SceneRegistry* registry() const { return registry_.get(); }
  GameObject* FindEntity(const std::string& name) const;
  GameObject* FindEntityEx(const std::string& name) const;
  Vec3 FindEntityPos(const std::string& name) const;
  Animator* FindAnimator(const std::string& name) const;
  Animator* FindAnimatorEx(const std::string& name) const;
  MovePoint* FindMovePoint(const std::string& name) const;
  SkeletonAnimation* FindSkeletonAnimation(const std::string& name) const;
  View* FindView(const std::string& name) const;
  InteractiveObjectComponent* Find(const std::string& name) const;
  IsoView* FindIsoView(const std::string& name) const;

  // ------------------------------------------------------------ frames
  // Plays the chapter function `func` as a frame, then `actionEnd`.
  void RunFunc(const std::string& func, std::function<void()> actionEnd = nullptr);
  // The same; `actionEnd` learns whether the function and every group it
  // played ran without a script error.
  void RunFuncThen(const std::string& func, std::function<void(bool clean)> actionEnd);
  // Groups nest at most this deep; a deeper one is a script error (a group
  // whose body issues the group again would nest without end).
  static constexpr int kMaxGroupDepth = 32;
  // Commands that may wait in frames at once: each is kept in the game's
  // memory, outside the scripts' limit, until its frame has finished. A
  // chapter function issues a few hundred.
  static constexpr std::size_t kMaxWaitingTasks = 250000;
  static std::string TooManyWaitingMessage(const std::string& command);
  static std::string GroupTooDeepMessage(const std::string& command);
  // The error of a command issued outside a chapter function.
  static std::string NoFrameMessage(const std::string& command);
  // Every command a chapter text may call (game/story/script_commands.h),
  // in the order the README lists them; none when `name` is no command.
  static std::span<const ScriptCommand> Commands();
  static const ScriptCommand* FindCommand(std::string_view name);
  // The commands that are accepted and do nothing.
  static bool IsDoNothingCommand(const std::string& name);
  // Appends a task to the open frame; with no frame open it is a script
  // error (thrown as ScriptError from inside a command).
  void AddGameTask(std::function<void(const TaskDone&)> action, const char* command);
  std::shared_ptr<GameStack> PushStack(bool parallel);
  void PopStack();
  // Plays a frame: at once when its tasks all complete at once, else one
  // fixed step at a time until it has finished.
  void RunStack(std::shared_ptr<GameStack> stack, std::function<void()> actionEnd);
  // Waits `time` seconds of fixed steps, then calls back (at once for 0 or
  // less, and at the next step once the runner is destroying).
  void waitThenCallback(float time, std::function<void()> callback);
  // Calls a Lua function with a new frame open and plays the frame.
  void RunAction(const script::Function& f, bool parallel, std::function<void()> actionEnd);

  // ------------------------------------------------------------ missions
  int GetCurrentMission() const;
  void SetCurrentMission(int id);
  int GetCurrentMissionStatus() const;
  void SetCurrentMissionStatus(int status);
  int GetMaxMissions() const;
  int GetCurrentMissionActionCount() const;
  // The items the mission customer orders now; none without a mission to
  // order for (no data, past the last mission, a step done, out of range).
  std::optional<std::vector<std::string>> GetCurrentMissionActionCost() const;
  std::string GetCurrentMissionFnc() const;
  void CompleteMission() override;
  void NextMission() override;
  bool NextMissionNow();
  bool CheckNextChapter();
  // Spends a star on the step: the location view, then NextMission.
  void ApplyStar();

  // ------------------------------------------------------------ restore entries
  void AddState(const std::string& entityName, const std::string& state);
  void AddEndAnimationState(const std::string& entity, const std::string& animationUid);
  void AddEnableState(const std::string& entity);
  void AddDisableState(const std::string& entity);
  // The ground position, times 10 and truncated toward zero.
  void AddMoveState(const std::string& entity, float x, float y);
  void RestoreStates();
  // Writes the entries filed since the last write, in one store write (the
  // runner does at the end of each function it plays and each frame).
  void FlushStates();

  // ------------------------------------------------------------ scenes
  void OnSceneLoaded(Scene& scene);
  // Stops every wait at its next step (the runner is going).
  void SetDestroying();

  // ------------------------------------------------------------ lifecycle
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;
  void OnApplicationQuit() override;

  // Creates the Lua state, registers the commands and runs the common code
  // (the first frame does it; tests may call it earlier).
  void Init();
  // Loads the chapter "CurrentChapter" names (the first frame does it).
  void LoadCurrentChapter();
  // Records that a command wrote while a scene change is on its way are
  // filed when their task runs, in the scene loaded then.
  bool sceneChangeIssued() const { return sceneChangeIssued_; }

  // The contract's function names: set to nil before a chapter text runs,
  // so a function the new chapter lacks is never the old chapter's.
  static bool IsContractFunction(const std::string& name);

 private:
  // Registers every command of Commands() into the Lua state.
  void RegisterCommands();
  // The handlers of Commands(), each queueing its command's task (the text
  // commands in script_parser_commands.cpp, those that address scene objects
  // in script_parser_scene.cpp).
  void CommandPrint(script::Call& c, const ScriptCommand& cmd);
  void CommandVideo(script::Call& c, const ScriptCommand& cmd);
  void CommandChapterText(script::Call& c, const ScriptCommand& cmd);
  void CommandShowChapterTitle(script::Call& c, const ScriptCommand& cmd);
  void CommandShowLocationCaption(script::Call& c, const ScriptCommand& cmd);
  void CommandInvestigationCompleted(script::Call& c, const ScriptCommand& cmd);
  void CommandStartDialog(script::Call& c, const ScriptCommand& cmd);
  void CommandEndDialog(script::Call& c, const ScriptCommand& cmd);
  void CommandSay(script::Call& c, const ScriptCommand& cmd);
  void CommandWalk(script::Call& c, const ScriptCommand& cmd);
  void CommandSetTo(script::Call& c, const ScriptCommand& cmd);
  void CommandSetActive(script::Call& c, const ScriptCommand& cmd);
  void CommandSetState(script::Call& c, const ScriptCommand& cmd);
  void CommandPlay(script::Call& c, const ScriptCommand& cmd);
  void CommandSetupAnim(script::Call& c, const ScriptCommand& cmd);
  void CommandResetAnim(script::Call& c, const ScriptCommand& cmd);
  void CommandApplyAnim(script::Call& c, const ScriptCommand& cmd);
  void CommandMoveCamera(script::Call& c, const ScriptCommand& cmd);
  void CommandCameraTo(script::Call& c, const ScriptCommand& cmd);
  void CommandDelay(script::Call& c, const ScriptCommand& cmd);
  void CommandChangeLocation(script::Call& c, const ScriptCommand& cmd);
  void CommandSetupLocation(script::Call& c, const ScriptCommand& cmd);
  void CommandPlayLevel(script::Call& c, const ScriptCommand& cmd);
  void CommandGroup(script::Call& c, const ScriptCommand& cmd);
  void ReleaseChapter();
  void StartChapterFunctions();
  void ChapterAllDone();
  Routine PlayStack(std::shared_ptr<GameStack> stack, std::function<void()> actionEnd);
  Routine Wait(float time, std::function<void()> callback);
  // Calls a Lua function (named or held) with a new frame open at `depth`;
  // the frame is marked failed when the call fails.
  std::shared_ptr<GameStack> CallInFrame(bool parallel, const std::function<bool()>& call, int depth = 0);
  // Plays a group's body as the task `done` of its frame.
  void RunGroup(const script::Function& body, bool parallel, const TaskDone& done, const std::string& where,
                const char* command);
  void RunFrame(std::shared_ptr<GameStack> s, std::function<void(bool clean)> actionEnd);
  std::string BoardPrefix() const;
  const MissionData* CurrentMissionData() const;
  bool StatusInRange(const MissionData* m, int status) const;
  void ReleaseLinks();
  // The registries of the locations' objects.
  void MakeRegistry();
  void ReleaseRegistry();

  // A restore entry of a command: written now, or, after a scene change was
  // issued in the same function, when the command's task runs.
  std::function<void()> FileEntry(std::function<void()> write);
  // Files an entry in the book of the loaded scene. `kind` is 'v' (shown or
  // hidden), 'a' (animation end), 'm' (position) or 0 (never replaced);
  // `target` is the object it acts on when the caller has found it.
  void FileState(const std::string& entityName, const std::string& state, char kind, GameObject* target = nullptr);
  // The key of an entry: its kind and the object the replay acts on (the
  // lower-case name when the scene has none).
  std::string StateKey(char kind, const std::string& name, GameObject* target) const;
  std::string StateKeyOf(const std::string& text) const;
  RestoreBook& Book();
  // Something plays a script now (a function, a group, a scene's set-up):
  // entries are written when the outermost ends.
  struct Activity {
    ScriptParser& p;
    explicit Activity(ScriptParser& parser) : p(parser) { ++p.activity_; }
    ~Activity() {
      if (--p.activity_ == 0) p.FlushStates();
    }
    Activity(const Activity&) = delete;
    Activity& operator=(const Activity&) = delete;
  };

  // A task that ends when an object of the location ends it (a walk, a
  // camera move): a scene change takes the object, and with it the call that
  // would have ended the task, so the next scene load ends what is left.
  struct SceneBoundWait {
    TaskDone done;
    std::string what;
    bool ended = false;
  };
  std::vector<std::shared_ptr<SceneBoundWait>> sceneWaits_;
  // `done` as a call that ends the task once, from the object or from the
  // next scene load, whichever comes first.
  std::function<void()> EndsWithItsLocation(const TaskDone& done, std::string what);
  void EndWaitsOfTheLocationBefore();

  std::unique_ptr<SceneRegistry> registry_;
  RestoreBook book_;
  int activity_ = 0;
  bool duplicate_ = false;
  bool sceneChangeIssued_ = false;
  int callDepth_ = 0;  // Lua calls in progress that may issue commands
  int groupsSkipped_ = 0;  // this frame, for want of budget
  long budgetFrame_ = -1;  // the engine frame the scripts' budget is for
  // A fresh budget once the engine is on another frame.
  void RenewBudget();
};

}  // namespace mc
