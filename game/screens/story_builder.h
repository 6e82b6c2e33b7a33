// Builds the story's part of the game scene: the runner with the content's chapters, and the story's windows on the
// board screen (tasks window, new-task banner, dialogue, chapter-begin text,
// chapter title, investigation complete, video), each hidden at start; and
// the runner answers links::story for the subsystems below it.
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
// Both: reads <contentDir>/chapters. The board and its buttons reach the
// runner and its windows through links::story (game/common/links.h).
StoryScreen BuildStory(GameField& field, const std::string& contentDir, std::uint64_t seed);

}  // namespace mc
