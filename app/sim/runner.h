// mergecase-sim's runs: every seed under every configuration, one bot per
// process, as many at once as --jobs says; then the report.
#pragma once
#include <string>
#include <vector>

#include "app/sim/bot_run.h"
#include "app/sim/sim_options.h"

namespace mc::sim {

// Exit status: 0 when every bot finished the story, 1 when any stalled or
// ran out of hours, 2 for content that cannot load.
int RunSim(const SimOptions& options, const std::string& commandLine);

// Why the content folder cannot be played, or empty.
std::string ContentProblem(const std::string& contentDir);

// The report's files from the bots' results: summary.json and index.html
// (the plots are drawn by tools/sim/plot_report.py beforehand).
void WriteSummary(const SimOptions& options, const std::vector<BotResult>& results, const std::string& commandLine);
void WriteIndex(const SimOptions& options, const std::vector<BotResult>& results, const std::string& commandLine,
                const std::string& plotProblem);

}  // namespace mc::sim
