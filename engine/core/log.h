// Plain-line diagnostics. Every failure the player never sees ends up here.
#pragma once
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mc {

class Log {
 public:
  // Writes one line to the current sink (stderr by default).
  static void Info(std::string_view line);
  static void Warn(std::string_view line);
  static void Error(std::string_view line);

  // Replaces where lines go; an empty function restores stderr.
  using Sink = std::function<void(std::string_view level, std::string_view line)>;
  static void SetSink(Sink sink);
  // When false, lines are only kept in the capture (tests keep output quiet).
  static void SetEcho(bool echo);

  // Lines written since the last ClearCaptured(), for tests.
  static const std::vector<std::string>& Captured();
  static void ClearCaptured();
  static bool Contains(std::string_view fragment);
};

}  // namespace mc
