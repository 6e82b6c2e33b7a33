// The sandbox: what a chunk can and cannot reach, and that a failing chunk
// is logged with its place while the state goes on.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/script/script.h"

namespace mc::script {
namespace {

class SandboxTest : public ::testing::Test {
 protected:
  SandboxTest() {
    Log::SetEcho(false);
    Log::ClearCaptured();
    state.SetErrorSink([this](const std::string& m) { errors.push_back(m); });
  }
  // Runs `chunk`, then proves the state still works.
  bool RunThenAlive(const std::string& chunk) {
    const bool ok = state.Run(chunk, "probe.lua");
    EXPECT_TRUE(state.Run("alive = (alive or 0) + 1", "after.lua"));
    return ok;
  }
  State state{7};
  std::vector<std::string> errors;
};

struct Reach {
  const char* what;
  const char* chunk;
};

TEST_F(SandboxTest, EveryWayOutFailsWithALoggedErrorAndTheStateGoesOn) {
  const Reach cases[] = {
      {"io", "io.write('x')"},
      {"io through _G", "_G.io.open('/etc/passwd')"},
      {"os", "os.execute('true')"},
      {"os clock", "return os.time()"},
      {"load", "load('return 1')()"},
      {"loadstring", "loadstring('return 1')()"},
      {"dofile", "dofile('/etc/passwd')"},
      {"loadfile", "loadfile('/etc/passwd')"},
      {"require", "require('os')"},
      {"package", "package.loadlib('x', 'y')"},
      {"debug", "debug.getinfo(1)"},
      {"getmetatable", "getmetatable('').__index.dump(print)"},
      {"setmetatable", "setmetatable({}, {})"},
      {"rawget", "rawget(_G, 'x')"},
      {"rawset", "rawset(_G, 'x', 1)"},
      {"rawequal", "rawequal(1, 1)"},
      {"rawlen", "rawlen({})"},
      {"string.dump", "string.dump(print)"},
      {"dump through a string", "('').dump(function() end)"},
      {"collectgarbage", "collectgarbage('count')"},
      {"pcall", "pcall(print)"},
      {"xpcall", "xpcall(print, print)"},
      {"error", "error('boom')"},
      {"coroutine", "coroutine.create(print)"},
      {"utf8", "utf8.char(65)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    EXPECT_FALSE(RunThenAlive(c.chunk));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("probe.lua:1:"), std::string::npos) << errors[0];
    EXPECT_NE(errors[0].find("stack traceback"), std::string::npos) << errors[0];
  }
  // Every probe failed and the state ran every chunk after it.
  EXPECT_TRUE(state.Run("assert(alive == 25)", "count.lua"));
}

TEST_F(SandboxTest, BinaryChunksAreRefused) {
  // A precompiled chunk starts with ESC "Lua"; only text chunks load.
  const std::string binary = std::string("\x1bLua\x54\x00", 6) + "\x19\x93\r\n\x1a\n";
  EXPECT_FALSE(RunThenAlive(binary));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("binary chunk"), std::string::npos) << errors[0];
}

TEST_F(SandboxTest, TheAllowedLibrariesWork) {
  EXPECT_TRUE(state.Run(R"(
    local t = {}
    for i, v in ipairs({3, 1, 2}) do table.insert(t, v) end
    table.sort(t)
    assert(table.concat(t, ",") == "1,2,3")
    assert(select('#', 1, 2, 3) == 3)
    assert(tonumber("12") == 12 and tostring(5) == "5" and type(t) == "table")
    assert(string.format("%02d", 7) == "07" and ("abc"):upper() == "ABC")
    assert(string.rep("ab", 3) == "ababab" and #string.char(65, 66) == 2)
    assert(math.floor(2.5) == 2 and math.max(1, 4) == 4 and math.pi > 3)
    assert(next({}) == nil and _VERSION == "Lua 5.4" and _G.print == print)
    local n = 0
    for k, v in pairs({a = 1, b = 2}) do n = n + v end
    assert(n == 3)
    print("from the chapter", 1)
  )", "libs.lua"));
  EXPECT_TRUE(errors.empty()) << errors[0];
  EXPECT_TRUE(Log::Contains("Lua: from the chapter\t1"));
}

TEST_F(SandboxTest, TheRandomGeneratorFollowsTheSeed) {
  auto draw = [](std::uint64_t seed) {
    State s(seed);
    long long got = -1;
    s.Register("Report", [&got](Call& c) { got = c.Integer(1, 0, 1 << 30); });
    EXPECT_TRUE(s.Run("Report(math.random(1, 1000000000))", "r.lua"));
    return got;
  };
  EXPECT_EQ(draw(42), draw(42));
  EXPECT_NE(draw(42), draw(43));
}

TEST_F(SandboxTest, ARunawayAllocationFailsAndTheStateGoesOn) {
  State small(1, 8u << 20);
  small.SetErrorSink([this](const std::string& m) { errors.push_back(m); });
  EXPECT_FALSE(small.Run("local s = string.rep('x', 64 * 1024 * 1024)", "big.lua"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("not enough memory"), std::string::npos) << errors[0];
  EXPECT_TRUE(small.Run("local s = string.rep('x', 1000)", "small.lua"));
  EXPECT_LT(small.memory().bytes, small.memory().limit);
}

TEST_F(SandboxTest, RunningOutOfMemoryNamesTheChunkAndLine) {
  // One big text, a list that grows, a text that doubles, inside a function
  // the host calls: each error names the line that asked for the memory.
  struct Case {
    const char* what;
    const char* chunk;
    const char* where;
  };
  const Case cases[] = {
      {"one big text", "local n = 64 * 1024 * 1024\nlocal s = string.rep('x', n)", "big.lua:2:"},
      {"a growing list", "local t = {}\nfor i = 1, 1e9 do\n  t[i] = i\nend", "big.lua:3:"},
      {"a doubling text", "local s = 'x'\nwhile true do\n  s = s .. s\nend", "big.lua:3:"},
      {"a table of texts", "local t = {}\nfor i = 1, 1e9 do\n  t[#t + 1] = 'item ' .. i\nend", "big.lua:3:"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    State small(1, 8u << 20);
    std::vector<std::string> got;
    small.SetErrorSink([&got](const std::string& m) { got.push_back(m); });
    EXPECT_FALSE(small.Run(c.chunk, "big.lua"));
    ASSERT_EQ(got.size(), 1u);
    EXPECT_NE(got[0].find(std::string(c.where) + " not enough memory (scripts may use at most 8 MB)"),
              std::string::npos)
        << got[0];
    EXPECT_TRUE(small.Run("local s = string.rep('x', 1000)", "small.lua"));
  }
}

TEST_F(SandboxTest, WorkInsideTheLibraryCountsAgainstTheBudget) {
  // Each of these runs for minutes, or for ever, inside C where no
  // instruction is counted. Each fails at its line, and the state goes on.
  state.SetInstructionLimit(5'000'000);
  const Reach cases[] = {
      {"backtracking find", "local s = ('a'):rep(5000)\nreturn s:find(('a*'):rep(150) .. 'b')"},
      {"lazy find", "local s = ('a'):rep(30000)\nreturn string.find(s, '.-.-.-.-.-b')"},
      {"match", "local s = ('a'):rep(5000)\nreturn string.match(s, ('a?'):rep(200) .. ('a'):rep(200))"},
      {"gmatch", "local s = ('a'):rep(30000)\nfor w in s:gmatch('.-.-.-.-b') do end"},
      {"gsub", "local s = ('a'):rep(30000)\nreturn s:gsub('.-.-.-.-b', '')"},
      {"plain find", "local s = ('a'):rep(1e7)\nreturn s:find(('a'):rep(5e6) .. 'b', 1, true)"},
      {"move of nothing", "local t = {}\ntable.move(t, 1, 1e15, 2)"},
      {"inserts at the front", "local t = {} for i = 1, 100000 do t[i] = i end\nfor i = 1, 1000 do table.insert(t, 1, i) end"},
      {"sorting again and again", "local t = {} for i = 1, 100000 do t[i] = -i end\nfor i = 1, 1000 do table.sort(t) end"},
      {"texts made again and again", "local n = 0\nfor i = 1, 1e9 do n = n + #('x'):rep(1e6) end"},
  };
  std::vector<std::string> first;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    errors.clear();
    EXPECT_FALSE(RunThenAlive(c.chunk));
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("probe.lua:2:"), std::string::npos) << errors[0];
    first.push_back(errors[0]);
  }
  EXPECT_NE(first[0].find("probe.lua:2: string.find: the pattern was stopped after 5000000 steps"), std::string::npos)
      << first[0];
  EXPECT_NE(first[6].find("probe.lua:2: table.move: 1000000000000000 elements are more than"), std::string::npos)
      << first[6];
  errors.clear();
  // Nothing repeated ever so often is nothing, at once (Lua's own rep copies
  // the empty text 2^62 times); and the same functions at work as chapters
  // use them.
  EXPECT_TRUE(state.Run("assert(string.rep('', 2 ^ 62) == '' and string.rep('', 2 ^ 62, '') == '')", "rep.lua"));
  EXPECT_TRUE(state.Run(R"lua(
    local s = "door=disable;cat=animend=Sleep;maid=move=125,-40"
    local names = {}
    for name, rest in s:gmatch("(%w+)=([^;]+)") do names[#names + 1] = name .. ":" .. rest end
    assert(table.concat(names, " ") == "door:disable cat:animend=Sleep maid:move=125,-40")
    assert(s:find("cat", 1, true) == 14 and s:match("move=(%-?%d+),(%-?%d+)") == "125")
    assert(select(2, s:gsub(";", "\n")) == 2 and ("x"):rep(3, ",") == "x,x,x" and ("ab"):rep(0) == "")
    assert(("  trim me "):match("^%s*(.-)%s*$") == "trim me" and ("%b()"):len() == 4)
    assert(("f(a(b)c)d"):match("%b()") == "(a(b)c)" and ("THE (quick) fox"):find("%f[%a]%a+%f[%A]", 5) == 6)
    assert(("a\0b"):find("%z") == 2 and ("a\0b"):find("%Z+", 3) == 3 and ("()x"):match("()%(()") == 1)
    local t = {3, 1, 2}
    table.insert(t, 1, 0) table.insert(t, 9) assert(table.concat(t, ",") == "0,3,1,2,9")
    assert(table.remove(t, 1) == 0 and table.remove(t) == 9)
    table.sort(t, function(a, b) return a > b end) assert(table.concat(t, ",") == "3,2,1")
    assert(table.concat(table.move(t, 1, 3, 2), ",") == "3,3,2,1")
  )lua", "libs.lua"));
  EXPECT_TRUE(errors.empty()) << errors.front();
}

TEST_F(SandboxTest, AReplacementFunctionThatFailsNamesItsOwnLine) {
  EXPECT_FALSE(state.Run("local s = 'a b c'\nreturn s:gsub('%w', function(w)\n  return w .. nil\nend)", "g.lua"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("g.lua:3: attempt to concatenate a nil value"), std::string::npos) << errors[0];
  // A replacement function stuck in a loop is stopped like any other.
  state.SetInstructionLimit(1'000'000);
  EXPECT_FALSE(RunThenAlive("return ('abc'):gsub('.', function() while true do end end)"));
  EXPECT_NE(errors.back().find("stopped after 1000000 instructions"), std::string::npos) << errors.back();
}

TEST_F(SandboxTest, ALoopThatNeverEndsIsStoppedAndTheStateGoesOn) {
  state.SetInstructionLimit(2'000'000);
  // A loop at the top level, one in a function the host calls, and one in a
  // function a host function calls back while the host's own call runs.
  std::vector<Function> kept;
  state.Register("Keep", [&](Call& c) { kept.push_back(c.Func(1)); });
  state.Register("Now", [](Call& c) { c.Func(1)(); });
  EXPECT_FALSE(state.Run("while true do end", "loop.lua"));
  ASSERT_TRUE(state.Run("function Spin() local n = 0 repeat n = n + 1 until false end", "fn.lua"));
  EXPECT_FALSE(state.CallGlobal("Spin"));
  ASSERT_TRUE(state.Run("Keep(function() while true do end end)", "keep.lua"));
  ASSERT_EQ(kept.size(), 1u);
  EXPECT_FALSE(kept[0]());
  EXPECT_FALSE(state.Run("Now(function() while true do end end) after = true", "nested.lua"));
  ASSERT_GE(errors.size(), 4u);
  for (const auto& e : errors) EXPECT_NE(e.find("stopped after 2000000 instructions"), std::string::npos) << e;
  EXPECT_NE(errors[0].find("loop.lua:1:"), std::string::npos) << errors[0];
  // The code after the stopped callback did not run; each call starts a fresh count.
  EXPECT_TRUE(state.Run("assert(after == nil) local n = 0 for i = 1, 150000 do n = n + i end", "work.lua"));
  EXPECT_TRUE(state.Run("local n = 0 for i = 1, 150000 do n = n + i end", "again.lua"));
}

TEST_F(SandboxTest, SyntaxErrorsNameTheChunkAndLine) {
  EXPECT_FALSE(state.Run("x = 1\nfunction (\n", "chapters/bad.lua"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("chapters/bad.lua:2:"), std::string::npos) << errors[0];
}

TEST_F(SandboxTest, AMissingGlobalFunctionIsReported) {
  EXPECT_FALSE(state.CallGlobal("StartInvestigation"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("StartInvestigation is not defined"), std::string::npos);
}

TEST_F(SandboxTest, ARuntimeErrorInsideAFunctionCarriesItsTraceback) {
  ASSERT_TRUE(state.Run("local function inner() local x = nil; return x.y end\n"
                        "function Outer()\n  inner()\nend",
                        "chapters/trace.lua"));
  EXPECT_FALSE(state.CallGlobal("Outer"));
  ASSERT_EQ(errors.size(), 1u);
  const std::string& e = errors[0];
  EXPECT_NE(e.find("chapters/trace.lua:1: attempt to index a nil value"), std::string::npos) << e;
  EXPECT_NE(e.find("chapters/trace.lua:3"), std::string::npos) << e;  // the caller, in the traceback
}

}  // namespace
}  // namespace mc::script
