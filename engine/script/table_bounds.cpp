// table.insert, remove, move and sort with their work charged to the
// script's budget before they start: each loops over a range inside C, and
// a range is not bounded by memory (table.move({}, 1, 1e15, 2) moves nils
// for ever; an insert at the front of a long list shifts all of it). The
// first three are the library's own, as the reference manual defines them
// for tables without metatables (the sandbox has none); sort keeps Lua's.
//
// As a Lua C library: errors are raised with luaL_error, nothing here has a
// destructor.
#include <lua.hpp>

#include <cmath>
#include <cstdint>

#include "engine/script/library.h"
#include "engine/script/script.h"

namespace mc::script {
namespace {

// Charges `work` steps, or stops the script when they are more than what
// is left of its budget.
void Charge(lua_State* L, const char* what, lua_Unsigned work) {
  State* state = State::From(L);
  if (!state) return;
  const std::uint64_t left = state->StepsLeft();
  state->ChargeSteps(work > left ? left + 1 : work);
  if (work > left)
    luaL_error(L, "%s: %I elements are more than the script's budget of steps allows", what,
               static_cast<lua_Integer>(work > static_cast<lua_Unsigned>(LUA_MAXINTEGER) ? LUA_MAXINTEGER
                                                                                          : work));
}

lua_Integer Length(lua_State* L, int i) {
  luaL_checktype(L, i, LUA_TTABLE);
  return static_cast<lua_Integer>(lua_rawlen(L, i));
}

int Insert(lua_State* L) {
  lua_Integer e = Length(L, 1);
  e = static_cast<lua_Integer>(static_cast<lua_Unsigned>(e) + 1u);  // the first empty slot
  lua_Integer pos = e;
  switch (lua_gettop(L)) {
    case 2:
      break;
    case 3: {
      pos = luaL_checkinteger(L, 2);
      // pos - 1 as unsigned also turns a position below 1 away
      luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u < static_cast<lua_Unsigned>(e), 2,
                    "position out of bounds");
      Charge(L, "table.insert", static_cast<lua_Unsigned>(e - pos));
      for (lua_Integer i = e; i > pos; i--) {
        lua_geti(L, 1, i - 1);
        lua_seti(L, 1, i);
      }
      break;
    }
    default:
      return luaL_error(L, "wrong number of arguments to 'insert'");
  }
  lua_seti(L, 1, pos);
  return 0;
}

int Remove(lua_State* L) {
  const lua_Integer size = Length(L, 1);
  lua_Integer pos = luaL_optinteger(L, 2, size);
  if (pos != size)
    luaL_argcheck(L, static_cast<lua_Unsigned>(pos) - 1u <= static_cast<lua_Unsigned>(size), 2,
                  "position out of bounds");
  if (pos < size) Charge(L, "table.remove", static_cast<lua_Unsigned>(size - pos));
  lua_geti(L, 1, pos);
  for (; pos < size; pos++) {
    lua_geti(L, 1, pos + 1);
    lua_seti(L, 1, pos);
  }
  lua_pushnil(L);
  lua_seti(L, 1, pos);
  return 1;
}

int Move(lua_State* L) {
  const lua_Integer f = luaL_checkinteger(L, 2);
  const lua_Integer e = luaL_checkinteger(L, 3);
  const lua_Integer t = luaL_checkinteger(L, 4);
  const int tt = !lua_isnoneornil(L, 5) ? 5 : 1;  // the destination table
  luaL_checktype(L, 1, LUA_TTABLE);
  luaL_checktype(L, tt, LUA_TTABLE);
  if (e >= f) {
    luaL_argcheck(L, f > 0 || e < LUA_MAXINTEGER + f, 3, "too many elements to move");
    const lua_Integer n = e - f + 1;
    luaL_argcheck(L, t <= LUA_MAXINTEGER - n + 1, 4, "destination wrap around");
    Charge(L, "table.move", static_cast<lua_Unsigned>(n));
    // Forwards unless the ranges overlap with the destination after the start.
    if (t > e || t <= f || (tt != 1 && !lua_compare(L, 1, tt, LUA_OPEQ))) {
      for (lua_Integer i = 0; i < n; i++) {
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    } else {
      for (lua_Integer i = n - 1; i >= 0; i--) {
        lua_geti(L, 1, f + i);
        lua_seti(L, tt, t + i);
      }
    }
  }
  lua_pushvalue(L, tt);
  return 1;
}

// Lua's sort after its arguments are checked here (so that a misuse names
// the script's line) and n log n steps are charged.
int Sort(lua_State* L) {
  const lua_Integer n = Length(L, 1);
  if (!lua_isnoneornil(L, 2)) luaL_checktype(L, 2, LUA_TFUNCTION);
  luaL_argcheck(L, n < INT32_MAX, 1, "array too big");
  if (n > 1) Charge(L, "table.sort", static_cast<lua_Unsigned>(n * (1 + static_cast<lua_Integer>(std::log2(n)))));
  lua_settop(L, 2);
  lua_pushvalue(L, lua_upvalueindex(1));
  lua_insert(L, 1);
  lua_call(L, 2, 0);
  return 0;
}

}  // namespace

void SetBoundedTableFunctions(lua_State* L) {
  lua_pushcfunction(L, Insert);
  lua_setfield(L, -2, "insert");
  lua_pushcfunction(L, Remove);
  lua_setfield(L, -2, "remove");
  lua_pushcfunction(L, Move);
  lua_setfield(L, -2, "move");
  lua_getfield(L, -1, "sort");
  lua_pushcclosure(L, Sort, 1);
  lua_setfield(L, -2, "sort");
}

}  // namespace mc::script
