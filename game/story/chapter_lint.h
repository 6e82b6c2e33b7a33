// The chapter checker: loads every chapter of a content folder in the
// sandbox, plays each of its functions with commands that only take note,
// and reports, with file and line, what the game would stumble over:
//   - names given to Walk, SetTo, MoveTo, SetActive, SetState, Play, Say,
//     MoveCamera, CameraTo and ChangeLocation that no location or cast defines;
//   - mission costs that are not items of the catalogue, or that the main
//     board can never make (no generator of its chains drops the item or a
//     lower level of its chain);
//   - ApplyMission{m}Action{k} functions missing for the missions' steps, and
//     missing functions of the chapter contract;
//   - text keys that neither the chapter's table nor the main table holds;
//   - arguments of the wrong kind, and script errors.
// mergecase-lint runs it from the command line; the tests run it on the
// sample content.
#pragma once
#include <string>
#include <vector>

namespace mc {

struct LintProblem {
  std::string file;  // below the content folder
  int line = 0;      // 0 when no line can be named
  std::string message;
  std::string Text() const;  // "file:line: message"
};

// One mission as the checker read it, in story order.
struct LintMission {
  int chapter = 0;  // index into the chapter list
  int mission = 0;  // from 0
  int steps = 0;    // actionCount
  std::vector<std::string> cost;
};

struct LintReport {
  std::vector<LintProblem> problems;
  std::vector<LintMission> missions;
  int chapters = 0;
  int locations = 0;
};

LintReport LintContent(const std::string& contentDir);

}  // namespace mc
