// mergecase-lint CONTENT_DIR: checks every chapter of a content folder and
// prints what it finds as "file:line: message", one a line. Exit status 0
// when the chapters are clean, 1 when something was found, 2 on bad usage.
#include <filesystem>
#include <iostream>

#include "engine/device/headless.h"
#include "engine/device/platform.h"
#include "game/story/chapter_lint.h"

int main(int argc, char** argv) {
  if (argc != 2 || std::string(argv[1]) == "--help" || std::string(argv[1]) == "-h") {
    std::cerr << "usage: mergecase-lint CONTENT_DIR\n"
                 "Checks the chapters of a content folder (chapters/chapters.json and the files it names)\n"
                 "against its locations, catalogue and text tables.\n";
    return 2;
  }
  const std::string dir = argv[1];
  std::error_code ec;
  if (!std::filesystem::is_directory(dir, ec)) {
    std::cerr << "mergecase-lint: " << dir << " is not a folder\n";
    return 2;
  }
  mc::Platform platform;
  platform.FillHeadless();
  mc::Platform::Set(&platform);
  const mc::LintReport report = mc::LintContent(dir);
  for (const auto& p : report.problems) std::cout << p.Text() << "\n";
  std::cout << report.problems.size() << (report.problems.size() == 1 ? " problem" : " problems") << " in "
            << report.chapters << (report.chapters == 1 ? " chapter" : " chapters") << " and " << report.locations
            << (report.locations == 1 ? " location" : " locations") << "\n";
  mc::Platform::Set(nullptr);
  return report.problems.empty() ? 0 : 1;
}
