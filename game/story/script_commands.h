// The commands a chapter text may call, declared once. Each entry gives the
// command's name, the kinds of its arguments, how content/README.md writes
// the call, one line on its arguments and one on when its task ends, and the
// runner's handler. The runner registers every entry into its Lua state, the
// chapter checker reads the argument kinds from here, and a test holds the
// README's command table to this one.
#pragma once
#include <span>
#include <string_view>

namespace mc {

namespace script {
class Call;
}
class ScriptParser;

struct ScriptCommand {
  std::string_view name;
  // One letter per argument: s text, n number, i whole number, b boolean,
  // f function, t table of texts, T table of text tables, x anything.
  std::string_view kinds;
  // The call as the README writes it ("Walk(who, point, speed, animate)").
  std::string_view call;
  // The README's "Arguments" and "Ends" columns.
  std::string_view arguments;
  std::string_view ends;
  // Queues the command's task on the runner. None for the commands that are
  // accepted and do nothing, so that chapters using them run on.
  void (ScriptParser::*handler)(script::Call&, const ScriptCommand&) = nullptr;
};

}  // namespace mc
