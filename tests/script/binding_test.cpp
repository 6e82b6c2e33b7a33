// Host functions, argument conversion, bit32, records and function references.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/script/script.h"

namespace mc::script {
namespace {

// Checks the border between Lua scripts and host functions by running short scripts on a State and
// comparing what the host received, what the scripts assert and what was reported. Google Test
// builds a new fixture for each test, so registered functions, script globals and collected errors
// do not carry over. A script failure shows twice: Run or CallGlobal returns false, and the error
// sink adds a message to errors. A number clamped into range is no failure and shows only in the
// captured log. Most host functions here capture locals of the test by reference, so they may be
// called only while that test runs.
class BindingTest : public ::testing::Test {
 protected:
  // The captured log is static and outlives a fixture, so it is cleared here; otherwise a line
  // left by an earlier test could satisfy Log::Contains.
  BindingTest() {
    Log::SetEcho(false);
    Log::ClearCaptured();
    state.SetErrorSink([this](const std::string& m) { errors.push_back(m); });
  }
  State state{1};
  std::vector<std::string> errors;
};

TEST_F(BindingTest, NumbersConvertAsAskedAndIntegersClampWithALogLine) {
  struct Case {
    const char* arg;
    const char* kind;  // f float, u ushort, b byte, i int
    double expect;
    bool logged;
  };
  // A fraction is cut toward zero without a log line, so 3.9 gives 3 and -3.9 gives -3, not -4.
  // Out of range goes to the nearest bound and is logged: 70000 as a ushort gives 65535, -1 gives
  // 0. NaN has no nearest bound and becomes 0, logged too, while nil becomes 0 silently. The first
  // row expects 0.1f because Number rounds to float, and the double 0.1 would not compare equal.
  const Case cases[] = {
      {"0.1", "f", 0.1f, false},          {"3", "f", 3, false},
      {"'2.5'", "f", 2.5, false},          {"nil", "f", 0, false},
      {"12", "u", 12, false},              {"70000", "u", 65535, true},
      {"-1", "u", 0, true},                {"3.9", "u", 3, false},
      {"-3.9", "i", -3, false},            {"300", "b", 255, true},
      {"2^40", "i", 2147483647, true},     {"-2^40", "i", -2147483648.0, true},
      {"0/0", "i", 0, true},               {"math.huge", "u", 65535, true},
      {"nil", "u", 0, false},              {"'7'", "b", 7, false},
  };
  double got = 0;
  std::string kind;
  state.Register("Take", [&](Call& c) {
    if (kind == "f") got = c.Number(1);
    if (kind == "u") got = c.UShort(1);
    if (kind == "b") got = c.Byte(1);
    if (kind == "i") got = c.Int(1);
  });
  for (const auto& k : cases) {
    SCOPED_TRACE(std::string(k.arg) + " as " + k.kind);
    kind = k.kind;
    // Each case runs under the same chunk name, so a clamp logged by an earlier case would
    // otherwise be found again at the check for conv.lua:1:.
    Log::ClearCaptured();
    ASSERT_TRUE(state.Run(std::string("Take(") + k.arg + ")", "conv.lua"));
    EXPECT_EQ(got, k.expect);
    EXPECT_EQ(Log::Contains("conv.lua:1:"), k.logged);
  }
}

TEST_F(BindingTest, AWrongTypeIsAScriptErrorAtTheCallersLine) {
  // Argument 2 is deliberately not read, so the three failing calls below each break exactly one
  // of the arguments that are checked: 1, 3 and 4.
  state.Register("Walk", [](Call& c) { (void)c.String(1); (void)c.Number(3); (void)c.Bool(4); });
  EXPECT_TRUE(state.Run("Walk('a', 'b', 1, true)", "ok.lua"));
  EXPECT_FALSE(state.Run("\nWalk({}, 'b', 1, true)", "bad.lua"));
  EXPECT_FALSE(state.Run("Walk('a', 'b', 'fast', true)", "bad2.lua"));
  EXPECT_FALSE(state.Run("Walk('a', 'b', 1, 'yes')", "bad3.lua"));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("bad.lua:2: Walk: argument 1 must be a string, not a table"), std::string::npos)
      << errors[0];
  EXPECT_NE(errors[1].find("argument 3 must be a number"), std::string::npos) << errors[1];
  EXPECT_NE(errors[2].find("argument 4 must be a boolean"), std::string::npos) << errors[2];
}

TEST_F(BindingTest, ArraysAndArraysOfArrays) {
  std::vector<std::string> flat;
  std::vector<std::vector<std::string>> nested;
  std::vector<std::uint16_t> shorts;
  state.Register("Take", [&](Call& c) {
    flat = c.Strings(1);
    nested = c.StringArrays(2);
    shorts = c.UShorts(3);
  });
  // The number 2 among the strings arrives as the text "2", the empty inner array keeps its place
  // so that {'y', 'z'} stays at index 2, and 70000 is clamped element by element just as a single
  // ushort is.
  ASSERT_TRUE(state.Run("Take({'a', 2, 'c'}, {{'x'}, {}, {'y', 'z'}}, {1, 2, 70000})", "arr.lua"));
  EXPECT_EQ(flat, (std::vector<std::string>{"a", "2", "c"}));
  ASSERT_EQ(nested.size(), 3u);
  EXPECT_EQ(nested[2], (std::vector<std::string>{"y", "z"}));
  EXPECT_TRUE(nested[1].empty());
  EXPECT_EQ(shorts, (std::vector<std::uint16_t>{1, 2, 65535}));
  // The three vectors are still filled from the run before, so finding them empty shows that nil
  // is converted to an empty array rather than leaving the old contents.
  ASSERT_TRUE(state.Run("Take(nil, nil, nil)", "nil.lua"));
  EXPECT_TRUE(flat.empty() && nested.empty() && shorts.empty());
}

TEST_F(BindingTest, Bit32OverUnsigned32BitValues) {
  struct Case {
    const char* expr;
    long long expect;
  };
  // Arguments wrap modulo 2^32, so -1 becomes 0xFFFFFFFF and 2^32 + 5 becomes 5. A negative shift
  // goes the other way: lshift(8, -2) is 8 >> 2 = 2. Shifting left by 32 leaves 0, whereas arshift
  // copies the top bit, so 0x80000000 by 40 gives all ones. A field's width defaults to 1:
  // replace(0xFF, 0, 0) clears bit 0 alone and gives 0xFE.
  const Case cases[] = {
      {"bit32.band(0xF0F0, 0xFF00)", 0xF000},
      {"bit32.band()", 0xFFFFFFFFLL},
      {"bit32.bor(1, 2, 4)", 7},
      {"bit32.bxor(0xFF, 0x0F)", 0xF0},
      {"bit32.bnot(0)", 0xFFFFFFFFLL},
      {"bit32.bnot(-1)", 0},
      {"bit32.band(-1)", 0xFFFFFFFFLL},
      {"bit32.band(2^32 + 5)", 5},
      {"bit32.btest(1, 2) and 1 or 0", 0},
      {"bit32.btest(3, 2) and 1 or 0", 1},
      {"bit32.lshift(1, 31)", 0x80000000LL},
      {"bit32.lshift(1, 32)", 0},
      {"bit32.lshift(8, -2)", 2},
      {"bit32.rshift(0x80000000, 31)", 1},
      {"bit32.rshift(1, -3)", 8},
      {"bit32.arshift(0x80000000, 4)", 0xF8000000LL},
      {"bit32.arshift(0x80000000, 40)", 0xFFFFFFFFLL},
      {"bit32.arshift(0x40000000, 4)", 0x04000000},
      {"bit32.arshift(1, -4)", 16},
      {"bit32.lrotate(0x80000001, 1)", 3},
      {"bit32.rrotate(3, 1)", 0x80000001LL},
      {"bit32.lrotate(5, 32)", 5},
      {"bit32.rrotate(1, -1)", 2},
      {"bit32.extract(0xF0, 4, 4)", 0xF},
      {"bit32.extract(0x80000000, 31)", 1},
      {"bit32.extract(0xFFFFFFFF, 0, 32)", 0xFFFFFFFFLL},
      {"bit32.replace(0, 0xF, 4, 4)", 0xF0},
      {"bit32.replace(0xFF, 0, 0)", 0xFE},
  };
  long long got = -1;
  // The bounds are the whole 64-bit range so that no clamping can hide a wrong result; 0xFFFFFFFF
  // would not fit through Int.
  state.Register("Report", [&](Call& c) { got = c.Integer(1, INT64_MIN, INT64_MAX); });
  for (const auto& k : cases) {
    SCOPED_TRACE(k.expr);
    // No case expects -1, so a Report that was not reached cannot pass on the value of the case
    // before.
    got = -1;
    ASSERT_TRUE(state.Run(std::string("Report(") + k.expr + ")", "bit.lua"));
    EXPECT_EQ(got, k.expect);
  }
  // Each of these must fail rather than wrap: bits 30 to 33 run past bit 31, a field cannot start
  // at -1, 'x' is no number, infinity has no remainder modulo 2^32, and a width of 0 selects
  // nothing.
  for (const char* bad : {"bit32.extract(1, 30, 4)", "bit32.extract(1, -1)", "bit32.band('x')",
                          "bit32.bor(1/0)", "bit32.replace(1, 1, 0, 0)"}) {
    SCOPED_TRACE(bad);
    errors.clear();
    EXPECT_FALSE(state.Run(std::string("Report(") + bad + ")", "bitbad.lua"));
    EXPECT_EQ(errors.size(), 1u);
  }
}

// A record with one field of each kind the test reads from Lua. Get answers false for a name it
// does not know, which the script sees as nil, as kept.missing shows; the type name is what
// tostring gives and what a wrong-kind error prints.
class Box : public Record {
 public:
  static constexpr const char* kTypeName = "Box";
  const char* TypeName() const override { return kTypeName; }
  bool Get(Out& out, std::string_view field) const override {
    if (field == "size") out.Integer(size);
    else if (field == "name") out.String(name);
    else if (field == "tags") out.Strings(tags);
    else return false;
    return true;
  }
  int size = 0;
  std::string name;
  std::vector<std::string> tags;
};

// Exists to be the wrong kind of record for TakeBox; it has no fields of its own.
class Other : public Record {
 public:
  static constexpr const char* kTypeName = "Other";
  const char* TypeName() const override { return kTypeName; }
};

TEST_F(BindingTest, RecordsAreHostOwnedAndDieWithTheirScope) {
  // Make leaves ownership with the State, so the raw pointer is only borrowed to fill the fields
  // before the script gets its handle.
  state.Register("MakeBox", [](Call& c) {
    Box* b = c.state().Make<Box>();
    b->size = c.Int(1);
    b->name = c.String(2);
    b->tags = {"a", "b"};
    c.out().Record(b);
  });
  state.Register("MakeOther", [](Call& c) { c.out().Record(c.state().Make<Other>()); });
  // Borrowed from the State: it may be read until EndScope and not after, since the record goes
  // then.
  Box* taken = nullptr;
  state.Register("TakeBox", [&](Call& c) { taken = c.RecordArg<Box>(1); });
  // kept is a global on purpose: the handle has to outlive this run so that the later runs can
  // write to it and, after EndScope, use it when stale.
  ASSERT_TRUE(state.Run(R"(
    kept = MakeBox(3, "crate")
    assert(kept.size == 3 and kept.name == "crate" and kept.missing == nil)
    assert(#kept.tags == 2 and kept.tags[2] == "b")
    assert(tostring(kept) == "Box")
    TakeBox(kept)
  )", "rec.lua"));
  ASSERT_NE(taken, nullptr);
  EXPECT_EQ(taken->size, 3);
  EXPECT_EQ(state.recordCount(), 1u);

  EXPECT_FALSE(state.Run("kept.size = 4", "write.lua"));
  EXPECT_FALSE(state.Run("TakeBox(MakeOther())", "kind.lua"));
  EXPECT_FALSE(state.Run("TakeBox(5)", "num.lua"));
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_NE(errors[0].find("read-only"), std::string::npos);
  EXPECT_NE(errors[1].find("must be a Box, not a Other"), std::string::npos) << errors[1];

  // A new chapter: the old record is gone, and Lua's handle says so.
  state.EndScope();
  EXPECT_EQ(state.recordCount(), 0u);
  errors.clear();
  EXPECT_FALSE(state.Run("local x = kept.size", "stale.lua"));
  EXPECT_FALSE(state.Run("TakeBox(kept)", "stale2.lua"));
  ASSERT_EQ(errors.size(), 2u);
  EXPECT_NE(errors[0].find("earlier chapter"), std::string::npos) << errors[0];
  EXPECT_NE(errors[1].find("earlier chapter"), std::string::npos) << errors[1];
  EXPECT_TRUE(state.Run("assert(tostring(kept) == 'record (of an earlier chapter)')", "str.lua"));
}

TEST_F(BindingTest, LuaFunctionsBecomeHostCallablesReleasedWithTheirScope) {
  std::vector<Function> held;
  state.Register("Keep", [&](Call& c) { held.push_back(c.Func(1)); });
  ASSERT_TRUE(state.Run("calls = 0\nKeep(function() calls = calls + 1 end)\nKeep(nil)", "fn.lua"));
  ASSERT_EQ(held.size(), 2u);
  EXPECT_TRUE(held[0]);
  EXPECT_FALSE(held[1]);
  // Keep(nil) gave an empty Function, which takes no reference, so only the first of the two held
  // entries counts.
  EXPECT_EQ(state.liveReferences(), 1u);
  EXPECT_TRUE(held[0]());
  Function copy = held[0];
  EXPECT_TRUE(copy());
  ASSERT_TRUE(state.Run("assert(calls == 2)", "check.lua"));

  // The last copy going releases the reference.
  held.clear();
  EXPECT_EQ(state.liveReferences(), 1u);
  copy = Function();
  EXPECT_EQ(state.liveReferences(), 0u);

  // A new chapter releases what the host still holds.
  ASSERT_TRUE(state.Run("Keep(function() calls = calls + 10 end)", "fn2.lua"));
  EXPECT_EQ(state.liveReferences(), 1u);
  state.EndScope();
  EXPECT_EQ(state.liveReferences(), 0u);
  EXPECT_FALSE(held[0]);
  EXPECT_FALSE(held[0]());
  EXPECT_TRUE(Log::Contains("earlier chapter was called"));
  // Still 2 and not 12: the call on the released function returned false without running its body.
  ASSERT_TRUE(state.Run("assert(calls == 2)", "check2.lua"));
}

TEST_F(BindingTest, AnErrorInsideAHostCallableIsCaughtThere) {
  std::vector<Function> held;
  state.Register("Keep", [&](Call& c) { held.push_back(c.Func(1)); });
  // The run succeeds because the function is only stored here. Its bad index happens at the call
  // from the host below, with no script call around it to take the error, so the callable itself
  // must report it and return false.
  ASSERT_TRUE(state.Run("Keep(function() local t = nil; t.x = 1 end)", "cb.lua"));
  EXPECT_FALSE(held[0]());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("cb.lua:1:"), std::string::npos);
}

TEST_F(BindingTest, HostObjectsTakeBothCallForms) {
  std::vector<std::string> seen;
  // df:Name('a') passes the object as a hidden first argument and df.Name('b') does not. Both must
  // find the text at argument 1 and count one argument, so the object has to be dropped before the
  // host function looks.
  State::Object obj = state.MakeObject("Factory", {{"Name", [&](Call& c) {
                                                      seen.push_back(c.String(1));
                                                      c.out().Integer(c.count());
                                                    }}});
  state.SetGlobal("df", obj);
  ASSERT_TRUE(state.Run("assert(df:Name('a') == 1)\nassert(df.Name('b') == 1)", "obj.lua"));
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
  EXPECT_FALSE(state.Run("df.Name = nil", "obj2.lua"));
  EXPECT_EQ(errors.size(), 1u);
}

TEST_F(BindingTest, AHostCallThatCallsBackIntoLuaKeepsTheStackBalanced) {
  state.Register("Twice", [](Call& c) {
    Function body = c.Func(1);
    body();
    body();
  });
  // Two calls for each of 1000 rounds make 2000, and the nested form adds 2 * 2 = 4. The many
  // rounds matter: a stack slot left behind by each call would pile up over the loop.
  ASSERT_TRUE(state.Run(R"(
    n = 0
    for i = 1, 1000 do Twice(function() n = n + 1 end) end
    assert(n == 2000)
    Twice(function() Twice(function() n = n + 1 end) end)
    assert(n == 2004)
  )", "nest.lua"));
  EXPECT_TRUE(errors.empty());
}

TEST_F(BindingTest, AFailureInsideACallBackFailsTheCallerOnceWithItsOwnPlace) {
  // A host function that calls back: the callback's error goes on up
  // through the host function as if the script had called it directly, and
  // is reported once, by the outermost call, with where it began.
  int after = 0;
  state.Register("Now", [&](Call& c) {
    c.Func(1)();
    ++after;  // the host function still returns normally
  });
  ASSERT_TRUE(state.Run("function Outer()\n  Now(function()\n    Now(function()\n      local t = nil; t.x = 1\n"
                        "    end)\n    reached = true\n  end)\nend",
                        "deep.lua"));
  EXPECT_FALSE(state.CallGlobal("Outer"));
  ASSERT_EQ(errors.size(), 1u) << errors[0];
  EXPECT_NE(errors[0].find("Script error in Outer: deep.lua:4: attempt to index a nil value"), std::string::npos)
      << errors[0];
  // One traceback, from the innermost place, through every level.
  EXPECT_EQ(errors[0].find("stack traceback"), errors[0].rfind("stack traceback")) << errors[0];
  EXPECT_NE(errors[0].find("deep.lua:2: in function <deep.lua:1>"), std::string::npos) << errors[0];
  // Both levels of Now got past their callback: the failure does not cut the host function short,
  // but is raised in the script after it returns.
  EXPECT_EQ(after, 2);
  EXPECT_TRUE(state.Run("assert(reached == nil)", "check.lua"));
}

TEST_F(BindingTest, CallsBackIntoLuaNestOnlySoDeep) {
  state.Register("Now", [](Call& c) { c.Func(1)(); });
  // F hands itself to Now, so every level is one more call from the host into Lua and the
  // recursion has no end of its own; only the depth limit stops it.
  ASSERT_TRUE(state.Run("local function F() Now(F) end\nfunction Start() F() end", "self.lua"));
  EXPECT_FALSE(state.CallGlobal("Start"));
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_NE(errors[0].find("self.lua:1: calls from the game back into the script are nested more than 64 deep"),
            std::string::npos)
      << errors[0];
  // Nesting works again after the failure, so the depth count must have come back down while the
  // 64 levels were unwound.
  EXPECT_TRUE(state.Run("local n = 0 Now(function() Now(function() n = n + 1 end) end) assert(n == 1)", "ok.lua"));
}

TEST_F(BindingTest, TextsHandedToTheHostInOneCallAreBoundedByTheMemoryLimit) {
  State small(1, 8u << 20);
  std::vector<std::string> got;
  small.SetErrorSink([&got](const std::string& m) { got.push_back(m); });
  std::size_t kept = 0;
  small.Register("Keep", [&kept](Call& c) { kept += c.String(1).size(); });
  // One text of a megabyte, handed over again and again: each copy is the
  // host's memory, not Lua's.
  EXPECT_FALSE(small.Run("local s = ('x'):rep(1024 * 1024)\nfor i = 1, 100 do\n  Keep(s)\nend", "keep.lua"));
  ASSERT_EQ(got.size(), 1u);
  EXPECT_NE(got[0].find("keep.lua:3: Keep: argument 1 is a text too many: the texts this call handed to the game "
                        "pass 8 MB"),
            std::string::npos)
      << got[0];
  EXPECT_LE(kept, 8u << 20);
  // The next call starts afresh.
  EXPECT_TRUE(small.Run("Keep(('x'):rep(1024 * 1024))", "again.lua"));
}

TEST_F(BindingTest, EachChapterStartsFromTheSameBase) {
  int walks = 0;
  state.Register("Walk", [&](Call&) { ++walks; });
  // The common code adds a helper to string: it belongs to the base.
  ASSERT_TRUE(state.Run("function string.shout(s) return s:upper() .. '!' end", "common.lua"));
  // Sealing comes after both Register and common.lua, so that Walk and string.shout belong to the
  // base and RestoreBase brings them back. A global first set later, such as keep, is outside it
  // and is left alone.
  state.SealBase();
  // A chapter breaks everything it can reach...
  ASSERT_TRUE(state.Run(R"(
    Walk = nil
    bit32.band = nil
    string.upper = function() return 'hacked' end
    table.insert = nil
    math.floor = nil
    print = nil
    _G = nil
    keep = 'a global of its own'
    assert(('x'):upper() == 'X')  -- the strings' methods are not its string table
  )", "chapter0.lua"));
  state.RestoreBase();
  // ...and the next chapter sees none of it; other globals stay.
  EXPECT_TRUE(state.Run(R"(
    Walk()
    assert(bit32.band(6, 3) == 2 and string.upper('a') == 'A' and ('b'):upper() == 'B')
    assert(string.shout('hi') == 'HI!' and ('hi'):shout() == 'HI!')
    local t = {} table.insert(t, 1) assert(#t == 1 and math.floor(1.5) == 1)
    print('still here') assert(_G.Walk == Walk and keep == 'a global of its own')
    string.lower = nil
  )", "chapter1.lua"))
      << (errors.empty() ? "" : errors[0]);
  // Only chapter1.lua calls Walk, so one walk shows that the restored global is the registered
  // host function again, after chapter0.lua had set it to nil.
  EXPECT_EQ(walks, 1);
  // Each chapter gets copies of its own: the second chapter's change is gone too.
  state.RestoreBase();
  EXPECT_TRUE(state.Run("assert(string.lower('A') == 'a')", "chapter2.lua"));
}

}  // namespace
}  // namespace mc::script
