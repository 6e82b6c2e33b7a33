// The table of the commands a chapter text may call (script_commands.h).
// content/README.md's command table is held to it by a test: a command added,
// renamed or given other arguments here is documented there in the same
// change.
#include "game/story/script_commands.h"

#include <algorithm>

#include "game/story/script_parser.h"

namespace mc {

// Holds the story commands as one constant table and hands it out whole or by name. A row ties a
// command's name and argument kinds to its README wording and to the ScriptParser method that
// queues its task, so both ways of access read the same data. The table is built on the first call
// and lives until the program ends, so the returned span, and pointers to its rows, stay valid.
std::span<const ScriptCommand> ScriptParser::Commands() {
  using P = ScriptParser;
  // The kinds letters follow the argument order: Walk's "ssnb" is two texts, a number and a
  // boolean, for who, point, speed and animate. The initialisers are positional, so a new row must
  // keep the order name, kinds, call, arguments, ends, handler; swapping two of the texts would
  // still compile. Rows may share a handler, as SetTo and MoveTo do; the handler also receives a
  // row, which lets it tell the commands apart. Rows that stop after the ends text keep a null
  // handler, so code that calls handlers has to test for that first.
  static const ScriptCommand kCommands[] = {
      {"Print", "s", "Print(text)", "", "at once (a log line)", &P::CommandPrint},
      {"Video", "s", "Video(clip)", "clip is not used", "when the video ends or is skipped", &P::CommandVideo},
      {"ChapterText", "s", "ChapterText(key)", "text key", "when the text starts to fade (3 s or a tap)",
       &P::CommandChapterText},
      {"ShowChapterTitle", "", "ShowChapterTitle()", "", "when the player taps the title card",
       &P::CommandShowChapterTitle},
      {"ShowLocationCaption", "ss", "ShowLocationCaption(key, timeKey)", "text keys", "when the caption has gone",
       &P::CommandShowLocationCaption},
      {"InvestigationCompleted", "", "InvestigationCompleted()", "",
       "when the player closes the case-closed window (pays the case reward in gems)",
       &P::CommandInvestigationCompleted},
      {"StartDialog", "", "StartDialog()", "", "at once: opens a conversation", &P::CommandStartDialog},
      {"EndDialog", "", "EndDialog()", "", "at once: closes the dialogue window", &P::CommandEndDialog},
      {"Say", "sssssssbb",
       "Say(uid, emotion, key, listenerUid, nameKey, listenerEmotion, animatedEmotion, playAnimation, showCloud)",
       "strings, two booleans", "when the player taps on (a skipped conversation's lines end at once)",
       &P::CommandSay},
      {"Walk", "ssnb", "Walk(who, point, speed, animate)", "names, number, boolean", "on arrival", &P::CommandWalk},
      {"SetTo", "ss", "SetTo(who, point)", "names", "once placed", &P::CommandSetTo},
      {"MoveTo", "ssn", "MoveTo(who, point, seconds)", "names (seconds not used)", "once placed", &P::CommandSetTo},
      {"SetActive", "sb", "SetActive(name, shown)", "name, boolean", "at once", &P::CommandSetActive},
      {"SetState", "ss", "SetState(name, state)", "\"idle\" or \"right\"", "0.01 s later", &P::CommandSetState},
      {"Play", "ssn", "Play(name, animation, extraSeconds)", "",
       "after the animation less one second, plus extraSeconds", &P::CommandPlay},
      {"SetupAnim", "ssx", "SetupAnim(name, animation, options)", "options not used", "at once",
       &P::CommandSetupAnim},
      {"ResetAnim", "s", "ResetAnim(name)", "", "at once: the state machine's parameters back to their defaults",
       &P::CommandResetAnim},
      {"ApplyAnim", "s", "ApplyAnim(name)", "", "at once: the state machine's parameters back to their defaults",
       &P::CommandApplyAnim},
      {"MoveCamera", "snnnb", "MoveCamera(name, seconds, zoom, zoomSeconds, easing)", "zoom not used",
       "when the camera has arrived", &P::CommandMoveCamera},
      {"CameraTo", "snnb", "CameraTo(name, speed, zoom, easing)", "zoom not used", "when the camera has arrived",
       &P::CommandCameraTo},
      {"Delay", "n", "Delay(seconds)", "number", "after the seconds (at once for 0)", &P::CommandDelay},
      {"ChangeLocation", "s", "ChangeLocation(scene)",
       "a location's name, spelt as `locations/index.json` spells it (letter case counts)",
       "when the scene has loaded", &P::CommandChangeLocation},
      {"SetupLocation", "f", "SetupLocation(fn)", "function", "at once: fn runs after the next scene load",
       &P::CommandSetupLocation},
      {"PlayLevel", "b", "PlayLevel(skipGoals)", "not used",
       "when the player has gone back from the board to the location", &P::CommandPlayLevel},
      {"Parallel", "f", "Parallel(fn)", "function",
       "when every command fn issued has ended (they all start at once)", &P::CommandGroup},
      {"Sequence", "f", "Sequence(fn)", "function", "when the last command fn issued has ended",
       &P::CommandGroup},
      // Accepted and doing nothing.
      {"SetEnd", "ss", "SetEnd(a, b)", "", ""},
      {"ShowInputNameWindow", "", "ShowInputNameWindow()", "", ""},
      {"ActionCompleted", "", "ActionCompleted()", "", ""},
      {"ZoomCamera", "nnb", "ZoomCamera(zoom, seconds, easing)", "", ""},
      {"SetPlayerCharacter", "s", "SetPlayerCharacter(uid)", "", ""},
      {"OfferEnableNotifications", "", "OfferEnableNotifications()", "", ""},
      {"FadeIn", "n", "FadeIn(seconds)", "", ""},
      {"FadeOut", "n", "FadeOut(seconds)", "", ""},
      {"Speech", "sT", "Speech(uid, phrases)", "", ""},
      {"SetInteractive", "sb", "SetInteractive(name, on)", "", ""},
      {"SetAllInteractive", "b", "SetAllInteractive(on)", "", ""},
      {"SetLock", "sb", "SetLock(name, locked)", "", ""},
      {"ShowAnimatedEmotion", "ssn", "ShowAnimatedEmotion(uid, emotion, seconds)", "", ""},
      {"WalkToObject", "ssnb", "WalkToObject(who, object, speed, animate)", "", ""},
      {"ShakeCamera", "nnibbs", "ShakeCamera(seconds, strength, vibrato, snapping, fade, easing)", "", ""},
      {"Customize", "s", "Customize(name)", "", ""},
      {"CleanCustomize", "s", "CleanCustomize(name)", "", ""},
      {"SetCustomizableLock", "sb", "SetCustomizableLock(name, locked)", "", ""},
      {"CustomizableStatePlay", "ss", "CustomizableStatePlay(name, state)", "", ""},
  };
  // The array converts to a span that refers to it without copying, which is valid after the
  // return only because the array is static.
  return kCommands;
}

// Searches the rows from the top and compares the whole name with its letter case, so "walk" does
// not find Walk. Were two rows to carry one name, the first would win. An unknown name gives null,
// which the caller has to check.
const ScriptCommand* ScriptParser::FindCommand(std::string_view name) {
  const auto all = Commands();
  const auto it = std::find_if(all.begin(), all.end(), [&](const ScriptCommand& c) { return c.name == name; });
  // The pointer refers to the static row itself, not to the local span, so it outlives this call.
  return it == all.end() ? nullptr : &*it;
}

}  // namespace mc
