// Builds the story's part of the game scene the way an editor would wire it:
// the runner with the content's chapters, and the story's windows on the
// board screen (tasks window, new-task banner, dialogue, chapter-begin text,
// chapter title, investigation complete, video), each hidden at start; and
// hands the board screen the hooks that reach the story.
//
// Object names (paths from the scene root, for automation):
//   ScriptParser                       the runner
//   GameField/Tasks/frame/{chapterCover,chapterNumber,chapterTitle,progress,
//       progress/fill,chapterProgress,missionCover,missionTask,steps/box<i>/tick,
//       coins,ok,hand,star,close}      back = GameField/Tasks/background
//   GameField/NewTask/frame/{missionCover,missionTask}
//   GameField/Talk/frame/{text,nameLeft,nameRight,next,skip}, GameField/Talk/portraits/<uid>/<expression>
//   GameField/ChapterBegin/{back,text}
//   GameField/ChapterTitle/{back,chapterNumber,chapterTitle,tapToContinue}
//   GameField/InvestigationComplete/frame/{picture,reward,play}
//   GameField/VideoPlayer/{texture,subtitle,subtitlecenter,skip}
#pragma once
#include <cstdint>
#include <string>

#include "game/story/chapter_pack.h"

namespace mc {

class GameField;
class BoardButtons;
class ScriptParser;
class Tasks;
class NewTask;
class Talk;
class ChapterBegin;
class ChapterTitle;
class InvestigationComplete;
class GameVideoPlayer;
class GameObject;

struct StoryScreen {
  ScriptParser* runner = nullptr;
  Tasks* tasks = nullptr;
  NewTask* newTask = nullptr;
  Talk* talk = nullptr;
  ChapterBegin* chapterBegin = nullptr;
  ChapterTitle* chapterTitle = nullptr;
  InvestigationComplete* investigationComplete = nullptr;
  GameVideoPlayer* video = nullptr;
};

// The runner alone, with the pack's chapters (a root of the active scene).
ScriptParser* BuildStoryRunner(const ChapterPack& pack, std::uint64_t seed);
// The windows, under `root` (the board screen's root), wired to `field`.
StoryScreen BuildStoryWindows(GameObject* root, GameField& field, const ChapterPack& pack);
// The board screen's hooks into the story: the bars while a script runs,
// the chapters left, the tasks window behind the star button.
void WireStoryHooks(GameField& field, BoardButtons* buttons);
// Both, and the board screen's hooks: reads <contentDir>/chapters.
StoryScreen BuildStory(GameField& field, BoardButtons* buttons, const std::string& contentDir,
                       std::uint64_t seed);

}  // namespace mc
