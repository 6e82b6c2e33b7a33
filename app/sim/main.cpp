// mergecase-sim: bots that play the whole game, and its economy in numbers and plots.
#include <iostream>
#include <string>

#include "app/sim/runner.h"
#include "app/sim/sim_options.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = mc::sim::ParseSimOptions(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "mergecase-sim: " << error << "\n";
    std::cerr << mc::sim::SimUsage();
    return error.empty() ? 0 : 2;
  }
  std::string commandLine = "mergecase-sim";
  for (int i = 1; i < argc; ++i) commandLine += std::string(" ") + argv[i];
  return mc::sim::RunSim(*options, commandLine);
}
