// One bot's run and its records.
#include "app/sim/bot_run.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <deque>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/mergecase/app.h"
#include "app/sim/bot.h"
#include "engine/core/date_time.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/device/platform.h"
#include "game/services/backend.h"

namespace mc::sim {
namespace {

namespace fs = std::filesystem;

// The processor time of the whole process so far; only the difference between two calls says what
// a stretch of work cost.
double CpuSeconds() { return static_cast<double>(std::clock()) / CLOCKS_PER_SEC; }

// Four decimals resolve 0.36 s of game time: 5400 s gives "1.5000".
std::string Hours(double seconds) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4f", seconds / 3600.0);
  return buf;
}

// The store as the game writes it, with every integer write seen on its
// way: the report's sums (energy spent, gems earned and spent, stars
// earned) and the moments of progress come from here. It changes nothing.
class ObservedPrefs : public DevicePrefs {
 public:
  using Watch = std::function<void(const std::string& key, std::optional<int> before, int after)>;
  // Takes over the real store and owns it from here on. What the watch refers to has to live as
  // long as this object.
  ObservedPrefs(std::unique_ptr<DevicePrefs> inner, Watch watch) : inner_(std::move(inner)), watch_(std::move(watch)) {}
  int GetInt(const std::string& key, int def) const override { return inner_->GetInt(key, def); }
  // The old value has to be read before the write, and the watch runs after it, so it finds the
  // store already changed. Writing 5 over 5 reports nothing, but a first write reports even a 0,
  // with `before` empty.
  void SetInt(const std::string& key, int value) override {
    std::optional<int> before;
    if (inner_->HasKey(key)) before = inner_->GetInt(key, 0);
    inner_->SetInt(key, value);
    if (!before || *before != value) watch_(key, before, value);
  }
  std::string GetString(const std::string& key, const std::string& def) const override {
    return inner_->GetString(key, def);
  }
  const std::string* FindString(const std::string& key) const override { return inner_->FindString(key); }
  void SetString(const std::string& key, const std::string& value) override { inner_->SetString(key, value); }
  bool HasKey(const std::string& key) const override { return inner_->HasKey(key); }
  // Deleting is not reported; the next SetInt of that key counts as a first write, with an empty
  // `before`.
  void DeleteKey(const std::string& key) override { inner_->DeleteKey(key); }
  void DeleteAll() override { inner_->DeleteAll(); }
  std::vector<std::pair<std::string, Value>> All() const override { return inner_->All(); }
  void Flush() override { inner_->Flush(); }
  bool LostEntries() const override { return inner_->LostEntries(); }

 private:
  std::unique_ptr<DevicePrefs> inner_;
  Watch watch_;
};

// The bot's eyes and hands on the game in this process; every command goes
// into the action log.
class GameHands : public Hands {
 public:
  // Keeps references only: the app and the log stream must outlive this object.
  GameHands(App& app, std::ostream& log) : app_(app), log_(log) {}
  // The reason goes into the log as a "#" line before its command, so the log stays a script that
  // can be run again. Commands without a reason are logged and counted but do not enter recent(),
  // which holds the last 40 reasons for a stall's report. A command that gives no answer returns
  // an empty string.
  std::string Do(const std::string& command, const std::string& why) override {
    if (!why.empty()) {
      char t[32];
      std::snprintf(t, sizeof t, "%.1f", Clock());
      log_ << "# " << t << " s: " << why << "\n";
      recent_.push_back(std::string(t) + " s: " + why);
      if (recent_.size() > 40) recent_.pop_front();
    }
    log_ << command << "\n";
    ++commands_;
    if (!profile_) {
      std::string answer = app_.automation().Run(command).value_or("");
      if (trace_) std::fprintf(stderr, "%.2f %s -> %s\n", Clock(), command.c_str(), answer.c_str());
      return answer;
    }
    // Readings from before the command; what they grew by while it ran is charged to the command's
    // kind.
    const double cpu = CpuSeconds();
    const long frames = app_.engine().frameCount, steps = app_.engine().fixedSteps();
    const double game = Clock();
    std::string answer = app_.automation().Run(command).value_or("");
    if (trace_) std::fprintf(stderr, "%.2f %s -> %s\n", Clock(), command.c_str(), answer.c_str());
    // The first word is the key, so "tap A" and "tap B" share one entry; with no space in it, find
    // gives npos and the whole command is the key.
    Spent& s = spent_[command.substr(0, command.find(' '))];
    ++s.count;
    s.cpu += CpuSeconds() - cpu;
    s.frames += app_.engine().frameCount - frames;
    s.steps += app_.engine().fixedSteps() - steps;
    s.game += Clock() - game;
    return answer;
  }
  ScreenView Look() override {
    const double cpu = profile_ ? CpuSeconds() : 0;
    ScreenView v = ScreenView::Take({"GameField", "Options", "Loading"},
                                    {"GameField/Templates", "GameField/Characters", "GameField/Renovation"});
    // The comma keeps both updates under the one if; a semicolon there would charge the time even
    // with profiling off.
    if (profile_) ++spent_["(look)"].count, spent_["(look)"].cpu += CpuSeconds() - cpu;
    return v;
  }
  ScreenView LookAll() override { return ScreenView::Take({"GameField", "Options", "Loading"}); }

  // MC_SIM_PROFILE=1: where the bot's CPU time went, by command, on
  // standard error at the end.
  void PrintProfile(double totalCpu) const {
    if (!profile_) return;
    std::fprintf(stderr, "%-8s %8s %10s %10s %10s %9s %9s\n", "command", "count", "cpu s", "us each", "frames",
                 "steps", "game s");
    for (const auto& [name, s] : spent_)
      std::fprintf(stderr, "%-8s %8ld %10.3f %10.1f %10ld %9ld %9.0f\n", name.c_str(), s.count, s.cpu,
                   s.count ? 1e6 * s.cpu / static_cast<double>(s.count) : 0.0, s.frames, s.steps, s.game);
    std::fprintf(stderr, "all CPU: %.3f s; tree version %llu, components %zu\n", totalCpu,
                 static_cast<unsigned long long>(GameObject::treeVersion()), app_.engine().componentCount());
  }

  double Clock() const override { return app_.engine().unscaledTime; }
  const std::deque<std::string>& recent() const { return recent_; }
  long commands() const { return commands_; }

 private:
  App& app_;
  std::ostream& log_;
  std::deque<std::string> recent_;
  long commands_ = 0;
  struct Spent {
    long count = 0, frames = 0, steps = 0;
    double cpu = 0, game = 0;
  };
  std::map<std::string, Spent> spent_;
  // Only the variable's presence is tested, so MC_SIM_PROFILE=0 switches profiling on too; the
  // same goes for the trace below.
  bool profile_ = std::getenv("MC_SIM_PROFILE") != nullptr;
  // MC_SIM_TRACE=1: every command and its answer on standard error.
  bool trace_ = std::getenv("MC_SIM_TRACE") != nullptr;
};

// Parsing with exceptions off turns an absent or broken file into a discarded value, and the
// answer is then 0. RunBot takes 0 as "end unknown" and never marks such a run finished.
int ChapterCount(const std::string& contentDir) {
  std::ifstream in(contentDir + "/chapters/chapters.json");
  auto j = nlohmann::json::parse(in, nullptr, false);
  if (j.is_discarded() || !j.contains("chapters") || !j["chapters"].is_array()) return 0;
  return static_cast<int>(j["chapters"].size());
}

// rfind with position 0 tests for a prefix. Case matters, so the two keys with a capital "Chapter"
// inside have to be named on their own.
bool IsStoryKey(const std::string& key) {
  return key == "CurrentChapter" || key == "ChapterComplete" || key.rfind("chapter", 0) == 0;
}

}  // namespace

// The key names are a contract with FromJson: a key renamed on one side alone would read back as
// its default without any error.
std::string BotResult::ToJson() const {
  nlohmann::json j;
  j["seed"] = seed;
  j["config"] = config;
  j["finished"] = finished;
  j["hours"] = hours;
  j["stall"] = stall ? nlohmann::json(*stall) : nlohmann::json(nullptr);
  j["levels"] = levels;
  j["chapters"] = chapters;
  j["orders"] = orders;
  j["merges"] = merges;
  j["energy_spent"] = energySpent;
  j["gems_earned"] = gemsEarned;
  j["gems_spent"] = gemsSpent;
  j["stars_earned"] = starsEarned;
  j["waits_hours"] = waitsHours;
  j["drops"] = drops;
  j["story_steps"] = steps;
  j["cpu_seconds"] = cpuSeconds;
  j["turns"] = turns;
  j["frames"] = frames;
  j["fixed_steps"] = fixedSteps;
  j["commands"] = commands;
  if (!error.empty()) j["error"] = error;
  return j.dump();
}

// Text that is not a JSON object gives nullopt; a key that is absent takes its default, so a
// record with fewer fields still reads.
std::optional<BotResult> BotResult::FromJson(const std::string& text) {
  auto j = nlohmann::json::parse(text, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  BotResult r;
  r.seed = j.value("seed", std::uint64_t{0});
  r.config = j.value("config", "");
  r.finished = j.value("finished", false);
  r.hours = j.value("hours", 0.0);
  // ToJson writes null for a run without a stall, so the type is tested first and `stall` stays
  // empty then.
  if (j.contains("stall") && j["stall"].is_string()) r.stall = j["stall"].get<std::string>();
  r.levels = j.value("levels", std::vector<double>{});
  r.chapters = j.value("chapters", std::vector<double>{});
  r.orders = j.value("orders", 0L);
  r.merges = j.value("merges", 0L);
  r.energySpent = j.value("energy_spent", 0L);
  r.gemsEarned = j.value("gems_earned", 0L);
  r.gemsSpent = j.value("gems_spent", 0L);
  r.starsEarned = j.value("stars_earned", 0L);
  r.waitsHours = j.value("waits_hours", 0.0);
  r.drops = j.value("drops", 0L);
  r.steps = j.value("story_steps", 0L);
  r.cpuSeconds = j.value("cpu_seconds", 0.0);
  r.turns = j.value("turns", 0L);
  r.frames = j.value("frames", 0L);
  r.fixedSteps = j.value("fixed_steps", 0L);
  r.commands = j.value("commands", 0L);
  r.error = j.value("error", "");
  return r;
}

// Starts a fresh game in this process and gives the bot one turn after another until the story
// ends, the hours run out, nothing moves any more or the game quits. It then writes its records to
// outDir and returns the result. The log sink and the backend's state belong to the process, so
// two runs must not overlap in one process.
BotResult RunBot(const BotRunOptions& o) {
  BotResult r;
  r.seed = o.seed;
  r.config = o.configName;
  const double cpuStart = CpuSeconds();
  std::error_code ec;
  // Wipes the data folder so that no earlier save leaks into the run: the caller must name a
  // folder it can lose. outDir is created but not emptied.
  fs::remove_all(o.dataDir, ec);
  fs::create_directories(o.dataDir, ec);
  fs::create_directories(o.outDir, ec);

  // The game's log: the last lines go into a stall's report; an error is
  // why the game could not start.
  std::deque<std::string> logLines;
  std::string firstError;
  // The sink refers to locals of this function, so every way out has to take it off again with
  // SetSink(nullptr).
  Log::SetSink([&](std::string_view level, std::string_view line) {
    std::string l = std::string(level) + ": " + std::string(line);
    // Only the first error is kept; it becomes the run's error if the game asks to quit.
    if (level == "error" && firstError.empty()) firstError = std::string(line);
    logLines.push_back(std::move(l));
    if (logLines.size() > 60) logLines.pop_front();
  });
  Backend::ResetProcessState();

  AppOptions ao;
  ao.headless = true;
  ao.dataDir = o.dataDir;
  ao.seed = o.seed;
  ao.contentDir = o.contentDir;
  ao.configFile = o.configFile;
  ao.clock = DateTime::FromBinary(o.clock);
  auto app = std::make_unique<App>(ao);
  if (!app->Init()) {
    // This way out writes no result.json; the returned error alone tells the caller.
    r.error = "the game could not start in " + o.dataDir;
    Log::SetSink(nullptr);
    return r;
  }

  // What the report counts, from the store's writes.
  double now = 0;
  double lastProgress = 0;
  long progress = 0;
  const int chapterCount = ChapterCount(o.contentDir);
  int level = 0;
  // Called from inside a turn for each integer write that changed something. A first write of
  // Energy or Gems is the starting stock, not a gain, so those two need `before`; the other keys
  // count from 0.
  auto watch = [&](const std::string& key, std::optional<int> before, int after) {
    const int was = before.value_or(0);
    // Only falls count: 100 to 97 adds 3, and a refill adds nothing.
    if (key == "Energy" && before && after < was) r.energySpent += was - after;
    // The conditional picks which sum to add to: Gems going from 50 to 30 adds 20 to gemsSpent.
    if (key == "Gems" && before) (after > was ? r.gemsEarned : r.gemsSpent) += std::abs(after - was);
    if (key == "Coins") {
      // A rise adds its amount, but a fall from 5 to 2 is one story step, not three.
      if (after > was) r.starsEarned += after - was;
      else ++r.steps, ++progress;
    }
    if (key == "OrderId" && after > was) r.orders += after - was, ++progress;
    // `level` is the highest level seen, so a lower value written later records nothing twice. A
    // jump from 2 to 4 adds two entries with the same time, which is the start of the turn, as
    // `now` is not refreshed while the bot plays.
    if (key == "Lvl" && after > level) {
      for (int l = level; l < after; ++l) r.levels.push_back(now / 3600);
      level = after;
      ++progress;
    }
    if (key == "CurrentChapter" && after > was)
      for (int c = was; c < after; ++c) r.chapters.push_back(now / 3600);
    if (IsStoryKey(key)) ++progress;
  };
  Platform& platform = app->platform();
  // Wrapped only after Init, so writes made during the start are not counted. The old store moves
  // into the wrapper, which hands every call on to it.
  platform.prefs = std::make_unique<ObservedPrefs>(std::move(platform.prefs), watch);

  std::ofstream actions(o.outDir + "/actions.txt");
  // A line break in a folder's name would end the comment and make the
  // rest of the name a command of the script.
  auto oneLine = [](std::string s) {
    for (char& c : s)
      if (c == '\n' || c == '\r') c = '?';
    return s;
  };
  // Repeats the seed, clock, content and configuration the app was given, since the script fits
  // only the same game. The script is named without a folder, so the command is meant to be run
  // from outDir.
  const std::string replay = "mergecase --headless --content " + oneLine(o.contentDir) + " --config " +
                             oneLine(o.configFile) + " --seed " + std::to_string(o.seed) + " --clock " +
                             std::to_string(o.clock) + " --data-dir FRESH_FOLDER --script actions.txt";
  actions << "# mergecase-sim bot: seed " << o.seed << ", configuration " << oneLine(o.configName) << "\n"
          << "# Plays again with:\n#   " << replay << "\n";
  std::ofstream timeline(o.outDir + "/timeline.csv");
  timeline << "hours,level,exp,energy,gems,stars,chapter,orders,merges,drops,story_steps,waiting\n";
  GameHands hands(*app, actions);
  Bot bot(hands);

  auto store = [&](const char* key) { return Backend::GetInt(key, 0); };
  std::string lastRow;
  double lastRowAt = -1e9;
  auto row = [&](bool waiting) {
    // From the board's first start on (it writes the first energy and gems).
    if (!Backend::HasKey("Energy")) return;
    std::ostringstream s;
    s << store("Lvl") << "," << store("Exp") << "," << store("Energy") << "," << store("Gems") << ","
      << store("Coins") << "," << store("CurrentChapter") << "," << r.orders << "," << bot.counts().merges << ","
      << bot.counts().drops << "," << r.steps << "," << (waiting ? 1 : 0);
    const std::string values = s.str();
    // The time is left out of the comparison, as it would make every row differ. With unchanged
    // values at 0, 600 and 900 s, rows are written at 0 and 900.
    if (values == lastRow && now - lastRowAt < 900) return;
    timeline << Hours(now) << "," << values << "\n";
    lastRow = values;
    lastRowAt = now;
  };

  const double limit = o.hours * 3600;
  long seen = 0;
  long stuckTurns = 0;
  std::string stall;
  while (true) {
    now = hands.Clock();
    if (platform.device->quitRequested()) {
      r.error = firstError.empty() ? "the game stopped" : firstError;
      break;
    }
    // The story is over once CurrentChapter reaches the number of chapters: with 3 chapters, at 3.
    // With playOn the run goes on and `finished` keeps this from being set again.
    if (!r.finished && chapterCount > 0 && Backend::GetInt("CurrentChapter", 0) >= chapterCount) {
      r.finished = true;
      if (!o.playOn) break;
    }
    if (now >= limit) {
      if (!r.finished) stall = "out of hours: " + Hours(now) + " game hours played without reaching the end of the story";
      break;
    }
    const double before = now;
    // Store writes and what the bot saw on the board both count, so a long stretch of merging
    // without an order is no stall.
    const long progressBefore = progress + bot.counts().merges + bot.counts().drops;
    const Turn t = bot.Play();
    ++r.turns;
    now = hands.Clock();
    if (t.waited) r.waitsHours += t.seconds / 3600;
    const long progressNow = progress + bot.counts().merges + bot.counts().drops;
    if (progressNow != progressBefore || progressNow != seen) lastProgress = now;
    seen = progressNow;
    row(t.waited);
    // The hour limit and the stall test both need the clock to move; without this count a bot
    // whose actions take no time would loop forever. Any turn that passes time sets it back to 0.
    stuckTurns = now - before < 1e-6 ? stuckTurns + 1 : 0;
    if (stuckTurns > 1000) {
      stall = "the bot acts without game time passing (a loop of failing presses)";
      break;
    }
    // Has to stand before the next test, which would report a finished run as stalled.
    if (now - lastProgress >= o.stallHours * 3600 && r.finished) break;  // playing on, and nothing more to do
    if (now - lastProgress >= o.stallHours * 3600) {
      stall = "no progress for " + Hours(now - lastProgress) +
              " game hours (no merge, drop, served order, star, story step or level); ";
      if (t.waited) {
        stall += "waiting cannot help: the bot waits for " + bot.waitingFor();
      } else {
        // What the bot kept doing, the most frequent first.
        std::map<std::string, int> whys;
        // Cuts the time off "12.0 s: reason", so equal reasons from different moments count
        // together; a later ": " within the reason stays.
        for (const auto& a : hands.recent()) ++whys[a.substr(a.find(": ") + 2)];
        std::vector<std::pair<int, std::string>> order;
        // Negative counts make the ascending sort put the most frequent first: 25 and 10 become
        // -25 and -10. Ties go by the text.
        for (const auto& [w, n] : whys) order.emplace_back(-n, w);
        std::sort(order.begin(), order.end());
        std::string doing;
        for (std::size_t i = 0; i < order.size() && i < 3; ++i) doing += (i ? "; " : "") + order[i].second;
        stall += "the bot keeps acting to no effect: " + doing;
      }
      break;
    }
  }
  row(false);
  r.hours = now / 3600;
  r.merges = bot.counts().merges;
  r.drops = bot.counts().drops;
  r.frames = app->engine().frameCount;
  r.fixedSteps = app->engine().fixedSteps();
  r.commands = hands.commands();
  hands.PrintProfile(CpuSeconds() - cpuStart);
  if (!stall.empty()) {
    r.stall = stall;
    // The screen has to be read while the app still exists, so this part of the report comes
    // before app.reset().
    const ScreenView view = hands.Look();
    std::ofstream s(o.outDir + "/stall.txt");
    const DateTime clock = DateTime::FromBinary(o.clock).value_or(DateTime()).AddSeconds(now);
    s << "Stall: " << stall << "\n"
      << "Game time: " << Hours(now) << " hours (the device clock reads " << clock.ToString() << ")\n"
      << "Seed " << o.seed << ", configuration " << o.configName << " (" << o.configFile << ")\n\n"
      << "On screen:\n"
      << Bot::Describe(view) << "\n"
      << "The bot's last actions:\n";
    for (const auto& a : hands.recent()) s << "  " << a << "\n";
    s << "\nThe game's last log lines:\n";
    for (const auto& l : logLines) s << "  " << l << "\n";
    s << "\nThe whole action log is actions.txt beside this file; it plays again with:\n  " << replay << "\n";
    // Goes straight to the automation and not through `hands`, so the picture is neither in the
    // action log nor in the command count.
    app->automation().Run("shot " + o.outDir + "/screen.png");
  }
  // Ends the script, so that a replay stops where the bot did.
  actions << "quit\n";
  actions.flush();
  timeline.flush();
  // The store's watch refers to locals declared after `app`, which would be destroyed before it on
  // return; ending the app here keeps a write during its shutdown from reaching dead variables.
  // The sink stays on until after this, so closing log lines still have somewhere to go.
  app.reset();
  Backend::ResetProcessState();
  Log::SetSink(nullptr);
  // A stalled bot's session replay stays with its report: `mergecase --replay`
  // plays it again without the simulator, and `--until FRAME` stops at the stall.
  if (!stall.empty()) {
    // Without a replays folder the iterator starts at its end and nothing is copied. If there are
    // several replays, each overwrites the one before.
    for (fs::directory_iterator it(o.dataDir + "/replays", ec), end; !ec && it != end; it.increment(ec))
      if (it->path().extension() == ".mcreplay") fs::copy_file(it->path(), o.outDir + "/session.mcreplay",
                                                               fs::copy_options::overwrite_existing, ec);
    // Opened for appending, because the report written above is already in the file.
    std::ofstream(o.outDir + "/stall.txt", std::ios::app)
        << "The session's replay is session.mcreplay beside this file: mergecase --replay session.mcreplay\n";
  }
  // Only now, as the replay was copied out of this folder just above.
  if (!o.keepData) fs::remove_all(o.dataDir, ec);
  // Set before the result is written, so that result.json carries it; it covers the setup and
  // shutdown too.
  r.cpuSeconds = CpuSeconds() - cpuStart;
  std::ofstream(o.outDir + "/result.json") << r.ToJson() << "\n";
  return r;
}

}  // namespace mc::sim
