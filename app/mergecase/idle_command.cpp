// The automation's `idle` command.
#include "app/mergecase/idle_command.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "app/mergecase/automation.h"
#include "engine/core/engine.h"
#include "engine/core/game_object.h"
#include "engine/core/text_util.h"
#include "engine/device/platform.h"

namespace mc {
namespace {

// The longest frame of a quick wait. An energy point takes 120 s and each
// frame adds at most one, so frames this short never fall behind; stamps
// a rule writes when a time has come (a rush's end) are off by less than
// this from a wait in 1/60 s frames.
constexpr double kLongFrame = 1.0;
// Frames between two looks at what is under way (0.1 s): a look costs
// several frames' work.
constexpr int kLook = 6;

std::size_t WebInFlight() {
  Platform& p = Platform::Get();
  return p.web ? p.web->inFlight() : 0;
}

std::string Seconds(double s) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.10g", s);
  return buf;
}

std::string Idle(Automation& automation, const std::string& arg) {
  auto v = text::ParseDouble(arg);
  if (!v || !std::isfinite(*v) || *v < 0 || *v > Automation::kMaxWait)
    return "error: idle takes a number of seconds from 0 to " +
           std::to_string(static_cast<long long>(Automation::kMaxWait));
  Engine& engine = automation.engine();
  const double total = *v;
  double passed = 0;
  auto frame = [&](double dt) {
    engine.Step(dt);
    passed += dt;
  };
  // What is under way plays out in frames of 1/60 s, as the game shows it,
  // until nothing has been under way at two looks running.
  int quiet = 0;
  while (total - passed > 1e-9) {
    quiet = Automation::Busy().empty() ? quiet + 1 : 0;
    if (quiet >= 2) break;
    for (int i = 0; i < kLook && total - passed > 1e-9; ++i) frame(std::min(Automation::kFrame, total - passed));
  }
  const auto version = GameObject::treeVersion();
  while (total - passed > 1e-9) {
    const double dt = std::clamp(engine.SecondsToNextWake(), Automation::kFrame, kLongFrame);
    frame(std::min(dt, total - passed));
    while (WebInFlight() > 0 && total - passed > 1e-9) frame(std::min(Automation::kFrame, total - passed));
    if (GameObject::treeVersion() != version) break;
  }
  return Seconds(passed);
}

}  // namespace

void RegisterIdleCommand() {
  static bool added = false;
  if (added) return;
  added = true;
  Automation::AddCommand("idle", Idle);
}

}  // namespace mc
