// The library functions the sandbox replaces with bounded ones: those whose
// work inside C is not bounded by the size of what they make (the pattern
// functions, string.rep of an empty text, the table functions that loop over
// a range). Each charges its work to the script's instruction budget, so a
// call that would take minutes fails at once with the chunk and line.
// Internal to engine/script.
#pragma once

struct lua_State;

namespace mc::script {

// Puts the bounded find, match, gmatch, gsub and rep into the table on top
// of the stack (the sandbox's copy of string).
void SetBoundedStringFunctions(lua_State* L);
// Puts the bounded insert, remove, move and sort into the table on top of
// the stack (the sandbox's copy of table); sort keeps the original as its
// upvalue.
void SetBoundedTableFunctions(lua_State* L);

}  // namespace mc::script
