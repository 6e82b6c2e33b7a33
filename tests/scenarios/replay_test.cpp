// Replays of whole sessions: random seeded sessions over every screen are
// recorded by the real game and played again by it, ending with the same
// store byte for byte and the same scene tree; a changed recording is
// caught at the first frame where the runs part; damaged, cut or foreign
// files are refused with the reason; long sessions stop recording at their
// limit; a report holds the session so far.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <utility>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "app/mergecase/app.h"
#include "engine/core/date_time.h"
#include "engine/core/log.h"
#include "engine/core/text_util.h"
#include "engine/device/replay_format.h"
#include "game/events/event_boards.h"
#include "game/events/event_button.h"
#include "game/services/backend.h"
#include "tests/scenarios/child_process.h"
#include "tests/scenarios/game_scenario.h"
#include "tests/scenarios/scenario_support.h"

namespace mc::testing {
namespace {

namespace fs = std::filesystem;

// Lists the .mcreplay files of a folder in name order. Directory iteration has no set order, so
// the sort is what lets callers take back() as the last name and front() as the first. A folder
// that cannot be opened gives an empty list.
std::vector<std::string> Replays(const std::string& dir) {
  std::vector<std::string> out;
  std::error_code ec;
  // The error_code overloads keep a missing folder from throwing: the error is stored in ec and
  // the loop ends.
  for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
    if (it->path().extension() == ".mcreplay") out.push_back(it->path().string());
  std::sort(out.begin(), out.end());
  return out;
}

// What one run of the executable left behind. The status stays -1 until RunGame has waited for the
// process. Says looks in one line at a time, so a fragment that spans two lines is not found.
struct Played {
  int status = -1;
  std::vector<std::string> lines;
  bool Says(const std::string& fragment) const {
    return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) { return text::Contains(l, fragment); });
  }
  std::string all() const {
    std::string s;
    for (auto& l : lines) s += l + "\n";
    return s;
  }
};

// Runs the game on `args` to its end: every line it prints and its status.
Played RunGame(std::vector<std::string> args, const std::string& log, const std::vector<std::string>& input = {}) {
  args.insert(args.begin(), MC_GAME_BIN);
  ChildProcess game(args, log);
  // The whole script goes out before the first answer is read, so a command here cannot depend on
  // an earlier answer. Monkey, which must react, asks line by line instead.
  for (const auto& line : input) game.Send(line);
  Played p;
  while (auto line = game.ReadLine(120000)) p.lines.push_back(*line);
  // The wait comes after the output has run dry, so the lines are complete when the status is
  // taken.
  p.status = game.Wait(30000);
  return p;
}

// Plays a recording in a process of its own. An empty dataDir leaves out the --data-dir option
// altogether rather than passing an empty path.
Played Replay(const std::string& file, const std::string& dataDir, const std::string& log,
              std::vector<std::string> more = {}) {
  std::vector<std::string> args{"--replay", file};
  if (!dataDir.empty()) args.insert(args.end(), {"--data-dir", dataDir});
  args.insert(args.end(), more.begin(), more.end());
  return RunGame(args, log);
}

// Every shown object below `node` by a path the automation takes (siblings
// that share a name get their index).
void ShownPaths(const nlohmann::json& node, const std::string& path, std::vector<std::string>& out) {
  // A hidden object ends its branch: nothing below it is listed, even a child marked as shown.
  if (!node.is_object() || !node.value("shown", false)) return;
  out.push_back(path);
  if (!node.contains("children")) return;
  std::map<std::string, int> seen;
  for (const auto& c : node["children"]) {
    const std::string name = c.value("name", "");
    // The count goes up before the child's own visibility is checked, so hidden siblings take a
    // number too. Of three children named a with the second hidden, the paths are a and a[3].
    const int n = ++seen[name];
    ShownPaths(c, path + "/" + name + (n > 1 ? "[" + std::to_string(n) + "]" : ""), out);
  }
}

// A player who does anything at random: taps whatever shows (and, like a
// player, mostly what lies on top when that was covered), drags items over
// the board, waits, presses keys, goes to the locations and back, walks
// their ground, types, and changes stored values now and then.
class Monkey {
 public:
  // Every command and its answer go to `transcript`.
  Monkey(ChildProcess& game, std::uint64_t seed, const std::string& transcript)
      : game_(game), rng_(seed), transcript_(transcript) {}

  // Plays until `actions` are done or the game has ended (a button of the
  // game may quit it, as the store page's does).
  void Play(int actions) {
    for (int i = 0; i < actions && !ended_; ++i) {
      // The list of visible paths is refreshed on every fourth action only, so a tap may name an
      // object that has gone since. Such a tap simply gets an error for an answer and does not
      // count as landed.
      if (i % 4 == 0) Look();
      Act();
    }
  }
  // Counts the taps and board drags answered with ok. Waits, keys and ground commands go straight
  // through Ask and are left out.
  int landed() const { return landed_; }
  bool ended() const { return ended_; }
  // Sends one command and waits for its answer. The first missing reply marks the game as ended,
  // and from then on the process is not spoken to again. The caller gets the full answer, the
  // transcript its first 200 characters.
  std::string Ask(const std::string& line) {
    if (ended_) return "<ended>";
    const auto reply = game_.Ask(line, 120000);
    ended_ = !reply;
    const std::string answer = reply.value_or("<ended>");
    transcript_ << line << "\n  " << answer.substr(0, 200) << "\n";
    return answer;
  }

 private:
  void Look() {
    // Cleared before the parse, so after a failed one the list is empty and Act skips its tap
    // instead of using old paths.
    shown_.clear();
    // With exceptions off, an answer such as <ended> becomes a discarded value, which is no array
    // and leaves at the next check.
    const auto tree = nlohmann::json::parse(Ask("tree"), nullptr, false);
    if (!tree.is_array()) return;
    // A player who pressed back by chance does not confirm quitting (a
    // restart ends the session).
    quitAsked_ = ShowsText(tree, EnglishText("quit"));
    std::map<std::string, int> roots;
    for (const auto& root : tree) {
      const std::string name = root.value("name", "");
      const int n = ++roots[name];
      // The services' objects take no presses.
      if (name == "Backend" || name == "Loading" || name == "ScriptParser" || name == "LocalizationLoader" ||
          name == "Music")
        continue;
      ShownPaths(root, name + (n > 1 ? "[" + std::to_string(n) + "]" : ""), shown_);
    }
  }
  // Gives 0 to n - 1. n must be at least 1, so callers test a list for emptiness first. Each draw
  // moves the one generator on, so adding or reordering draws changes the whole session of a seed.
  // The distribution's results also depend on the standard library.
  int Pick(int n) { return std::uniform_int_distribution<int>(0, n - 1)(rng_); }
  std::string Cell() { return "GameField/Board/Field/" + std::to_string(Pick(63)); }
  // Two whole coordinates, each from -5 to 5.
  std::string Ground() { return std::to_string(Pick(11) - 5) + " " + std::to_string(Pick(11) - 5); }
  // Sends a press and learns from a refusal: when the answer names a covering object, something of
  // that window is kept in onTop_ for the next action.
  void Tap(const std::string& line) {
    if (quitAsked_ && text::Contains(line, "MessageBox/frame/ok")) return;
    const std::string answer = Ask(line);
    if (answer == "ok") ++landed_;
    const std::string covered = " is covered by ";
    const auto at = answer.find(covered);
    // One covered press in four is let go, so that the session does not always follow the window
    // on top.
    if (at == std::string::npos || Pick(4) == 0) return;
    // Something of the window on top: its buttons as much as its frame.
    const std::string top = answer.substr(at + covered.size());
    const auto parts = text::Split(top, '/');
    // The first two parts of the path name the window: GameField/Shop/frame/close gives
    // GameField/Shop.
    const std::string window = parts.size() >= 2 ? parts[0] + "/" + parts[1] : top;
    std::vector<std::string> inside;
    for (const auto& p : shown_)
      if (text::StartsWith(p, window + "/")) inside.push_back(p);
    // Without a listed path inside the window, as when it opened after the last Look, the covering
    // object itself is the next target.
    onTop_ = inside.empty() ? top : inside[static_cast<std::size_t>(Pick(static_cast<int>(inside.size())))];
  }

  void Act() {
    // One roll from 0 to 99 shares out the actions by the width of each band: 38 in 100 tap
    // something visible, 14 drag over the board, 8 tap a cell, 12 wait, and so on. It is drawn
    // even when onTop_ decides the action.
    const int roll = Pick(100);
    if (!onTop_.empty()) {
      // onTop_ is emptied before Tap runs, because Tap may fill it again when this press is
      // covered as well.
      Tap("tap " + std::exchange(onTop_, std::string()));
    } else if (roll < 38) {
      if (!shown_.empty()) Tap("tap " + shown_[static_cast<std::size_t>(Pick(static_cast<int>(shown_.size())))]);
    } else if (roll < 52) {
      Tap("drag " + Cell() + " " + Cell());
    } else if (roll < 60) {
      Tap("tap " + Cell());
    } else if (roll < 72) {
      // From 0.05 to 3.95 seconds in steps of a tenth, so a wait is not zero.
      Ask("wait " + std::to_string(Pick(40) / 10.0 + 0.05));
    } else if (roll < 75) {
      Ask("settle 3");
    } else if (roll < 81) {
      // Space and back stand twice, so each comes up in two of six draws.
      static const char* keys[] = {"space", "space", "back", "back", "enter", "backspace"};
      Ask(std::string("key ") + keys[Pick(6)]);
    } else if (roll < 85) {
      // The three choices are equally likely: a third for the board, then half of the rest for
      // each location.
      Ask(Pick(3) == 0 ? "board" : Pick(2) ? "location office" : "location street");
    } else if (roll < 90) {
      Ask((Pick(2) ? "wtap " + Ground() : "wdrag " + Ground() + " " + Ground()));
    } else if (roll < 92) {
      Ask(Pick(2) ? "camera anna 0.5" : "walk anna office_desk");
    } else if (roll < 95) {
      static const char* values[] = {"set Gems 900", "set Energy 100", "set Coins 5", "del DailyDeal"};
      Ask(values[Pick(4)]);
    } else if (roll < 97) {
      Ask("type detective");
    } else {
      Ask(Pick(2) ? "get Coins" : "tree GameField/TopBar");
    }
  }

  // Held by reference, so the process object must outlive the Monkey.
  ChildProcess& game_;
  std::mt19937_64 rng_;
  std::ofstream transcript_;
  std::vector<std::string> shown_;
  std::string onTop_;  // what covered the last tap
  // Set by Look and heeded by Tap, so it can be up to three actions behind the screen.
  bool quitAsked_ = false;
  int landed_ = 0;
  bool ended_ = false;
};

// One parameter set of RandomSessions. The seed drives both the game and the Monkey, and also
// names the folder and the test, so no two sets may share one.
struct Session {
  std::uint64_t seed;
  DateTime clock;
  bool skipTutorial;
  const char* opening;  // a first command, or none
  const char* what;
};

// GoogleTest prints a parameter through this operator; without it a failure would show the raw
// bytes of the struct.
std::ostream& operator<<(std::ostream& os, const Session& s) { return os << s.what; }

// Both the recording and the replay run in child processes, so this fixture has no App and no
// process state to reset.
class RandomSessions : public ::testing::TestWithParam<Session> {
 protected:
  void SetUp() override { dir_ = FreshDir("replay-" + std::to_string(GetParam().seed)); }
  // A failed session's folder stays, with both runs' logs and files.
  void TearDown() override {
    if (!HasFailure()) fs::remove_all(dir_);
  }
  std::string dir_;
};

// Plays a random session, replays its recording into a second folder and compares the two results,
// first by the replay's own verdict and then by the bytes of both stores.
TEST_P(RandomSessions, PlayAgainToTheSameStoreAndTree) {
  const Session& s = GetParam();
  const std::string played = dir_ + "/played", again = dir_ + "/again";
  {
    // The block ends the first game and closes its transcript before the recording is looked for.
    std::vector<std::string> args{MC_GAME_BIN,   "--headless", "--data-dir", played, "--seed", std::to_string(s.seed),
                                  "--clock", s.clock.ToStamp()};
    if (s.skipTutorial) args.push_back("--skip-tutorial");
    ChildProcess game(args, dir_ + "/played.log");
    Monkey monkey(game, s.seed, dir_ + "/played.commands");
    // Goes through Ask, so it is in the transcript but is not one of the 250 actions.
    if (s.opening) monkey.Ask(s.opening);
    monkey.Play(250);
    // The presses landed on something: the session went somewhere.
    EXPECT_GE(monkey.landed(), 10);
    // A random press may have quit the game already. Then there is nobody to ask, but the exit
    // status below must still be 0.
    if (!monkey.ended()) {
      EXPECT_EQ(monkey.Ask("quit"), "ok");
    }
    ASSERT_EQ(game.Wait(30000), 0);
  }
  const auto files = Replays(played + "/replays");
  ASSERT_EQ(files.size(), 1u);
  const Played replay = Replay(files[0], again, dir_ + "/again.log");
  EXPECT_EQ(replay.status, 0) << replay.all();
  EXPECT_TRUE(replay.Says("replay: the final store matches the recording")) << replay.all();
  EXPECT_TRUE(replay.Says("replay: the final scene tree matches the recording")) << replay.all();
  const std::string before = ReadFile(played + "/prefs.dat"), after = ReadFile(again + "/prefs.dat");
  // Two empty reads would compare equal below, so the first store must hold something.
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(before, after) << "the stores differ byte for byte";
}

// GoogleTest needs unique names of letters, digits and underscores here, which seed plus the
// number gives, as in seed31. Seed 36 starts one minute before midnight, so the date turns during
// play.
INSTANTIATE_TEST_SUITE_P(
    Replay, RandomSessions,
    ::testing::Values(Session{31, On(2026, 12, 23, 9), false, nullptr, "the tutorial and the story's opening"},
                      Session{32, On(2027, 1, 8, 10), true, "set chapter00_start 1", "a fair Friday on the board"},
                      Session{36, On(2027, 1, 7, 23, 59), true, "set chapter00_start 1",
                              "Thursday night into a fair weekend"},
                      Session{34, On(2026, 12, 18, 20), true, "set Lvl 6", "a Christmas market weekend at level 7"},
                      Session{35, On(2027, 3, 2, 7), true, nullptr, "the story's opening on a Tuesday"}),
    [](const ::testing::TestParamInfo<Session>& info) { return "seed" + std::to_string(info.param.seed); });

// Tests on the replay files themselves. Some record with the executable through Record, others
// play in process through Launch; the replays run in the executable either way.
class ReplayFiles : public GameScenario {
 protected:
  // Replaces the base version, so the Backend reset is repeated here beside the event state. The
  // base SetUp and TearDown call it virtually, before and after each test.
  void ResetProcess() override {
    Backend::ResetProcessState();
    EventButton::ResetProcessState();
    EventBoards::ResetProcessState();
  }
  // A short real session of the executable: its replay's path.
  std::string Record(const std::vector<std::string>& commands, const std::string& name = "played") {
    const std::string data = dir_ + "/" + name;
    std::vector<std::string> input = commands;
    // The closing quit ends the process; RunGame reads until no more lines come.
    input.push_back("quit");
    const Played p = RunGame({"--headless", "--data-dir", data, "--seed", "3", "--clock", Morning().ToStamp(),
                              "--skip-tutorial"},
                             dir_ + "/" + name + ".log", input);
    // The ASSERT macros need a function that returns void, so a failure here is only noted. The
    // path may then be empty, and callers assert on it.
    EXPECT_EQ(p.status, 0);
    const auto files = Replays(data + "/replays");
    return files.empty() ? "" : files.back();
  }
  static replay::Replay Load(const std::string& file) {
    replay::Replay r;
    std::string error;
    EXPECT_EQ(replay::Read(ReadFile(file), r, error), replay::ReadStatus::Whole) << error;
    return r;
  }
  // Binary mode keeps the bytes as they are on every platform, and truncation lets one path be
  // written again for the next case.
  static void Save(const std::string& file, const std::string& bytes) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
  }
};

TEST_F(ReplayFiles, AChangedServerTimeNamesTheFrameWhereTheRunsPart) {
  const std::string file = Record({"wait 4", "tap GameField/BottomBar/play", "wait 2"});
  ASSERT_FALSE(file.empty());
  replay::Replay r = Load(file);
  // The first reply that is a Unix time is the server's time; it arrives in
  // frame `at`.
  std::uint64_t frame = 0, at = 0;
  // frame holds the number of frames before the current step, and one Frame step can stand for
  // several. With earlier counts of 1 and 3, a reply in the next step gives at = 5, since frames
  // are numbered from 1. at stays 0 while nothing is found.
  for (const auto& step : r.steps) {
    if (step.kind != replay::StepKind::Frame) continue;
    const replay::Frame& f = r.frames[step.index];
    // Once at is set the inner loop no longer runs, so exactly one reply is changed.
    for (std::uint32_t i = f.webBegin; i < f.webEnd && !at; ++i) {
      replay::WebEvent& e = r.web[i];
      if (e.reply && !e.text.empty() && text::ParseInt64(text::Split(e.text, '\n')[0])) {
        // Moves the time on by three days, 259200 seconds: 1798016400 becomes 1798275600. The
        // number replaces the whole text, not just its first line.
        e.text = std::to_string(*text::ParseInt64(text::Split(e.text, '\n')[0]) + 86400 * 3);
        at = frame + 1;
      }
    }
    frame += f.count;
  }
  ASSERT_GT(at, 0u);
  const std::string changed = dir_ + "/changed.mcreplay";
  Save(changed, replay::Encode(r));
  const Played p = Replay(changed, "", dir_ + "/changed.log");
  // The statuses tell the outcomes apart: 0 for a replay that matched, 1 for runs that part, 2 for
  // a file that was refused.
  EXPECT_EQ(p.status, 1) << p.all();
  EXPECT_TRUE(p.Says("replay: the runs part at frame " + std::to_string(at) + ": ")) << p.all();
  // The same file unchanged plays through.
  EXPECT_EQ(Replay(file, "", dir_ + "/same.log").status, 0);
}

TEST_F(ReplayFiles, BadFilesAreRefusedWithTheReason) {
  const std::string file = Record({"wait 3", "tap GameField/Board/Field/31", "wait 1"});
  ASSERT_FALSE(file.empty());
  const std::string bytes = ReadFile(file);
  replay::Replay r = Load(file);
  replay::Replay older = r;
  older.header.gameVersion = "1.3";
  replay::Replay otherContent = r;
  // Flipping the lowest bit is sure to give another digest. This copy and the older one are
  // encoded anew, so they must be refused for what the header says and not as damaged.
  otherContent.header.contentDigest ^= 1;
  std::string flipped = bytes;
  // The exclusive or turns one bit over, so the middle byte differs whatever it held.
  flipped[bytes.size() / 2] = static_cast<char>(flipped[bytes.size() / 2] ^ 0x10);
  fs::create_directories(dir_ + "/used");
  // A store in the folder is enough for a refusal; the recording used with it is the good one.
  Save(dir_ + "/used/prefs.dat", "mergecase-prefs 1\n");

  struct Case {
    const char* name;
    std::string bytes;
    std::string dataDir;
    const char* reason;
  };
  const Case cases[] = {
      {"not a replay", "#!/bin/sh\necho hello\n", "", "not a replay file"},
      {"empty", "", "", "not a replay file"},
      {"cut", bytes.substr(0, bytes.size() * 2 / 3), "", "cut short"},
      {"damaged", flipped, "", "is damaged"},
      {"older game", replay::Encode(older), "", "recorded by game version 1.3; this is version 1.4"},
      {"other content", replay::Encode(otherContent), "", "recorded with other content"},
      {"a used data folder", bytes, dir_ + "/used", "already holds a store"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_ + "/bad.mcreplay";
    Save(path, c.bytes);
    const Played p = Replay(path, c.dataDir, dir_ + "/bad.log");
    EXPECT_EQ(p.status, 2) << p.all();
    // The reason is looked for in the log file, not among the lines the game printed for its
    // caller.
    EXPECT_TRUE(text::Contains(ReadFile(dir_ + "/bad.log"), c.reason)) << ReadFile(dir_ + "/bad.log");
    // Removed so that a reason found in the next round can only come from that round's run.
    fs::remove(dir_ + "/bad.log");
  }
  // A cut file plays up to its last whole frame when asked.
  const std::string cut = dir_ + "/cut.mcreplay";
  Save(cut, bytes.substr(0, bytes.size() * 2 / 3));
  const Played p = Replay(cut, "", dir_ + "/cut.log", {"--partial"});
  EXPECT_EQ(p.status, 0) << p.all();
  EXPECT_TRUE(p.Says("the file was cut short; every frame it holds played as recorded")) << p.all();
}

TEST_F(ReplayFiles, UntilStopsAtTheFrameAndLeavesTheGameToTheCommands) {
  const std::string file = Record({"wait 3", "tap GameField/BottomBar/play", "wait 5"});
  ASSERT_FALSE(file.empty());
  const Played p = RunGame({"--replay", file, "--until", "200"}, dir_ + "/until.log",
                           {"get Tutorial", "tree GameField/Board", "wait 1", "quit"});
  EXPECT_EQ(p.status, 0) << p.all();
  // One line for the stop and one for each of the four commands, quit included, in the order they
  // were sent.
  ASSERT_GE(p.lines.size(), 5u) << p.all();
  EXPECT_TRUE(text::StartsWith(p.lines[0], "replay: stopped after frame 200; store digest ")) << p.all();
  EXPECT_EQ(p.lines[1], "-1");
  EXPECT_TRUE(text::StartsWith(p.lines[2], "{\"name\":\"Board\"")) << p.lines[2];
  EXPECT_EQ(p.lines[3], "ok");
}

TEST_F(ReplayFiles, ALongSessionStopsRecordingAtItsLimit) {
  AppOptions o = Headless(9);
  o.replayLimit = 12000;
  Launch(o);
  // Drops what was logged before, so the limit message found below comes from the drags.
  Log::ClearCaptured();
  // Drags between changing cells, as from 10 to 7 when i is 10, give the recorder input to store.
  // The loop ends as soon as recording stops; 400 only bounds it.
  for (int i = 0; i < 400 && app_->recorder()->recording(); ++i)
    Run("drag GameField/Board/Field/" + std::to_string(i % 63) + " GameField/Board/Field/" + std::to_string((i * 7) % 63));
  ASSERT_FALSE(app_->recorder()->recording()) << "the session never reached its limit";
  EXPECT_TRUE(Log::Contains("Replay: this session's replay reached its limit of 12000 bytes at frame "));
  const std::string file = app_->recorder()->path();
  // Path and count are read while the app lives, since the recorder is reached through it. The
  // replay must later play exactly this many frames, without the two seconds that follow.
  const std::uint64_t frames = app_->recorder()->frames();
  Run("wait 2");  // the game plays on unrecorded
  app_.reset();
  EXPECT_LE(fs::file_size(file), 12000u);
  const Played p = Replay(file, "", dir_ + "/limit.log");
  EXPECT_EQ(p.status, 0) << p.all();
  EXPECT_TRUE(p.Says("replay: played " + std::to_string(frames) + " frames")) << p.all();
  EXPECT_TRUE(p.Says("stopped at its size limit")) << p.all();
}

TEST_F(ReplayFiles, AReportHoldsTheSessionSoFarAndAPicture) {
  Launch(Headless(4));
  Run("wait 3");
  Run("tap GameField/Board/Field/31");
  Run("wait 1");
  const std::string answer = app_->RunCommand("report").value_or("");
  ASSERT_TRUE(text::StartsWith(answer, "ok " + dir_ + "/reports/report-")) << answer;
  const auto reports = Replays(dir_ + "/reports");
  ASSERT_EQ(reports.size(), 1u);
  EXPECT_TRUE(text::Contains(answer, reports[0] + " "));
  // The picture shares the report's name and differs only in the extension.
  const std::string picture = reports[0].substr(0, reports[0].size() - std::string(".mcreplay").size()) + ".png";
  EXPECT_TRUE(fs::exists(picture)) << answer;
  // Taken before the session goes on, so it is the length the report's replay must have, while the
  // session's own file covers the later drag too.
  const std::uint64_t frames = app_->recorder()->frames();
  // The session goes on, and its own replay to the end.
  Run("drag GameField/Board/Field/31 GameField/Board/Field/32");
  Run("wait 2");
  const std::string session = app_->recorder()->path();
  app_.reset();
  const Played report = Replay(reports[0], "", dir_ + "/report.log");
  EXPECT_EQ(report.status, 0) << report.all();
  EXPECT_TRUE(report.Says("replay: played " + std::to_string(frames) + " frames")) << report.all();
  EXPECT_TRUE(report.Says("the final store matches the recording")) << report.all();
  EXPECT_TRUE(report.Says("the final scene tree matches the recording")) << report.all();
  const Played whole = Replay(session, "", dir_ + "/whole.log");
  EXPECT_EQ(whole.status, 0) << whole.all();
}

TEST_F(ReplayFiles, OnlyTheLastTwentySessionsAreKept) {
  const std::string folder = dir_ + "/replays";
  fs::create_directories(folder);
  for (int i = 1; i <= 24; ++i) {
    char name[64];
    // The two-digit padding makes name order the same as number order, which the check on the
    // first kept file relies on.
    std::snprintf(name, sizeof name, "/session-20200101-0000%02d-001.mcreplay", i);
    // The content is no replay at all, so these files can only count as sessions by their names.
    Save(folder + name, "old");
  }
  Save(folder + "/notes.txt", "mine");
  Launch(Headless(2));
  Run("wait 1");
  const std::string mine = app_->recorder()->path();
  app_.reset();
  const auto kept = Replays(folder);
  // The 24 old files and the new one make 25. Keeping 20 drops the five lowest, 000001 to 000005,
  // so 000006 is the first one left.
  ASSERT_EQ(kept.size(), 20u);
  EXPECT_EQ(kept.back(), mine);
  // The oldest went first; what is not a session's replay stays.
  EXPECT_EQ(fs::path(kept.front()).filename(), "session-20200101-000006-001.mcreplay");
  EXPECT_TRUE(fs::exists(folder + "/notes.txt"));
}

}  // namespace
}  // namespace mc::testing
