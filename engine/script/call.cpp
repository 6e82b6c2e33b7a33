// Reading the arguments of a host-function call. Nothing here raises a Lua
// error: a bad argument throws ScriptError, which the dispatcher turns into
// one once the call's C++ objects are gone.
#include <lua.hpp>

#include <cmath>
#include <cstdio>

#include "engine/core/log.h"
#include "engine/script/script.h"

namespace mc::script {
namespace {

// The metatable name that marks a userdata as a record; RecordAt accepts no userdata registered
// under another name.
constexpr const char* kRecordMeta = "mc.record";

// The layout RecordAt reads from a record's userdata. The pointer is usable only while scope
// equals the state's current scope, so both fields have to be set together.
struct RecordHandle {
  Record* record;
  std::uint32_t scope;
};

// Integers print in full, other numbers with 14 significant digits, so 3 and 3.0 both give "3" and
// 0.1 gives "0.1". The text is built in a local buffer because lua_tolstring would turn the number
// on the Lua stack into a string in place.
std::string NumberText(lua_State* L, int idx) {
  if (lua_isinteger(L, idx)) return std::to_string(static_cast<long long>(lua_tointeger(L, idx)));
  char buf[64];
  std::snprintf(buf, sizeof buf, "%.14g", static_cast<double>(lua_tonumber(L, idx)));
  return buf;
}

}  // namespace

Call::Call(lua_State* L, State& state, const char* name)
    : L_(L), state_(state), name_(name), out_(L, state) {}

// Arguments after a skipped self: with offset_ 1 and two values on the stack the count is 1. The
// floor of 0 covers a stack shorter than the offset.
int Call::count() const { return std::max(0, lua_gettop(L_) - offset_); }

bool Call::IsNil(int i) const { return lua_isnoneornil(L_, Abs(i)); }

bool Call::IsFunction(int i) const { return lua_type(L_, Abs(i)) == LUA_TFUNCTION; }

// Lets a function be called with a dot or a colon: when the first value is the userdata at
// identity, later reads start one place further on. The test for offset_ 0 keeps a second call
// from looking again, and a null identity skips nothing.
void Call::SkipSelfIf(const void* identity) {
  if (offset_ == 0 && identity && lua_type(L_, 1) == LUA_TUSERDATA && lua_touserdata(L_, 1) == identity)
    offset_ = 1;
}

void Call::Fail(int i, const std::string& what) const {
  throw ScriptError(std::string(name_) + ": argument " + std::to_string(i) + " " + what);
}

void Call::Fail(const std::string& what) const { throw ScriptError(std::string(name_) + ": " + what); }

// Has to run before the text is copied, so that a refused charge throws while nothing has been
// allocated for it yet. The limit is in bytes, and the shift by 20 turns 67108864 into 64 for the
// message.
void Call::HostCopy(int i, std::size_t bytes) const {
  if (!state_.ChargeHostBytes(bytes))
    throw ScriptLimitError(std::string(name_) + ": argument " + std::to_string(i) +
                           " is a text too many: the texts this call handed to the game pass " +
                           std::to_string(state_.memory().limit >> 20) + " MB");
}

std::string Call::Where() const {
  // Level 1 is the function that called the host function; level 0 would be the host function
  // itself. luaL_where pushes a string even when it knows no line, so there is one value to pop
  // either way.
  luaL_where(L_, 1);
  std::string w = lua_tostring(L_, -1);
  lua_pop(L_, 1);
  return w;
}

// Walks outward from the caller to the innermost frame running in chunk, which helps when the
// direct caller is a helper from another chunk. The name is compared with short_src, so it must be
// given in that printable form. C functions have no current line and are passed over.
std::string Call::WhereIn(const std::string& chunk) const {
  lua_Debug ar;
  for (int level = 1; lua_getstack(L_, level, &ar); ++level) {
    if (!lua_getinfo(L_, "Sl", &ar)) continue;
    if (ar.currentline > 0 && chunk == ar.short_src) return chunk + ":" + std::to_string(ar.currentline) + ":";
  }
  return Where();
}

// Nil or a missing argument reads as an empty text. Only real strings are charged through
// HostCopy; texts made from numbers are not.
std::string Call::String(int i) const {
  const int a = Abs(i);
  switch (lua_type(L_, a)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return {};
    case LUA_TSTRING: {
      std::size_t n = 0;
      const char* s = lua_tolstring(L_, a, &n);
      HostCopy(i, n);
      // Built with its length, so zero bytes inside the Lua string survive.
      return std::string(s, n);
    }
    case LUA_TNUMBER:
      return NumberText(L_, a);
    default:
      Fail(i, std::string("must be a string, not a ") + luaL_typename(L_, a));
  }
}

// Nil or a missing argument gives 0. Strings that Lua can convert, such as "2.5", are accepted
// too.
float Call::Number(int i) const {
  const int a = Abs(i);
  if (lua_isnoneornil(L_, a)) return 0;
  int ok = 0;
  const lua_Number v = lua_tonumberx(L_, a, &ok);
  if (!ok) Fail(i, std::string("must be a number, not a ") + luaL_typename(L_, a));
  return static_cast<float>(v);
}

long long Call::Integer(int i, long long lo, long long hi) const {
  const int a = Abs(i);
  // The default is 0 moved into the range, so nil with a range of 1..5 gives 1, without a warning.
  if (lua_isnoneornil(L_, a)) return std::clamp(0LL, lo, hi);
  long long v = 0;
  if (lua_isinteger(L_, a)) {
    v = static_cast<long long>(lua_tointeger(L_, a));
  } else {
    int ok = 0;
    const double d = static_cast<double>(lua_tonumberx(L_, a, &ok));
    if (!ok) Fail(i, std::string("must be a whole number, not a ") + luaL_typename(L_, a));
    // NaN must be caught before the cast, which is undefined for it, and before the comparisons,
    // which would all be false.
    if (std::isnan(d)) {
      Log::Warn(Where() + " " + name_ + ": argument " + std::to_string(i) + " is not a number; using 0");
      return std::clamp(0LL, lo, hi);
    }
    // Truncated toward zero; beyond the 64-bit range it is clamped below.
    const double t = std::trunc(d);
    // 9.2e18 lies just inside the 64-bit range, so the cast never sees a value it cannot hold:
    // 1e30 becomes INT64_MAX and is then clamped to hi.
    v = t >= 9.2e18 ? INT64_MAX : t <= -9.2e18 ? INT64_MIN : static_cast<long long>(t);
  }
  // A value out of range is a warning, not an error: with 0..10, 12.7 is truncated to 12 and
  // returned as 10, while -0.5 becomes 0 and passes silently.
  if (v < lo || v > hi) {
    const long long c = std::clamp(v, lo, hi);
    Log::Warn(Where() + " " + name_ + ": argument " + std::to_string(i) + " (" + std::to_string(v) +
              ") is out of range " + std::to_string(lo) + ".." + std::to_string(hi) + "; using " +
              std::to_string(c));
    return c;
  }
  return v;
}

// Stricter than Lua's own truth test: 0 or a string is refused instead of counting as true.
bool Call::Bool(int i) const {
  const int a = Abs(i);
  switch (lua_type(L_, a)) {
    case LUA_TNONE:
    case LUA_TNIL:
      return false;
    case LUA_TBOOLEAN:
      return lua_toboolean(L_, a) != 0;
    default:
      Fail(i, std::string("must be a boolean, not a ") + luaL_typename(L_, a));
  }
}

Function Call::Func(int i) const {
  const int a = Abs(i);
  Function f;
  if (lua_isnoneornil(L_, a)) return f;
  if (lua_type(L_, a) != LUA_TFUNCTION)
    Fail(i, std::string("must be a function, not a ") + luaL_typename(L_, a));
  // RefTop works on the top of the stack, so a copy is pushed there and the argument keeps its
  // place.
  lua_pushvalue(L_, a);
  f.slot_ = state_.RefTop();
  return f;
}

// Wraps modulo 2^32 instead of clamping as Integer does, and nil is an error here. Both -1 and
// -1.5 give 4294967295: the fraction is dropped, then 2^32 is added to the negative remainder.
std::uint32_t Call::Unsigned(int i) const {
  const int a = Abs(i);
  if (lua_isinteger(L_, a)) return static_cast<std::uint32_t>(static_cast<std::uint64_t>(lua_tointeger(L_, a)));
  int ok = 0;
  const double d = static_cast<double>(lua_tonumberx(L_, a, &ok));
  if (!ok) Fail(i, std::string("must be a number, not a ") + luaL_typename(L_, a));
  // fmod of an infinity is NaN, which has no defined cast to an integer.
  if (!std::isfinite(d)) Fail(i, "must be a finite number");
  double m = std::fmod(std::trunc(d), 4294967296.0);
  if (m < 0) m += 4294967296.0;
  return static_cast<std::uint32_t>(m);
}

// Nil counts as an empty array, so the callers' loops never index a value that is not a table. The
// raw length ignores a __len metamethod.
int Call::ArrayLength(int i) const {
  const int a = Abs(i);
  if (lua_isnoneornil(L_, a)) return 0;
  if (lua_type(L_, a) != LUA_TTABLE) Fail(i, std::string("must be a table, not a ") + luaL_typename(L_, a));
  return static_cast<int>(lua_rawlen(L_, a));
}

std::vector<std::string> Call::Strings(int i) const {
  std::vector<std::string> out;
  const int n = ArrayLength(i);
  const int a = Abs(i);
  out.reserve(static_cast<std::size_t>(n));
  for (int k = 1; k <= n; ++k) {
    const int t = lua_rawgeti(L_, a, k);
    if (t == LUA_TSTRING) {
      std::size_t len = 0;
      const char* s = lua_tolstring(L_, -1, &len);
      HostCopy(i, len);
      out.emplace_back(s, len);
    } else if (t == LUA_TNUMBER) {
      out.push_back(NumberText(L_, -1));
    } else if (t == LUA_TNIL) {
      // A hole becomes an empty text, so later elements keep their positions.
      out.emplace_back();
    } else {
      Fail(i, "element " + std::to_string(k) + " must be a string, not a " + luaL_typename(L_, -1));
    }
    lua_pop(L_, 1);
  }
  return out;
}

std::vector<std::vector<std::string>> Call::StringArrays(int i) const {
  std::vector<std::vector<std::string>> out;
  const int n = ArrayLength(i);
  const int a = Abs(i);
  for (int k = 1; k <= n; ++k) {
    // The row is added before its type is known, so a nil row stays as an empty one and the rows
    // after it keep their index. A nil inside a row is skipped instead, and the texts after it
    // move up.
    out.emplace_back();
    const int t = lua_rawgeti(L_, a, k);
    if (t == LUA_TTABLE) {
      const int m = static_cast<int>(lua_rawlen(L_, -1));
      for (int j = 1; j <= m; ++j) {
        const int u = lua_rawgeti(L_, -1, j);
        if (u == LUA_TSTRING || u == LUA_TNUMBER) {
          if (u == LUA_TSTRING) HostCopy(i, lua_rawlen(L_, -1));
          out.back().push_back(u == LUA_TSTRING ? std::string(lua_tostring(L_, -1)) : NumberText(L_, -1));
        } else if (u != LUA_TNIL) {
          Fail(i, "element " + std::to_string(k) + "." + std::to_string(j) + " must be a string");
        }
        lua_pop(L_, 1);
      }
    } else if (t != LUA_TNIL) {
      Fail(i, "element " + std::to_string(k) + " must be a table of strings");
    }
    lua_pop(L_, 1);
  }
  return out;
}

std::vector<std::uint16_t> Call::UShorts(int i) const {
  std::vector<std::uint16_t> out;
  const int n = ArrayLength(i);
  const int a = Abs(i);
  for (int k = 1; k <= n; ++k) {
    const int t = lua_rawgeti(L_, a, k);
    long long v = 0;
    // Only real numbers pass; a numeric string such as "5" is refused here, though Integer takes
    // it.
    if (t == LUA_TNUMBER) {
      v = lua_isinteger(L_, -1) ? static_cast<long long>(lua_tointeger(L_, -1))
                                : static_cast<long long>(std::trunc(static_cast<double>(lua_tonumber(L_, -1))));
    } else if (t != LUA_TNIL) {
      Fail(i, "element " + std::to_string(k) + " must be a number");
    }
    lua_pop(L_, 1);
    // 70000 is stored as 65535 and -1 as 0, each with a warning. Nil elements have left v at 0 and
    // pass quietly.
    if (v < 0 || v > 65535) {
      const long long c = std::clamp(v, 0LL, 65535LL);
      Log::Warn(Where() + " " + name_ + ": argument " + std::to_string(i) + " element " + std::to_string(k) +
                " (" + std::to_string(v) + ") is out of range 0..65535; using " + std::to_string(c));
      v = c;
    }
    out.push_back(static_cast<std::uint16_t>(v));
  }
  return out;
}

namespace {
// The record at stack index idx, or none for nil; `fail` reports the rest.
template <typename FailFn>
Record* RecordAt(lua_State* L, int idx, std::uint32_t scope, FailFn fail) {
  if (lua_isnoneornil(L, idx)) return nullptr;
  auto* h = static_cast<RecordHandle*>(luaL_testudata(L, idx, kRecordMeta));
  if (!h) {
    fail(std::string("must be a record, not a ") + luaL_typename(L, idx));
    return nullptr;
  }
  // Checked before the pointer is handed out, since a script can keep a handle in a variable
  // beyond the scope it was made in.
  if (h->scope != scope) {
    fail("is a record of an earlier chapter");
    return nullptr;
  }
  return h->record;
}
}  // namespace

// A negative k reads argument i itself, otherwise element k of it. In the second case the argument
// must already be known to be a table, for instance from an ArrayLength above 0, because
// lua_rawgeti does not check.
Record* Call::AnyRecord(int i, int k) const {
  const int a = Abs(i);
  if (k < 0) return RecordAt(L_, a, state_.scope(), [&](const std::string& w) { Fail(i, w); });
  lua_rawgeti(L_, a, k);
  Record* r = RecordAt(L_, -1, state_.scope(),
                       [&](const std::string& w) { Fail(i, "element " + std::to_string(k) + " " + w); });
  lua_pop(L_, 1);
  return r;
}

// The length of row k, with a nil row counting as 0. Like AnyRecord with an element, it needs
// argument i to be a table.
int Call::InnerLength(int i, int k) const {
  const int a = Abs(i);
  const int t = lua_rawgeti(L_, a, k);
  int n = 0;
  if (t == LUA_TTABLE) {
    n = static_cast<int>(lua_rawlen(L_, -1));
  } else if (t != LUA_TNIL) {
    Fail(i, "element " + std::to_string(k) + " must be a table");
  }
  lua_pop(L_, 1);
  return n;
}

// Row k must be a table, which an InnerLength above 0 has shown; j then runs from 1 to that
// length. A nil cell gives a null record.
Record* Call::InnerRecord(int i, int k, int j) const {
  const int a = Abs(i);
  lua_rawgeti(L_, a, k);
  lua_rawgeti(L_, -1, j);
  Record* r = RecordAt(L_, -1, state_.scope(), [&](const std::string& w) {
    Fail(i, "element " + std::to_string(k) + "." + std::to_string(j) + " " + w);
  });
  // Drops both the cell and the row, leaving the stack as it was.
  lua_pop(L_, 2);
  return r;
}

}  // namespace mc::script
