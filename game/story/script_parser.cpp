// The story runner: the Lua state, chapter loading and task frames.
#include "game/story/script_parser.h"

#include <regex>

#include "engine/core/engine.h"
#include "engine/core/input.h"
#include "engine/core/log.h"
#include "game/board/game_field.h"
#include "game/ui/message_box.h"
#include "game/common/links.h"
#include "game/common/singleton.h"
#include "game/customers/sprite_character.h"
#include "game/localisation/localization_loader.h"
#include "game/services/backend.h"
#include "game/story/chapter_id.h"
#include "game/story/presentation.h"
#include "game/story/tasks.h"

namespace mc {

namespace {
// Runs the story: owns the Lua state, loads the stored chapter into it and plays the tasks its
// functions queue. The first Update loads the chapter, and StartChapterFunctions then chains the
// chapter's functions through callbacks. A script call goes through CallInFrame, which opens a
// GameStack for the commands to fill, and then through RunFrame and RunStack, which play it and
// report its end. Commands can be queued only during such a call. These steps share gameStacks,
// callDepth_ and the script budget of the game frame.
const char* const kContract[] = {"CreateChapter",  "CreateInvestigation",  "CreateInteractiveEnvironment",
                                 "PrepareLocation", "InvestigationStarted", "StartInvestigation"};
}  // namespace

std::string ScriptParser::NoFrameMessage(const std::string& command) {
  return command + " was issued with no task frame open (outside a chapter function); nothing is queued";
}

std::string ScriptParser::TooManyWaitingMessage(const std::string& command) {
  return command + ": " + std::to_string(kMaxWaitingTasks) + " commands already wait to play; nothing more is queued";
}

std::string ScriptParser::GroupTooDeepMessage(const std::string& command) {
  return command + ": groups are nested more than " + std::to_string(kMaxGroupDepth) +
         " deep (a group whose body issues it again?); the group is dropped";
}


// Covers the names listed above and numbered steps such as ApplyMission2Action1; the whole name
// must match, so ApplyMission2 alone does not. ReleaseChapter clears the globals accepted here, so
// a new chapter entry point has to be added to this test.
bool ScriptParser::IsContractFunction(const std::string& name) {
  for (const char* c : kContract)
    if (name == c) return true;
  static const std::regex step("ApplyMission[0-9]+Action[0-9]+");
  return std::regex_match(name, step);
}

// ------------------------------------------------------------------ queries

std::string ScriptParser::GetChapterId() const {
  return chapterData ? MakeChapterId(chapterData->season, chapterData->num) : "none";
}

std::string ScriptParser::CurrentResourceId() {
  ScriptParser* p = instance.get();
  if (!p || !p->chapterData) return ChapterResourceId(0, 0);
  return ChapterResourceId(p->chapterData->season, p->chapterData->num);
}

std::string ScriptParser::GetChapterIdWithScene() const {
  Engine* e = Engine::CurrentOrNull();
  Scene* s = e ? e->scenes().activeScene() : nullptr;
  return MakeChapterIdWithScene(GetChapterId(), s ? s->buildIndex : -1);
}

int ScriptParser::CurrentChapter() const {
  const int c = Backend::GetInt("CurrentChapter", 0);
  return c < 0 ? 0 : c;
}

// ------------------------------------------------------------------ lifecycle

void ScriptParser::Awake() {
  // A duplicate skips the rest of its life cycle, so it does not flush states or release links
  // held by the first parser.
  duplicate_ = !ClaimInstance(instance, this);
  if (duplicate_) return;
  MakeRegistry();
  links::story.Bind(this, this);
}

void ScriptParser::Start() {
  if (!duplicate_ && !script) Init();
}

// Start, Update and the run methods call this on demand, so a repeated call must do nothing.
// Commands are registered before the common code runs so that it finds them in place, and SealBase
// comes last to include both.
void ScriptParser::Init() {
  if (script) return;
  script = std::make_unique<script::State>(seed);
  // All the scripts of one game frame share one budget: a frame that plays
  // a hundred thousand groups calls their bodies a hundred thousand times.
  script->SetBudgetPerCall(false);
  script->NewBudget();
  RegisterCommands();
  dataFactory = std::make_unique<DataFactory>(*script);
  if (!commonCode.empty()) script->Run(commonCode, commonCodeName);
  // What the commands, the libraries and the common code are now is what
  // every chapter starts from.
  script->SealBase();
}

void ScriptParser::Update() {
  if (duplicate_) return;
  if (!script) Init();
  RenewBudget();
  if (!chapterStarted) {
    LoadCurrentChapter();
    chapterStarted = true;
  }
  FlushStates();
  Time::SetTimeScale(Input::GetKey(Key::Space) ? 5.0f : 1.0f);
}

void ScriptParser::SetDestroying() { destroying = true; }

void ScriptParser::OnApplicationQuit() {
  if (duplicate_) return;
  FlushStates();
  CheckNextChapter();
  SetDestroying();
}

void ScriptParser::OnDestroy() {
  if (duplicate_) return;
  FlushStates();
  CheckNextChapter();
  SetDestroying();
  ReleaseLinks();
}

bool ScriptParser::PresentationShown() const { return GameVideoPlayer::Playing() || ChapterBegin::IsVisible(); }

bool ScriptParser::NewTaskShown() const { return NewTask::IsVisible(); }

void ScriptParser::ShowTasks(std::function<void()> onApplied) {
  if (Tasks* t = Tasks::instance.get()) {
    t->Show(std::move(onApplied));
  } else {
    Log::Info("No tasks window on this screen");
  }
}

void ScriptParser::ReleaseLinks() {
  links::story.Unbind(this);
  ReleaseRegistry();
}

// ------------------------------------------------------------------ chapters

void ScriptParser::ReleaseChapter() {
  chapterData = nullptr;
  investigationData = nullptr;
  interactiveEnvironmentData = nullptr;
  postChangeLocation = script::Function();
  // Has to come before Clear, which forgets the book's pending changes along with its entries.
  FlushStates();
  book_.Clear();
  if (!script) return;
  script->EndScope();
  // The commands and libraries as the base had them: nothing the last
  // chapter changed in them reaches this one.
  script->RestoreBase();
  // A function the new chapter does not define must not be the old one's.
  for (const std::string& name : script->GlobalFunctionNames())
    if (IsContractFunction(name)) script->SetGlobalNil(name);
}

void ScriptParser::LoadCurrentChapter() {
  if (!script) Init();
  const int stored = Backend::GetInt("CurrentChapter", 0);
  if (stored < 0) {
    Log::Warn("CurrentChapter " + std::to_string(stored) + " is below 0; reading it as 0");
    Backend::SetInt("CurrentChapter", 0);
  }
  const int current = CurrentChapter();
  // With a maximum of three, stored values 0 to 2 play and 3 means that all chapters are done.
  if (current >= GetMaxChapters()) {
    ChapterAllDone();
    return;
  }
  const GameChapterScript& ch = chapters[static_cast<std::size_t>(current)];
  ReleaseChapter();
  script->Run(ch.script, ch.scriptName.empty() ? "chapter" + std::to_string(current) : ch.scriptName);
  if (!ch.localization.empty()) LocalizationLoader::ParseAsset(ch.localization);

  auto create = [this](const char* fn) { return script->CallGlobalForRecord(fn, dataFactory->object()); };
  // The typed argument is a null pointer passed only so that T can be deduced. A missing record
  // gives null quietly; a record of another type gives null with an error logged.
  auto expect = [](script::Record* r, const char* fn, auto* typed) {
    using T = std::remove_pointer_t<decltype(typed)>;
    if (r && !dynamic_cast<T*>(r))
      Log::Error(std::string("Story: ") + fn + " returned a " + r->TypeName() + ", not a " + T::kTypeName);
    return r ? dynamic_cast<T*>(r) : nullptr;
  };
  chapterData = expect(create("CreateChapter"), "CreateChapter", static_cast<ChapterData*>(nullptr));
  investigationData =
      expect(create("CreateInvestigation"), "CreateInvestigation", static_cast<InvestigationData*>(nullptr));
  interactiveEnvironmentData = expect(create("CreateInteractiveEnvironment"), "CreateInteractiveEnvironment",
                                      static_cast<InteractiveEnvironmentData*>(nullptr));
  if (chapterData) {
    if (auto twin = ChapterIdTwin(chapterData->season, chapterData->num))
      Log::Warn("Story: the chapter id " + GetChapterId() + " (season " + std::to_string(chapterData->season) +
                ", chapter " + std::to_string(chapterData->num) + ") is also the id of season " +
                std::to_string(twin->first) + ", chapter " + std::to_string(twin->second) +
                "; their stored keys would mix");
  }
  links::customers->InitCustomers();
  StartChapterFunctions();
}

// PrepareLocation plays to its end first. Then InvestigationStarted runs if the opening is stored
// as played and Tutorial is -1; otherwise StartInvestigation plays the opening. A stored opening
// therefore plays again while Tutorial has any other value.
void ScriptParser::StartChapterFunctions() {
  preparingLocation = true;
  const std::string id = GetChapterId();
  // The callbacks may run many frames later, so they test a Ref and hold the id by value, which
  // keeps the mark on the chapter that was started.
  Ref<ScriptParser> self(this);
  RunFunc("PrepareLocation", [self, id] {
    if (!self) return;
    self->preparingLocation = false;
    if (Backend::GetInt(id + "_start", 0) != 0 && Backend::GetInt("Tutorial", 0) == -1) {
      self->RunFunc("InvestigationStarted");
      return;
    }
    if (GameField* f = GameField::instance.get()) f->Map();
    // Stored as played only when it played without an error: an opening
    // that failed plays again at the next start.
    self->RunFuncThen("StartInvestigation", [id](bool clean) {
      if (clean) {
        Backend::SetInt(id + "_start", 1);
      } else {
        Log::Warn("Story: the opening of " + id + " stopped on a script error; it plays again at the next start");
      }
    });
  });
}

void ScriptParser::ChapterAllDone() {
  links::customers->InitCustomers();
  // Pulls a stored number beyond the end back to the maximum, so a chapter appended later is the
  // next to play.
  Backend::SetInt("CurrentChapter", GetMaxChapters());
  MessageBox::OpenChapterComplete();
}

// ------------------------------------------------------------------ frames

std::shared_ptr<GameStack> ScriptParser::PushStack(bool parallel) {
  auto s = std::make_shared<GameStack>(parallel);
  gameStacks.push_back(s);
  return s;
}

void ScriptParser::PopStack() {
  if (!gameStacks.empty()) gameStacks.pop_back();
}

void ScriptParser::AddGameTask(std::function<void(const TaskDone&)> action, const char* command) {
  // A frame stays in gameStacks while its tasks play, so the list alone does not show that a
  // script function is executing; callDepth_ does.
  if (callDepth_ == 0 || gameStacks.empty()) throw script::ScriptError(NoFrameMessage(command));
  if (GameStack::Waiting() >= kMaxWaitingTasks) throw script::ScriptLimitError(TooManyWaitingMessage(command));
  gameStacks.back()->Add(std::move(action), command);
}

void ScriptParser::RenewBudget() {
  // Renews at most once per game frame and never inside a running script call, so nested groups
  // draw on the same allowance instead of resetting it.
  if (!script || callDepth_ > 0 || Time::frameCount() == budgetFrame_) return;
  budgetFrame_ = Time::frameCount();
  if (groupsSkipped_ > 0) {
    Log::Warn("Story: " + std::to_string(groupsSkipped_) +
              " groups were not played: the scripts of the frame had spent their budget");
    groupsSkipped_ = 0;
  }
  script->NewBudget();
}

// The new frame goes on the back of gameStacks, where AddGameTask finds it, and stays until
// RunFrame's end callback pops a frame. A false result marks it failed, yet tasks queued before
// the error still play. The call must report failure by its result, not by throwing, since
// callDepth_ is lowered by an ordinary statement.
std::shared_ptr<GameStack> ScriptParser::CallInFrame(bool parallel, const std::function<bool()>& call, int depth) {
  RenewBudget();
  auto s = PushStack(parallel);
  s->depth = depth;
  if (callDepth_++ == 0) sceneChangeIssued_ = false;
  if (!call()) s->failed = true;
  --callDepth_;
  return s;
}

void ScriptParser::RunFrame(std::shared_ptr<GameStack> s, std::function<void(bool clean)> actionEnd) {
  Ref<ScriptParser> self(this);
  std::weak_ptr<GameStack> frame = s;
  RunStack(std::move(s), [self, frame, actionEnd] {
    // Popped before actionEnd, which may open the next frame itself.
    if (self) self->PopStack();
    auto f = frame.lock();
    if (actionEnd) actionEnd(!(f && f->failed));
  });
}

void ScriptParser::RunFunc(const std::string& func, std::function<void()> actionEnd) {
  RunFuncThen(func, [actionEnd](bool) {
    if (actionEnd) actionEnd();
  });
}

void ScriptParser::RunFuncThen(const std::string& func, std::function<void(bool clean)> actionEnd) {
  if (!script) Init();
  Activity playing(*this);
  auto s = CallInFrame(false, [&] { return script->CallGlobal(func); });
  RunFrame(std::move(s), std::move(actionEnd));
}

void ScriptParser::RunAction(const script::Function& f, bool parallel, std::function<void()> actionEnd) {
  Activity playing(*this);
  // An empty function counts as a success and leaves an empty frame, which ends within this call:
  // currentTask goes from -1 to 0, which is not below a size of 0.
  auto s = CallInFrame(parallel, [&] { return !f || f(); });
  RunFrame(std::move(s), [actionEnd](bool) {
    if (actionEnd) actionEnd();
  });
}

// Plays a group as a frame of its own inside the owner's task. Each path leads to done, since
// without it the owner would keep waiting. The early exits set the owner's failed flag and the end
// callback passes a nested failure up the same way, so the chapter function's own callback learns
// that it was not clean.
void ScriptParser::RunGroup(const script::Function& body, bool parallel, const TaskDone& done,
                            const std::string& where, const char* command) {
  GameStack* owner = done.stack();
  const int depth = (owner ? owner->depth : 0) + 1;
  RenewBudget();
  if (script && script->StepsLeft() == 0) {
    // The frame's budget is spent (and reported): the body could not run a
    // single instruction; each such group would only add an error.
    ++groupsSkipped_;
    if (owner) owner->failed = true;
    return done();
  }
  if (depth > kMaxGroupDepth) {
    // Only a body that issues more groups when played than when issued
    // gets here; the group ends at once, once.
    if (script) script->ReportError("Script error in " + std::string(command) + ": " + where + " " +
                                    GroupTooDeepMessage(command));
    if (owner) owner->failed = true;
    return done();
  }
  Activity playing(*this);
  auto s = CallInFrame(parallel, [&] { return !body || body(); }, depth);
  // `done` holds the owner's frame until it is called.
  RunFrame(std::move(s), [done](bool clean) {
    if (!clean && done.stack()) done.stack()->failed = true;
    done();
  });
}

// Tasks that all finish at once end the frame here, without a routine: with two, currentTask goes
// -1, 0, 1, 2 and Running turns false. Otherwise PlayStack polls for the end. busy is lowered only
// after actionEnd, so it does not drop to zero between this frame and a follow-up started by that
// callback.
void ScriptParser::RunStack(std::shared_ptr<GameStack> stack, std::function<void()> actionEnd) {
  ++busy;
  stack->Run();
  if (!stack->Running()) {
    if (actionEnd) actionEnd();
    --busy;
    return;
  }
  StartRoutine(PlayStack(std::move(stack), std::move(actionEnd)));
}

// Takes its arguments by value because the coroutine keeps its own copies across co_await, where
// references could dangle. The tasks advance the frame themselves; this loop only checks at each
// fixed step whether it has finished.
Routine ScriptParser::PlayStack(std::shared_ptr<GameStack> stack, std::function<void()> actionEnd) {
  while (stack->Running()) {
    auto step = FixedStep();  // named: GCC 12 destroys co_await temporaries twice
    co_await step;
  }
  if (actionEnd) actionEnd();
  --busy;
}

void ScriptParser::waitThenCallback(float time, std::function<void()> callback) {
  // The negated comparison makes NaN, like zero and negative times, run the callback at once.
  if (!(time > 0) || destroying) {
    if (callback) callback();
    return;
  }
  StartRoutine(Wait(time, std::move(callback)));
}

// Time is deducted before each suspension, so with a delta of 0.02 s a wait of 0.05 s goes 0.03,
// 0.01, -0.01 and ends after three steps. Once destroying is set the loop stops early and the
// callback still runs.
Routine ScriptParser::Wait(float time, std::function<void()> callback) {
  while (time > 0 && !destroying) {
    time -= Time::deltaTime();
    auto step = FixedStep();
    co_await step;
  }
  if (callback) callback();
}

std::string ScriptParser::BoardPrefix() const {
  GameField* f = GameField::instance.get();
  return f ? f->boardPrefix : std::string();
}

}  // namespace mc
