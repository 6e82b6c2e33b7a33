// The commands a chapter text calls that do not address scene objects: log,
// windows, dialogue, waits, groups, scene changes and the board. Each
// appends one task to the open frame when it is issued and acts when the
// frame reaches it.
#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/scene.h"
#include "game/board/game_field.h"
#include "game/common/links.h"
#include "game/services/backend.h"
#include "game/story/presentation.h"
#include "game/story/script_parser.h"
#include "game/story/talk.h"

namespace mc {

using script::Call;

namespace {

// Counts a PlayLevel wait for as long as its routine lives, however it ends.
struct PlayingLevel {
  Ref<ScriptParser> self;
  explicit PlayingLevel(Ref<ScriptParser> s) : self(std::move(s)) { if (self) ++self->playingLevel; }
  ~PlayingLevel() { if (self) --self->playingLevel; }
  // Copying is ruled out because each copy's destructor would lower playingLevel for a rise that
  // was counted once.
  PlayingLevel(const PlayingLevel&) = delete;
  PlayingLevel& operator=(const PlayingLevel&) = delete;
};

// Polls the board once per fixed step and finishes the PlayLevel task when play ends, when the
// board or the runner is gone, or when the runner is being destroyed. The completion is called on
// each of those ways out, so the frame is not left waiting on a board that no longer exists.
Routine WaitWhilePlaying(Ref<ScriptParser> self, TaskDone done) {
  {
    // The inner block ends the count before done() runs. done() may start the next task of the
    // frame straight away, and by then PlaysAScene must no longer see a board wait.
    PlayingLevel counted(self);
    while (true) {
      // The instance is read again on every pass, since the board can go away while the routine is
      // suspended; a pointer kept across the co_await could dangle.
      GameField* f = GameField::instance.get();
      if (!self || self->destroying || !f || !f->IsPlaying()) break;
      auto step = FixedStep();
      co_await step;
    }
  }
  done();
}

}  // namespace

// ------------------------------------------------------------------ commands

void ScriptParser::CommandPrint(Call& c, const ScriptCommand&) {
  std::string text = c.String(1);
  AddGameTask([text](const TaskDone& done) {
    Log::Info(text);
    done();
  }, "Print");
}

void ScriptParser::CommandVideo(Call& c, const ScriptCommand&) {
  (void)c.String(1);  // the clip is the player's own
  AddGameTask([](const TaskDone& done) {
    if (GameVideoPlayer* v = GameVideoPlayer::instance.get()) {
      v->Play(done);
    } else {
      Log::Info("Story: no video player on this screen");
      done();
    }
  }, "Video");
}

void ScriptParser::CommandChapterText(Call& c, const ScriptCommand&) {
  std::string text = c.String(1);
  AddGameTask([text](const TaskDone& done) {
    if (ChapterBegin* w = ChapterBegin::instance.get()) {
      w->Show(text, done);
    } else {
      Log::Info("Story: no chapter-begin window on this screen");
      done();
    }
  }, "ChapterText");
}

void ScriptParser::CommandStartDialog(Call&, const ScriptCommand&) {
  AddGameTask([](const TaskDone& done) {
    if (Talk* t = Talk::instance.get()) t->Show();
    done();
  }, "StartDialog");
}

void ScriptParser::CommandEndDialog(Call&, const ScriptCommand&) {
  AddGameTask([](const TaskDone& done) {
    if (Talk* t = Talk::instance.get()) t->Close();
    done();
  }, "EndDialog");
}

void ScriptParser::CommandSay(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  struct Line {
    std::string character, emotion, textKey, collocutor, nameKey, collocutorEmotion, emotionAnimation;
    bool playAnimation, showCloud;
  };
  Line l{c.String(1), c.String(2), c.String(3), c.String(4), c.String(5), c.String(6), c.String(7),
         c.Bool(8), c.Bool(9)};
  AddGameTask([self, l](const TaskDone& done) {
    const CharacterData* who = nullptr;
    if (self && self->chapterData)
      for (const CharacterData* ch : self->chapterData->characters)
        if (ch && ch->uid == l.character) {
          who = ch;
          break;
        }
    Talk* talk = Talk::instance.get();
    if (!who || !talk) {
      if (!who) Log::Info("Story: Say: no character \"" + l.character + "\" in the chapter's cast");
      done();
      return;
    }
    talk->Say(who, l.emotion, l.textKey, l.collocutor, l.nameKey, l.collocutorEmotion, l.emotionAnimation,
              l.playAnimation, l.showCloud, done);
  }, "Say");
}

void ScriptParser::CommandDelay(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  const float seconds = c.Number(1);
  AddGameTask([self, seconds](const TaskDone& done) {
    if (self) self->waitThenCallback(seconds, done); else done();
  }, "Delay");
}

void ScriptParser::CommandSetupLocation(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  script::Function action = c.Func(1);
  AddGameTask([self, action](const TaskDone& done) {
    if (self) self->postChangeLocation = action;
    done();
  }, "SetupLocation");
}

void ScriptParser::CommandChangeLocation(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  std::string location = c.String(1);
  AddGameTask([self, location](const TaskDone& done) {
    if (!self) return done();
    std::string name = location;
    if (self->preparingLocation) {
      const std::string over = Backend::GetString("OverrideLocation", "");
      if (!over.empty()) {
        name = over;
        Backend::DeleteKey("OverrideLocation");
      }
    }
    if (!Engine::Current().scenes().Exists(name)) {
      // A location the game does not have must not hold the story up.
      Log::Warn("Story: ChangeLocation: there is no location \"" + name + "\"; the story goes on");
      return done();
    }
    if (self->currentStackAfterChangeLocation.stack()) {
      // Two scene changes at once: the earlier one would wait for ever.
      Log::Warn("Story: ChangeLocation while another is still loading; the earlier one goes on at once");
      TaskDone earlier = std::move(self->currentStackAfterChangeLocation);
      self->currentStackAfterChangeLocation = TaskDone();
      earlier();
    }
    self->currentStackAfterChangeLocation = done;
    Backend::LoadScene(name);
  }, "ChangeLocation");
  sceneChangeIssued_ = true;
}

void ScriptParser::CommandShowLocationCaption(Call& c, const ScriptCommand&) {
  std::string caption = c.String(1), time = c.String(2);
  AddGameTask([caption, time](const TaskDone& done) {
    if (links::caption) {
      links::caption->ShowLocationCaption(caption, time, done);
    } else {
      Log::Info("Story: no location caption on this screen (" + caption + ", " + time + ")");
      done();
    }
  }, "ShowLocationCaption");
}

void ScriptParser::CommandInvestigationCompleted(Call&, const ScriptCommand&) {
  AddGameTask([](const TaskDone& done) {
    InvestigationComplete* w = InvestigationComplete::instance.get();
    if (!w) {
      Log::Info("Story: no investigation-complete window on this screen");
      return done();
    }
    const int reward =
        links::customers ? links::customers->GetCaseReward() : Backend::RemoteGetInt("CaseReward", 20);
    w->Show(reward, done);
  }, "InvestigationCompleted");
}

void ScriptParser::CommandShowChapterTitle(Call&, const ScriptCommand&) {
  AddGameTask([](const TaskDone& done) {
    if (ChapterTitle* w = ChapterTitle::instance.get()) {
      w->Show(done);
    } else {
      Log::Info("Story: no chapter title window on this screen");
      done();
    }
  }, "ShowChapterTitle");
}

void ScriptParser::CommandPlayLevel(Call& c, const ScriptCommand&) {
  Ref<ScriptParser> self(this);
  (void)c.Bool(1);  // skipGoals has no effect
  AddGameTask([self](const TaskDone& done) {
    GameField* f = GameField::instance.get();
    if (!self || !f) return done();
    f->Play();
    self->StartRoutine(WaitWhilePlaying(self, done));
  }, "PlayLevel");
}

// Parallel and Sequence.
void ScriptParser::CommandGroup(Call& c, const ScriptCommand& cmd) {
  Ref<ScriptParser> self(this);
  const bool parallel = cmd.name == "Parallel";
  const char* name = cmd.name.data();  // the table's names are literals, so end in a zero
  script::Function body = c.Func(1);
  if (callDepth_ == 0 || gameStacks.empty()) AddGameTask(nullptr, name);  // reports the error
  const int depth = gameStacks.back()->depth + 1;
  if (depth > kMaxGroupDepth) throw script::ScriptError(GroupTooDeepMessage(name));
  // The body runs once now: its tasks are dropped, everything else it
  // does when issued stays done.
  PushStack(parallel)->depth = depth;
  ++callDepth_;
  const bool ran = !body || body();
  --callDepth_;
  PopStack();
  // A body that failed fails this command: its error goes on up to the
  // chapter function, and nothing is queued to fail again when played.
  if (!ran) return;
  AddGameTask([self, body, parallel, name, where = c.Where()](const TaskDone& done) {
    if (!self) return done();
    self->RunGroup(body, parallel, done, where, name);
  }, name);
}

void ScriptParser::RegisterCommands() {
  script::State& s = *script;
  for (const ScriptCommand& cmd : Commands()) {
    if (!cmd.handler) {
      s.Register(std::string(cmd.name), [](Call&) {});  // accepted, does nothing
      continue;
    }
    s.Register(std::string(cmd.name), [this, &cmd](Call& c) { (this->*cmd.handler)(c, cmd); });
  }
}

bool ScriptParser::IsDoNothingCommand(const std::string& name) {
  const ScriptCommand* cmd = FindCommand(name);
  return cmd && !cmd->handler;
}


std::function<void()> ScriptParser::EndsWithItsLocation(const TaskDone& done, std::string what) {
  std::erase_if(sceneWaits_, [](const auto& w) { return w->ended; });
  auto wait = std::make_shared<SceneBoundWait>(SceneBoundWait{done, std::move(what)});
  sceneWaits_.push_back(wait);
  return [wait] {
    if (wait->ended) return;
    wait->ended = true;
    wait->done();
  };
}

void ScriptParser::EndWaitsOfTheLocationBefore() {
  auto waits = std::move(sceneWaits_);
  sceneWaits_.clear();
  for (const auto& w : waits) {
    if (w->ended) continue;
    w->ended = true;
    Log::Info("Story: " + w->what + " ends: its location was unloaded");
    w->done();
  }
}

void ScriptParser::OnSceneLoaded(Scene& /*scene*/) {
  // The objects that would have ended the walks and camera moves still
  // running went with the scene before.
  EndWaitsOfTheLocationBefore();
  // The registries were rebuilt from the loaded scenes before this runs:
  // the book's keys named objects of the scenes before.
  FlushStates();
  book_.Clear();
  Activity settingUp(*this);
  if (postChangeLocation) {
    script::Function f = std::move(postChangeLocation);
    postChangeLocation = script::Function();
    RunAction(f, false, nullptr);
  }
  if (currentStackAfterChangeLocation.stack()) {
    Engine* e = Engine::CurrentOrNull();
    Scene* active = e ? e->scenes().activeScene() : nullptr;
    Backend::SetString("OverrideLocation", active ? active->name : std::string());
    TaskDone done = std::move(currentStackAfterChangeLocation);
    currentStackAfterChangeLocation = TaskDone();
    done();
  }
  RestoreStates();
}

}  // namespace mc
