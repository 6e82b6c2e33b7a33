// Plain-line diagnostics with a capture for tests.
#include "engine/core/log.h"

#include <cstdio>

namespace mc {
namespace {
// Sends each line through one function, which first adds it to an in-memory capture and then hands
// it to the sink, or prints it to stderr when no sink is set and echo is on. Sink, capture and
// echo flag are function-local statics built on first use, so a line can be logged during static
// initialization too.
Log::Sink& sink() { static Log::Sink s; return s; }
std::vector<std::string>& captured() { static std::vector<std::string> c; return c; }
bool& echo() { static bool e = true; return e; }
constexpr std::size_t kMaxCaptured = 4096;

void Write(std::string_view level, std::string_view line) {
  auto& cap = captured();
  // Drops the oldest half when full: with 4096 lines kept, the next one erases 2048 and leaves
  // 2049.
  if (cap.size() >= kMaxCaptured) cap.erase(cap.begin(), cap.begin() + kMaxCaptured / 2);
  cap.emplace_back(line);
  if (sink()) {
    sink()(level, line);
  } else if (echo()) {
    std::fprintf(stderr, "[%.*s] %.*s\n", static_cast<int>(level.size()), level.data(),
                 static_cast<int>(line.size()), line.data());
  }
}
}  // namespace

void Log::Info(std::string_view line) { Write("info", line); }
void Log::Warn(std::string_view line) { Write("warn", line); }
void Log::Error(std::string_view line) { Write("error", line); }
void Log::SetSink(Sink s) { sink() = std::move(s); }
void Log::SetEcho(bool e) { echo() = e; }
const std::vector<std::string>& Log::Captured() { return captured(); }
void Log::ClearCaptured() { captured().clear(); }
bool Log::Contains(std::string_view fragment) {
  for (const auto& l : captured())
    if (l.find(fragment) != std::string::npos) return true;
  return false;
}

}  // namespace mc
