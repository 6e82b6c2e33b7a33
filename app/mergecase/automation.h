// Drives the running game the way a player and a tester would: one command a
// line, each answered on one line.
//
//   wait SECONDS        advance the game in frames of 1/60 s (at most kMaxWait)
//   tap PATH            press and release on the object at PATH
//   drag PATH PATH      press on the first, move in small steps, release on the second
//   key back|space|escape|f5|backspace|enter
//   type TEXT           types TEXT into the text field that has the focus
//   get KEY             the stored value alone (empty line when missing)
//   set KEY VALUE       an integer when VALUE is one, else a string
//   del KEY
//   keys                every stored key, as a JSON array
//   tree [PATH]         the subtree (all scenes when no PATH) as one line of JSON
//   shot FILE.png       an off-screen picture of the frame
//   settle [SECONDS]    frames until no web request is outstanding and nothing
//                       flies or fades (at most SECONDS, default 10)
//   quit
//
// A press answers "ok" only when the object at PATH took it; otherwise it
// says why not: "PATH is covered by OTHER" (the object that would take the
// press), "PATH takes no presses now" (a bar during a story scene, a
// disabled button) or "PATH is off the screen".
//
// PATH is object names joined by "/" from a scene root; a name takes the
// first object of that name, and "Name[n]" the n-th (counting from 1), so
// that siblings of one name can all be reached ("Storage/Slots/Slot[2]").
// Empty lines and lines starting with "#" are skipped without an answer.
#pragma once
#include <functional>
#include <optional>
#include <string>

#include "engine/core/vec.h"

namespace mc {

class Engine;
class GameObject;

class Automation {
 public:
  using ShotFn = std::function<std::string(const std::string& file)>;  // empty = ok
  Automation(Engine& engine, ShotFn shot);

  // Runs one command; returns its answer, or nothing for a skipped line.
  std::optional<std::string> Run(const std::string& line);
  bool quit() const { return quit_; }
  static constexpr double kFrame = 1.0 / 60.0;
  // The longest `wait`: a week of game time.
  static constexpr double kMaxWait = 7 * 24 * 3600.0;
  // The longest `settle`.
  static constexpr double kMaxSettle = 600;

  // The object at PATH, or none with `error` saying why.
  static GameObject* Find(const std::string& path, std::string& error);

  // Where a press on the object lands, and the position `tree` reports:
  // the centre of its rectangle.
  static Vec3 PointOf(const GameObject& obj);

  // Object tree as one line of JSON.
  static std::string TreeJson(const GameObject& obj);
  static std::string AllScenesJson();

  // Subsystems add their own `tree` fields (appended as ,"key":value to an
  // object's JSON) and their own commands (answered like the others).
  using TreeFields = std::function<void(const GameObject& obj, std::string& json)>;
  static void AddTreeFields(TreeFields fn);
  using Command = std::function<std::string(Automation& automation, const std::string& args)>;
  static void AddCommand(const std::string& name, Command fn);
  // Runs one frame of 1/60 s (commands that press or wait use it).
  void Frame();
  // What keeps the game from being settled: each check names what is still
  // under way ("a web request", "the item optic_1 flies"), or gives nothing.
  using BusyCheck = std::function<std::string()>;
  static void AddBusyCheck(BusyCheck fn);
  // Everything under way now, joined by ", "; empty when settled.
  static std::string Busy();
  // Runs frames until `done` holds, at most `seconds` of game time and of
  // real time. While a web request is outstanding the frames keep to real
  // time, so that game time does not run ahead of a real server's answer.
  bool FramesUntil(const std::function<bool()>& done, double seconds);
  Engine& engine() { return engine_; }

  // Watches the commands from outside the game: a session's recorder keeps
  // them, a replay answers for the wall clock as the recording found it.
  class Observer {
   public:
    virtual ~Observer() = default;
    virtual void CommandStarted(const std::string& line) = 0;
    virtual void CommandEnded(const std::string& answer) = 0;
    // Whether a wait for a condition is out of real time; `wallClock` is
    // what the clock on the wall says.
    virtual bool RealTimeUp(bool wallClock) { return wallClock; }
    // Whether frames keep to real time while a web request is out.
    virtual bool KeepsPace() const { return true; }
  };
  // None detaches it.
  void SetObserver(Observer* observer) { observer_ = observer; }

 private:
  std::string Wait(const std::string& arg);
  std::string Tap(const std::string& path);
  std::string Drag(const std::string& from, const std::string& to);
  std::string Key(const std::string& name);
  std::string Type(const std::string& text);
  std::string Get(const std::string& key);
  std::string Set(const std::string& rest);
  std::string Keys();
  std::string Settle(const std::string& arg);
  std::string RunCommand(const std::string& line);

  Engine& engine_;
  ShotFn shot_;
  Observer* observer_ = nullptr;
  bool quit_ = false;
};

}  // namespace mc
