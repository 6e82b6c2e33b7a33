// Journal helpers and the shared test routine.
#include "tests/engine/engine_test_support.h"

#include <algorithm>
#include <utility>

namespace mc::test {

// Reads and empties the tests' ordered journal, and writes to it from a coroutine once a wait
// ends.
std::vector<std::string> Journal::Take() { return std::exchange(lines, {}); }

int Journal::Count(const std::string& line) const {
  return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

int Journal::IndexOf(const std::string& line) const {
  auto it = std::find(lines.begin(), lines.end(), line);
  return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
}

// The line is taken by value so that it lives in the coroutine frame across the wait.
Routine NoteAfter(WaitAwaiter wait, Journal* journal, std::string line) {
  co_await wait;
  journal->Add(line);
}

}  // namespace mc::test
