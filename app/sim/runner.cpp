// mergecase-sim's runs and report.
#include "app/sim/runner.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <sstream>

#include <nlohmann/json.hpp>

// Plays every seed under configuration A, and under B when a comparison file is given, then turns
// the results into a report. RunSim checks the content, writes the configuration texts, and forks
// one child per job, keeping a map from process id to job index. A child hands its figures back
// only through result.json in its own folder, since memory written after the fork is not shared.
// Once the last child is reaped, the summary is written, a Python script draws the plots, and the
// HTML page comes last because it looks for the plot images.
extern char** environ;

namespace mc::sim {
namespace {

namespace fs = std::filesystem;

// `ok` tells whether the file opened. An empty file and a missing one both read as "", and only
// `ok` tells them apart.
std::string ReadFile(const std::string& path, bool& ok) {
  std::ifstream in(path, std::ios::binary);
  ok = static_cast<bool>(in);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

// Names the bot's folders and its row in the report, so it must be unique per job: config "B" with
// seed 7 gives "B-7".
std::string BotName(const std::string& config, std::uint64_t seed) {
  return config + "-" + std::to_string(seed);
}

struct Job {
  std::string config;
  std::string configFile;
  std::uint64_t seed = 0;
};

// Interpolates linearly between the two nearest sorted values; `q` must lie in 0 to 1. For {1, 2,
// 4, 8} and q = 0.5, `at` is 1.5, so the result is 2 + (4 - 2) * 0.5 = 3. The vector is taken by
// value, so sorting leaves the caller's order alone. An empty vector gives 0.
double Quantile(std::vector<double> v, double q) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const double at = q * static_cast<double>(v.size() - 1);
  const std::size_t lo = static_cast<std::size_t>(std::floor(at));
  // At q = 1 `lo` is already the last index; the clamp keeps `hi` inside the vector.
  const std::size_t hi = std::min(v.size() - 1, lo + 1);
  return v[lo] + (v[hi] - v[lo]) * (at - static_cast<double>(lo));
}

double Round(double v, int digits = 3) {
  const double f = std::pow(10.0, digits);
  return std::round(v * f) / f;
}

std::string HtmlEscape(const std::string& s) {
  std::string out;
  for (char c : s) {
    switch (c) {
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '&': out += "&amp;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

// Runs a program with its arguments, no shell in between; its exit status,
// or -1 when it could not start.
int Spawn(const std::vector<std::string>& args) {
  // The pointers refer to the strings in `args`, which outlive the call, and the list must end
  // with a null pointer. `args` needs at least the program's name, since argv[0] is what gets
  // looked up.
  std::vector<char*> argv;
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  pid_t pid = 0;
  // The `p` variant searches PATH for a bare name such as "python3". Passing `environ` gives the
  // child this process's environment.
  if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) return -1;
  int status = 0;
  if (waitpid(pid, &status, 0) < 0) return -1;
  // A child ended by a signal has no exit status, so it too comes back as -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Debian's python3 holds python3-matplotlib; another python3 first on the
// path (a pyenv, a virtualenv) may not.
std::string Python() {
  // A variable that is set but empty falls through to the choices below.
  if (const char* p = std::getenv("MC_PYTHON"); p && *p) return p;
  std::error_code ec;
  if (fs::exists("/usr/bin/python3", ec)) return "/usr/bin/python3";
  return "python3";
}

std::string PlotScript() {
  if (const char* s = std::getenv("MC_SIM_PLOTS"); s && *s) return s;
  return std::string(MC_SOURCE_DIR) + "/tools/sim/plot_report.py";
}

// Reduces one configuration's bots to counts and to the median, p10 and p90 of each figure.
// WriteSummary and WriteIndex both call it, so the JSON and the page show the same numbers. The
// pointers are borrowed from the results vector.
nlohmann::json Aggregate(const std::vector<const BotResult*>& bots) {
  nlohmann::json a;
  std::vector<double> hours, waits, cpu, orders, merges, energy, gemsIn, gemsOut, stars;
  std::map<std::size_t, std::vector<double>> chapterEnds, levelHours;
  long finished = 0, stalled = 0, outOfHours = 0;
  double gameSeconds = 0, cpuSeconds = 0;
  for (const BotResult* b : bots) {
    // The three counts add up to the number of bots. Finishing is tested first, and the wording of
    // `stall` is matched by its start to pick out bots that ran out of hours. Every other
    // unfinished bot counts as stalled here, one with an `error` included.
    if (b->finished) {
      ++finished;
      // Only finished bots enter this median; when none finished, the statistics read 0, not null.
      hours.push_back(b->hours);
    } else if (b->stall && b->stall->rfind("out of hours", 0) == 0) {
      ++outOfHours;
    } else {
      ++stalled;
    }
    // Grouped by position, so a bot that ended two chapters adds to entries 0 and 1 only. Later
    // entries may therefore rest on fewer bots, which is why each one also reports its own bot
    // count. The map keeps the entries in order.
    for (std::size_t i = 0; i < b->chapters.size(); ++i) chapterEnds[i].push_back(b->chapters[i]);
    for (std::size_t i = 0; i < b->levels.size(); ++i) levelHours[i].push_back(b->levels[i]);
    waits.push_back(b->waitsHours);
    orders.push_back(static_cast<double>(b->orders));
    merges.push_back(static_cast<double>(b->merges));
    energy.push_back(static_cast<double>(b->energySpent));
    gemsIn.push_back(static_cast<double>(b->gemsEarned));
    gemsOut.push_back(static_cast<double>(b->gemsSpent));
    stars.push_back(static_cast<double>(b->starsEarned));
    gameSeconds += b->hours * 3600;
    cpuSeconds += b->cpuSeconds;
  }
  auto stats = [](const std::vector<double>& v) {
    nlohmann::json s;
    s["median"] = Round(Quantile(v, 0.5));
    s["p10"] = Round(Quantile(v, 0.1));
    s["p90"] = Round(Quantile(v, 0.9));
    return s;
  };
  a["bots"] = bots.size();
  a["finished"] = finished;
  a["stalled"] = stalled;
  a["out_of_hours"] = outOfHours;
  a["hours_to_finish"] = stats(hours);
  nlohmann::json ch = nlohmann::json::array();
  for (auto& [i, v] : chapterEnds) {
    nlohmann::json c = stats(v);
    c["chapter"] = i + 1;
    c["bots"] = v.size();
    ch.push_back(c);
  }
  a["chapter_end_hours"] = ch;
  nlohmann::json lv = nlohmann::json::array();
  for (auto& [i, v] : levelHours) {
    nlohmann::json l = stats(v);
    l["level"] = i + 2;  // the level the player sees after the level-up
    l["bots"] = v.size();
    lv.push_back(l);
  }
  a["level_hours"] = lv;
  a["waits_hours"] = stats(waits);
  a["orders"] = stats(orders);
  a["merges"] = stats(merges);
  a["energy_spent"] = stats(energy);
  a["gems_earned"] = stats(gemsIn);
  a["gems_spent"] = stats(gemsOut);
  a["stars_earned"] = stats(stars);
  a["cpu_seconds"] = Round(cpuSeconds);
  // Total game time over total CPU time, not a mean of each bot's ratio; a total of 0 CPU seconds
  // gives 0 instead of a division by zero.
  a["game_seconds_per_cpu_second"] = cpuSeconds > 0 ? std::round(gameSeconds / cpuSeconds) : 0.0;
  return a;
}

}  // namespace

// Stops at the first problem found, and RunSim calls it before it creates any folder or process.
std::string ContentProblem(const std::string& dir) {
  std::error_code ec;
  if (!fs::is_directory(dir, ec)) return "no content folder at " + dir;
  for (const char* sub : {"catalogue", "chapters", "config", "text", "art"})
    if (!fs::is_directory(fs::path(dir) / sub, ec))
      return "the content folder " + dir + " has no " + sub + "/ (a content folder holds catalogue/, chapters/, "
             "config/, text/ and art/)";
  bool ok = false;
  const std::string chapters = ReadFile(dir + "/chapters/chapters.json", ok);
  if (!ok) return "cannot read " + dir + "/chapters/chapters.json";
  // With exceptions turned off, broken JSON comes back as a discarded value. The tests after it
  // depend on their order: each one makes sure that the next may look deeper.
  auto j = nlohmann::json::parse(chapters, nullptr, false);
  if (j.is_discarded() || !j.is_object() || !j.contains("chapters") || !j["chapters"].is_array() ||
      j["chapters"].empty())
    return dir + "/chapters/chapters.json lists no chapters (a story needs \"chapters\": [...])";
  ReadFile(dir + "/config/config.txt", ok);
  if (!ok) return "cannot read " + dir + "/config/config.txt";
  return "";
}

void WriteSummary(const SimOptions& o, const std::vector<BotResult>& results, const std::string& commandLine) {
  nlohmann::ordered_json s;
  // The bots in the report's own shape; what else a run measured beside it.
  s["bots"] = nlohmann::ordered_json::array();
  // Entry n of "runs" describes the same bot as entry n of "bots", and both repeat the seed and
  // config.
  s["runs"] = nlohmann::ordered_json::array();
  for (const BotResult& r : results) {
    const auto all = nlohmann::json::parse(r.ToJson());
    nlohmann::ordered_json bot, run;
    // Every key is written for every bot, as null where the result has none; "runs" below leaves
    // such keys out instead. The ordered JSON type keeps the keys in the order listed here.
    for (const char* k : {"seed", "config", "finished", "hours", "stall", "levels", "chapters", "orders", "merges",
                          "energy_spent", "gems_earned", "gems_spent", "stars_earned", "waits_hours"})
      bot[k] = all.contains(k) ? all[k] : nlohmann::json(nullptr);
    for (const char* k : {"seed", "config", "drops", "story_steps", "turns", "commands", "frames", "fixed_steps",
                          "cpu_seconds", "error"})
      if (all.contains(k)) run[k] = all[k];
    s["bots"].push_back(bot);
    s["runs"].push_back(run);
  }
  s["content"] = o.contentDir;
  s["hours_limit"] = o.hours;
  s["play_on"] = o.playOn;
  s["seeds"] = o.seeds;
  s["command"] = commandLine;
  nlohmann::ordered_json configs;
  nlohmann::ordered_json set = nlohmann::ordered_json::object();
  for (const auto& [k, v] : o.sets) set[k] = v;
  // "file" is where the text came from, while "played" is the copy with the overrides, relative to
  // the report folder.
  configs["A"] = {{"file", o.contentDir + "/config/config.txt"}, {"set", set}, {"played", "configs/A.txt"}};
  if (!o.compareFile.empty())
    configs["B"] = {{"file", o.compareFile}, {"set", set}, {"played", "configs/B.txt"}};
  s["configs"] = configs;
  nlohmann::ordered_json agg;
  for (const char* c : {"A", "B"}) {
    std::vector<const BotResult*> bots;
    for (const BotResult& r : results)
      if (r.config == c) bots.push_back(&r);
    if (!bots.empty()) agg[c] = Aggregate(bots);
  }
  s["summary"] = agg;
  std::ofstream(o.reportDir + "/summary.json") << s.dump(2) << "\n";
}

// Must run after the plot script, since it links only the images it finds on disk. The links are
// relative, so the report folder can be moved as a whole.
void WriteIndex(const SimOptions& o, const std::vector<BotResult>& results, const std::string& commandLine,
                const std::string& plotProblem) {
  std::ofstream h(o.reportDir + "/index.html");
  h << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>mergecase-sim report</title>\n"
       "<style>body{font-family:sans-serif;margin:2em;max-width:1200px}table{border-collapse:collapse}"
       "td,th{border:1px solid #ccc;padding:3px 8px;text-align:right}td.l,th.l{text-align:left}"
       "img{max-width:100%;border:1px solid #eee;margin:0.5em 0}.stall{color:#a00}</style></head><body>\n";
  h << "<h1>mergecase-sim report</h1>\n<p><code>" << HtmlEscape(commandLine) << "</code></p>\n";
  h << "<p>Content <code>" << HtmlEscape(o.contentDir) << "</code>, " << o.seeds << " seeds, at most " << o.hours
    << " game hours each. Configurations: A = the content's configuration";
  if (!o.sets.empty()) {
    h << " with";
    for (const auto& [k, v] : o.sets) h << " <code>" << HtmlEscape(k + "=" + v) << "</code>";
  }
  if (!o.compareFile.empty()) h << "; B = <code>" << HtmlEscape(o.compareFile) << "</code>" << (o.sets.empty() ? "" : " with the same --set");
  h << " (<a href=\"configs/\">the texts played</a>, <a href=\"summary.json\">summary.json</a>).</p>\n";

  h << "<h2>In numbers</h2>\n<table><tr><th class=l>configuration</th><th>bots</th><th>finished</th><th>stalled</th>"
       "<th>out of hours</th><th>hours to finish (median)</th><th>p10</th><th>p90</th><th>waits (h, median)</th>"
       "<th>orders</th><th>merges</th><th>energy spent</th><th>gems earned</th><th>gems spent</th>"
       "<th>stars earned</th></tr>\n";
  for (const char* c : {"A", "B"}) {
    std::vector<const BotResult*> bots;
    for (const BotResult& r : results)
      if (r.config == c) bots.push_back(&r);
    // Without a comparison file no bot has config "B", and its row is left out.
    if (bots.empty()) continue;
    const nlohmann::json a = Aggregate(bots);
    auto med = [&](const char* k) { return a[k]["median"].get<double>(); };
    h << "<tr><td class=l>" << c << "</td><td>" << a["bots"] << "</td><td>" << a["finished"] << "</td><td>"
      << a["stalled"] << "</td><td>" << a["out_of_hours"] << "</td><td>" << med("hours_to_finish") << "</td><td>"
      << a["hours_to_finish"]["p10"].get<double>() << "</td><td>" << a["hours_to_finish"]["p90"].get<double>()
      << "</td><td>" << med("waits_hours") << "</td><td>" << med("orders") << "</td><td>" << med("merges")
      << "</td><td>" << med("energy_spent") << "</td><td>" << med("gems_earned") << "</td><td>" << med("gems_spent")
      << "</td><td>" << med("stars_earned") << "</td></tr>\n";
  }
  h << "</table>\n";

  h << "<h2>Plots</h2>\n";
  if (!plotProblem.empty()) h << "<p class=stall>No plots: " << HtmlEscape(plotProblem) << "</p>\n";
  for (const char* p : {"levels", "chapters", "energy", "gems"}) {
    std::error_code ec;
    // Checked one by one, so plots drawn before the script failed are still shown.
    if (fs::exists(fs::path(o.reportDir) / "plots" / (std::string(p) + ".png"), ec))
      h << "<p><img src=\"plots/" << p << ".png\" alt=\"" << p << "\"></p>\n";
  }

  h << "<h2>Bots</h2>\n<table><tr><th class=l>bot</th><th>finished</th><th>hours</th><th>waits (h)</th>"
       "<th class=l>chapters ended at (h)</th><th>orders</th><th>merges</th><th class=l>stall</th>"
       "<th class=l>files</th></tr>\n";
  for (const BotResult& r : results) {
    const std::string name = BotName(r.config, r.seed);
    std::ostringstream chapters;
    // The separator is written only once something is in the stream: ends at 1.234 and 5.678 hours
    // give "1.23, 5.68".
    for (double c : r.chapters) chapters << (chapters.tellp() > 0 ? ", " : "") << Round(c, 2);
    h << "<tr><td class=l>" << name << "</td><td>" << (r.finished ? "yes" : "no") << "</td><td>" << Round(r.hours, 2)
      << "</td><td>" << Round(r.waitsHours, 2) << "</td><td class=l>" << chapters.str() << "</td><td>" << r.orders
      << "</td><td>" << r.merges << "</td><td class=\"l stall\">"
      << HtmlEscape(r.stall.value_or(r.error)) << "</td><td class=l><a href=\"bots/" << name
      << "/timeline.csv\">timeline</a> <a href=\"bots/" << name << "/actions.txt\">actions</a>";
    // The bot's name needs no escaping: it is "A" or "B", a hyphen and digits.
    if (r.stall) h << " <a href=\"bots/" << name << "/stall.txt\">stall</a> <a href=\"bots/" << name << "/screen.png\">screen</a>";
    h << "</td></tr>\n";
  }
  h << "</table>\n</body></html>\n";
}

int RunSim(const SimOptions& o, const std::string& commandLine) {
  if (const std::string p = ContentProblem(o.contentDir); !p.empty()) {
    std::cerr << "mergecase-sim: " << p << "\n";
    return 2;
  }
  std::error_code ec;
  fs::create_directories(fs::path(o.reportDir) / "configs", ec);
  fs::create_directories(fs::path(o.reportDir) / "bots", ec);
  if (ec) {
    std::cerr << "mergecase-sim: cannot write the report into " << o.reportDir << ": " << ec.message() << "\n";
    return 2;
  }
  // Absolute paths keep their meaning for the bots and the plot script whatever their working
  // directory.
  const std::string reportDir = fs::absolute(o.reportDir).string();
  SimOptions opts = o;
  // Normalising can leave a trailing slash, "/a/b/../c/" becoming "/a/c/", so the loop after it
  // strips that while keeping a lone "/". The config path and the summary build on this form.
  opts.contentDir = fs::absolute(o.contentDir).lexically_normal().string();
  while (opts.contentDir.size() > 1 && opts.contentDir.back() == '/') opts.contentDir.pop_back();

  // The configurations as the game's save server will serve them.
  std::vector<std::pair<std::string, std::string>> configs;
  bool ok = false;
  // `ok` is not looked at here because ContentProblem has already opened this same file.
  const std::string base = ReadFile(opts.contentDir + "/config/config.txt", ok);
  configs.emplace_back("A", WithOverrides(base, o.sets));
  if (!o.compareFile.empty()) {
    const std::string other = ReadFile(o.compareFile, ok);
    if (!ok) {
      std::cerr << "mergecase-sim: cannot read " << o.compareFile << "\n";
      return 2;
    }
    configs.emplace_back("B", WithOverrides(other, o.sets));
  }
  std::vector<Job> jobs;
  // Seeds run in the outer loop, so with B present the order is A-1, B-1, A-2, B-2. Both
  // configurations of a seed start close together, and 3 seeds make 6 jobs.
  for (int seed = 1; seed <= o.seeds; ++seed)
    for (const auto& [name, text] : configs) {
      Job j;
      j.config = name;
      j.configFile = reportDir + "/configs/" + name + ".txt";
      j.seed = static_cast<std::uint64_t>(seed);
      jobs.push_back(j);
    }
  // Written before the first fork, because each child is given only the path of its text.
  for (const auto& [name, text] : configs) std::ofstream(reportDir + "/configs/" + name + ".txt") << text;

  // The process id keeps runs going on at the same time out of each other's data.
  const fs::path dataRoot = fs::temp_directory_path() / ("mergecase-sim-" + std::to_string(getpid()));
  const auto wallStart = std::chrono::steady_clock::now();
  std::map<pid_t, std::size_t> running;
  std::size_t next = 0, done = 0;
  // Indexed by job, so the report keeps the job order even though bots end in any order.
  std::vector<BotResult> results(jobs.size());
  std::vector<bool> crashed(jobs.size(), false);
  // Turns a reaped child's result.json into `results[i]` and prints its progress line. A missing
  // or unreadable result becomes an empty one that carries the job's seed and config and an error,
  // so every job still has an entry in the report.
  auto report = [&](std::size_t i) {
    const Job& j = jobs[i];
    const std::string dir = reportDir + "/bots/" + BotName(j.config, j.seed);
    bool read = false;
    const std::string text = ReadFile(dir + "/result.json", read);
    auto r = read ? BotResult::FromJson(text) : std::nullopt;
    if (!r) {
      r = BotResult{};
      r->seed = j.seed;
      r->config = j.config;
      r->error = "the bot's process ended without a result";
    }
    results[i] = *r;
    ++done;
    // The tail after the CPU time is the stall if there is one, otherwise the error; with neither,
    // both last strings are empty.
    std::printf("[%zu/%zu] bot %s: %s, %.2f game hours, %.1f CPU s%s%s\n", done, jobs.size(),
                BotName(j.config, j.seed).c_str(),
                r->finished ? "finished the story" : (r->error.empty() ? "did not finish" : "could not play"),
                r->hours, r->cpuSeconds, r->stall ? ": " : (r->error.empty() ? "" : ": "),
                r->stall ? r->stall->c_str() : r->error.c_str());
    std::fflush(stdout);
  };
  while (next < jobs.size() || !running.empty()) {
    // Fills the free places, then the code below blocks until one child ends. With 5 jobs and a
    // limit of 2, the third starts only when one of the first two is reaped. The lower bound of 1
    // keeps the loop from waiting with no child started.
    while (next < jobs.size() && static_cast<int>(running.size()) < std::max(1, o.jobs)) {
      const Job& j = jobs[next];
      BotRunOptions b;
      b.contentDir = opts.contentDir;
      b.configFile = j.configFile;
      b.configName = j.config;
      b.seed = j.seed;
      b.clock = o.clock;
      b.hours = o.hours;
      b.dataDir = (dataRoot / BotName(j.config, j.seed)).string();
      b.outDir = reportDir + "/bots/" + BotName(j.config, j.seed);
      b.keepData = o.keepData;
      b.playOn = o.playOn;
      // Kept data goes beside the bot's other files, out of reach of the removal of `dataRoot` at
      // the end.
      if (b.keepData) b.dataDir = b.outDir + "/data";
      // A report folder may be used again: if this child dies early, an old result.json would
      // otherwise be read as its own.
      fs::remove(b.outDir + "/result.json", ec);
      // Text still buffered at the fork would be copied into the child and printed twice.
      std::fflush(stdout);
      std::fflush(stderr);
      const pid_t pid = fork();
      if (pid == 0) {
        // The game's services keep process-wide state: one bot a process.
        const BotResult r = RunBot(b);
        // _Exit runs no static destructors or exit handlers and flushes no buffers, so pending
        // output has to be flushed by hand.
        std::fflush(stdout);
        std::_Exit(r.error.empty() ? 0 : 3);
      }
      if (pid < 0) {
        std::cerr << "mergecase-sim: cannot start a bot's process\n";
        return 2;
      }
      // The map takes the job's index and `next` moves on in one step; only the parent gets here.
      running[pid] = next++;
    }
    int status = 0;
    const pid_t pid = wait(&status);
    if (pid < 0) break;
    auto it = running.find(pid);
    if (it == running.end()) continue;
    const std::size_t i = it->second;
    running.erase(it);
    // True when a signal ended the child; a non-zero exit status does not count. report() runs
    // next and overwrites `results[i]`, so the signal can be filled in only afterwards.
    crashed[i] = !WIFEXITED(status);
    report(i);
    if (crashed[i] && results[i].error.empty() && !results[i].finished && !results[i].stall)
      results[i].error = "the bot's process was ended by signal " + std::to_string(WTERMSIG(status));
  }
  fs::remove_all(dataRoot, ec);
  const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wallStart).count();

  // The script is handed nothing but the report folder, so what it may read must be written before
  // it starts.
  WriteSummary(opts, results, commandLine);
  std::string plotProblem;
  const int plots = Spawn({Python(), PlotScript(), reportDir});
  // A negative value is Spawn's own failure, a positive one the script's exit status. Neither
  // changes the run's exit status; the page and the console just mention it.
  if (plots != 0)
    plotProblem = plots < 0 ? "python3 could not start" : "tools/sim/plot_report.py failed (is python3-matplotlib installed?)";
  WriteIndex(opts, results, commandLine, plotProblem);

  long finished = 0, stalled = 0, broken = 0;
  double cpu = 0, game = 0;
  for (const BotResult& r : results) {
    finished += r.finished;
    // Here running out of hours counts as stalled, and bots with an error are counted apart,
    // unlike in Aggregate.
    stalled += !r.finished && r.error.empty();
    broken += !r.error.empty();
    cpu += r.cpuSeconds;
    game += r.hours * 3600;
  }
  std::printf("%zu bots: %ld finished the story, %ld did not, %ld could not play; %.1f s on the wall, %.1f CPU s, "
              "%.0f game seconds per CPU second\nreport: %s/index.html\n",
              results.size(), finished, stalled, broken, wall, cpu, cpu > 0 ? game / cpu : 0.0, reportDir.c_str());
  if (!plotProblem.empty()) std::printf("plots: %s\n", plotProblem.c_str());
  // Errors outrank stalls, so one bot that could not play makes the status 2 even if others
  // stalled. Only the first message is printed, as the bots share the same content.
  if (broken > 0) {
    for (const BotResult& r : results)
      if (!r.error.empty()) {
        std::cerr << "mergecase-sim: the game could not play: " << r.error << "\n";
        break;
      }
    return 2;
  }
  return stalled > 0 ? 1 : 0;
}

}  // namespace mc::sim
