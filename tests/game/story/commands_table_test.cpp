// The command table the runner registers is the one content/README.md
// documents, and each entry agrees with itself.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/core/text_util.h"
#include "game/story/script_parser.h"

namespace mc::testing {
namespace {

// Supplies the text that the two readers below take apart. A file that cannot be opened gives an
// empty string, which the test asserts against.
std::string Readme() {
  std::ifstream in(std::string(MC_CONTENT_DIR) + "/README.md", std::ios::binary);
  std::ostringstream all;
  all << in.rdbuf();
  return all.str();
}

// Removes spaces only, and a text of nothing but spaces becomes empty.
std::string Trim(std::string s) {
  const auto a = s.find_first_not_of(' ');
  const auto b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

// The rows of the README's "| Command | Arguments | Ends |" table, as
// "call|arguments|ends".
std::vector<std::string> DocumentedRows(const std::string& readme) {
  std::vector<std::string> rows;
  const auto at = readme.find("| Command | Arguments | Ends |");
  // A missing table gives no rows, so the comparison with the declared commands fails.
  if (at == std::string::npos) return rows;
  std::istringstream in(readme.substr(at));
  std::string line;
  std::getline(in, line);  // the head
  std::getline(in, line);  // the rule under it
  while (std::getline(in, line) && text::StartsWith(line, "|")) {
    std::vector<std::string> cells;
    std::string cell;
    // Starts after the leading pipe. Each later pipe closes a cell unless a backslash stands
    // before it, in which case both characters stay in the cell. Text after the last pipe is
    // dropped.
    for (std::size_t i = 1; i < line.size(); ++i) {
      if (line[i] == '|' && line[i - 1] != '\\') {
        cells.push_back(Trim(cell));
        cell.clear();
      } else {
        cell += line[i];
      }
    }
    if (cells.size() != 3) {
      // Kept as a row so that the comparison fails and prints the line.
      rows.push_back("malformed row: " + line);
      continue;
    }
    std::string call = cells[0];
    // The size check keeps a lone backtick from counting as both the opening and the closing one.
    if (call.size() >= 2 && call.front() == '`' && call.back() == '`') call = call.substr(1, call.size() - 2);
    rows.push_back(call + "|" + cells[1] + "|" + cells[2]);
  }
  return rows;
}

// The names the README lists as accepted and doing nothing.
std::set<std::string> DocumentedDoNothing(const std::string& readme) {
  std::set<std::string> names;
  const auto at = readme.find("Accepted and doing nothing");
  if (at == std::string::npos) return names;
  const auto end = readme.find("\n\n", at);
  // The paragraph ends at the first empty line. If there is none, the length is still large enough
  // for substr to take the rest of the text.
  const std::string para = readme.substr(at, end - at);
  for (auto a = para.find('`'); a != std::string::npos; a = para.find('`', a + 1)) {
    const auto b = para.find('`', a + 1);
    if (b == std::string::npos) break;
    names.insert(para.substr(a + 1, b - a - 1));
    // Continues from the closing backtick, so the next search finds an opening one.
    a = b;
  }
  return names;
}

TEST(CommandTable, TheReadmeDocumentsEveryCommandAsTheTableDeclaresIt) {
  const std::string readme = Readme();
  ASSERT_FALSE(readme.empty()) << "content/README.md not found";
  std::vector<std::string> declared;
  std::set<std::string> doNothing;
  for (const ScriptCommand& c : ScriptParser::Commands()) {
    // The handler decides where a command is documented: in the table with one, in the do-nothing
    // list without. Table rows must also match in order, while the list is compared as a set.
    if (c.handler)
      declared.push_back(std::string(c.call) + "|" + std::string(c.arguments) + "|" + std::string(c.ends));
    else
      doNothing.insert(std::string(c.name));
  }
  EXPECT_EQ(DocumentedRows(readme), declared) << "content/README.md's command table and the runner's differ";
  EXPECT_EQ(DocumentedDoNothing(readme), doNothing);
}

TEST(CommandTable, EachEntryIsWellFormedAndNamedOnce) {
  std::set<std::string_view> names;
  for (const ScriptCommand& c : ScriptParser::Commands()) {
    EXPECT_TRUE(names.insert(c.name).second) << c.name << " declared twice";
    // The call names the command and gives one parameter per argument kind.
    ASSERT_TRUE(text::StartsWith(std::string(c.call), std::string(c.name) + "(")) << c.call;
    // Checked before the cut below, which relies on both parentheses being in place.
    ASSERT_EQ(c.call.back(), ')') << c.call;
    // For a command "Ab" with the call "Ab(x, y)", this skips three characters and keeps 8 - 2 - 2
    // = 4, giving "x, y". One comma then means two parameters.
    const std::string params(c.call.substr(c.name.size() + 1, c.call.size() - c.name.size() - 2));
    const std::size_t count = params.empty() ? 0 : 1 + std::count(params.begin(), params.end(), ',');
    EXPECT_EQ(count, c.kinds.size()) << c.call << " against kinds \"" << c.kinds << "\"";
    EXPECT_EQ(c.kinds.find_first_not_of("snibftTx"), std::string_view::npos) << c.name;
    // Compares addresses, so the lookup must return this very entry. With a duplicate name, one of
    // the two would fail.
    EXPECT_EQ(ScriptParser::FindCommand(c.name), &c);
    EXPECT_EQ(ScriptParser::IsDoNothingCommand(std::string(c.name)), c.handler == nullptr) << c.name;
  }
  EXPECT_EQ(ScriptParser::FindCommand("NoSuchCommand"), nullptr);
}

}  // namespace
}  // namespace mc::testing
