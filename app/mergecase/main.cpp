// mergecase: the game in a window, or headless under automation.
#include <iostream>

#include "app/mergecase/app.h"

int main(int argc, char** argv) {
  std::string error;
  auto options = mc::ParseAppOptions(argc, argv, error);
  if (!options) {
    if (!error.empty()) std::cerr << "mergecase: " << error << "\n";
    std::cerr << mc::AppUsage();
    return error.empty() ? 0 : 2;
  }
  mc::App app(*options);
  if (!app.Init()) return app.refused() ? 2 : 1;
  return app.Run();
}
