// mergecase-sim's command line.
#include "app/sim/sim_options.h"

#include <filesystem>
#include <thread>

#include "engine/core/date_time.h"
#include "engine/core/text_util.h"

namespace mc::sim {

// Turns the command line into checked SimOptions and merges --set values into a configuration
// text. ParseSimOptions starts from defaults, among them this start time, walks the arguments once
// and stops at the first bad one. Each override passes BadOverride there, and WithOverrides later
// inserts the pairs unchecked, so pairs from elsewhere need the same check first.
std::int64_t DefaultStart() { return DateTime::FromCivil(2026, 3, 2, 9, 0, 0, DateTimeKind::Utc).ToBinary(); }

std::string SimUsage() {
  return "usage: mergecase-sim --content DIR --seeds N --hours H --report DIR [--set KEY=VALUE ...]\n"
         "                     [--compare CONFIG_FILE] [--jobs J] [--start YYYY-MM-DDTHH:MM] [--play-on] [--keep-data]\n"
         "Plays N bots (seeds 1 to N) through the story of the --content folder (the built-in content\n"
         "when not given), each for at most H game hours, one process a bot and J at once (one a core\n"
         "by default), and writes the report into the --report folder: summary.json, a timeline and an\n"
         "action log per bot, plots and index.html. --set overrides a configuration value; --compare\n"
         "plays every seed also under the configuration text CONFIG_FILE; --start sets the day every\n"
         "bot's clock starts on (a Monday morning by default); --play-on keeps bots playing past the\n"
         "story's end until their hours run out. Exit status: 0 when every bot finished the story,\n"
         "1 when any stalled or ran out of hours, 2 for bad arguments or content that cannot load.\n";
}

// Returns the message to show, or nothing when the pair can be written as one line. A ';' is
// refused in a key but allowed in a value, and an empty value passes.
std::optional<std::string> BadOverride(const std::string& key, const std::string& value) {
  if (key.empty()) return "--set needs KEY=VALUE";
  // What the configuration reader would split or skip: no such line could set the key.
  for (char c : key)
    if (c == '=' || c == ';' || c == ':' || c == '#' || c == ' ' || c == '\n' || c == '\r')
      return "--set: a configuration key holds no '=', ';', ':', '#', space or line break: " + key;
  for (char c : value)
    if (c == '=' || c == ':' || c == '#' || c == '\n' || c == '\r')
      return "--set: a configuration value holds no '=', ':', '#' or line break: " + value;
  if (value.find(' ') != std::string::npos)
    return "--set: the configuration reader drops spaces, so a value cannot hold one: " + value;
  return std::nullopt;
}

// Puts the overrides after the ordinary settings but ahead of the developer section. With a=5,
// "a=1\n#dev\n" becomes "a=1\n", a blank line, the marker line, "a=5\n" and then "#dev\n". Without
// overrides the text comes back unchanged.
std::string WithOverrides(const std::string& base, const std::vector<std::pair<std::string, std::string>>& sets) {
  if (sets.empty()) return base;
  std::string lines = "\n; mergecase-sim --set\n";
  for (const auto& [k, v] : sets) lines += k + "=" + v + "\n";
  // The developer section starts at the first line holding '#'.
  std::size_t at = 0;
  // `at` stays at the start of a line, or at the end of the text when no line holds '#'. The '#'
  // may stand anywhere in its line.
  while (at < base.size()) {
    const std::size_t end = base.find('\n', at);
    const std::string line = base.substr(at, end == std::string::npos ? std::string::npos : end - at);
    if (line.find('#') != std::string::npos) break;
    if (end == std::string::npos) {
      at = base.size();
      break;
    }
    at = end + 1;
  }
  std::string head = base.substr(0, at);
  // A last line without a line break would otherwise run into the inserted text.
  if (!head.empty() && head.back() != '\n') head += '\n';
  return head + lines + base.substr(at);
}

// An empty result has two meanings, told apart by `error`: empty after --help, which main turns
// into status 0, and filled for a bad argument, which gives 2.
std::optional<SimOptions> ParseSimOptions(int argc, char** argv, std::string& error) {
  SimOptions o;
  o.contentDir = MC_CONTENT_DIR;
  o.clock = DefaultStart();
  const unsigned cores = std::thread::hardware_concurrency();
  // hardware_concurrency may return 0 when the count is unknown, and at least one job is needed.
  o.jobs = cores ? static_cast<int>(cores) : 1;
  bool seeds = false, hours = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    // Takes the next argument as the value and moves `i` past it, so the loop does not read it as
    // an option.
    auto value = [&](std::string& out) {
      if (i + 1 >= argc) {
        error = a + " needs a value";
        return false;
      }
      out = argv[++i];
      return true;
    };
    std::string v;
    if (a == "--help" || a == "-h") {
      error.clear();
      return std::nullopt;
    } else if (a == "--content") {
      if (!value(o.contentDir)) return std::nullopt;
      while (o.contentDir.size() > 1 && o.contentDir.back() == '/') o.contentDir.pop_back();
    } else if (a == "--seeds") {
      if (!value(v)) return std::nullopt;
      auto n = text::ParseInt(v);
      if (!n || *n < 1 || *n > 100000) {
        error = "--seeds takes a whole number from 1 to 100000";
        return std::nullopt;
      }
      o.seeds = *n;
      seeds = true;
    } else if (a == "--hours") {
      if (!value(v)) return std::nullopt;
      auto h = text::ParseDouble(v);
      // Written as !(h > 0) so that a NaN, which fails every comparison, is refused too.
      if (!h || !(*h > 0) || *h > 24 * 365) {
        error = "--hours takes game hours above 0 and at most 8760";
        return std::nullopt;
      }
      o.hours = *h;
      hours = true;
    } else if (a == "--report") {
      if (!value(o.reportDir)) return std::nullopt;
    } else if (a == "--set") {
      if (!value(v)) return std::nullopt;
      // Splits at the first '=': "a=b=c" gives key "a" and value "b=c", which BadOverride then
      // refuses for its '='.
      const std::size_t eq = v.find('=');
      if (eq == std::string::npos) {
        error = "--set needs KEY=VALUE: " + v;
        return std::nullopt;
      }
      std::string key = v.substr(0, eq), val = v.substr(eq + 1);
      if (auto bad = BadOverride(key, val)) {
        error = *bad;
        return std::nullopt;
      }
      // Pairs keep the order of the command line, and a repeated key is kept twice.
      o.sets.emplace_back(std::move(key), std::move(val));
    } else if (a == "--compare") {
      if (!value(o.compareFile)) return std::nullopt;
      std::error_code ec;
      if (!std::filesystem::is_regular_file(o.compareFile, ec)) {
        error = "--compare needs a configuration file: " + o.compareFile;
        return std::nullopt;
      }
    } else if (a == "--jobs") {
      if (!value(v)) return std::nullopt;
      auto n = text::ParseInt(v);
      if (!n || *n < 1 || *n > 1024) {
        error = "--jobs takes a whole number from 1 to 1024";
        return std::nullopt;
      }
      o.jobs = *n;
    } else if (a == "--start") {
      if (!value(v)) return std::nullopt;
      int y = 0, mo = 0, d = 0, h = 0, mi = 0;
      char tail = 0;
      // Exactly five conversions must succeed. The last %c catches trailing text:
      // "2026-03-02T09:00" gives 5, but with a "Z" added it gives 6 and is refused.
      if (std::sscanf(v.c_str(), "%4d-%2d-%2dT%2d:%2d%c", &y, &mo, &d, &h, &mi, &tail) != 5 || y < 2000 ||
          y > 2100 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || h < 0 || mi < 0) {
        error = "--start takes a date and time as YYYY-MM-DDTHH:MM (UTC)";
        return std::nullopt;
      }
      const DateTime start = DateTime::FromCivil(y, mo, d, h, mi, 0, DateTimeKind::Utc);
      // The range test lets through days that a month lacks, such as 30 February; no real date can
      // return that same day and month, so the comparison catches them.
      if (start.Day() != d || start.Month() != mo) {
        error = "--start takes a date and time as YYYY-MM-DDTHH:MM (UTC)";
        return std::nullopt;
      }
      o.clock = start.ToBinary();
    } else if (a == "--keep-data") {
      o.keepData = true;
    } else if (a == "--play-on") {
      o.playOn = true;
    } else {
      error = "unknown option " + a;
      return std::nullopt;
    }
  }
  // An empty `reportDir` doubles as the sign that --report was not given; the other two need flags
  // of their own.
  if (!seeds || !hours || o.reportDir.empty()) {
    error = "--seeds, --hours and --report are needed";
    return std::nullopt;
  }
  return o;
}

}  // namespace mc::sim
