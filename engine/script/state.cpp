// The Lua state: sandbox, chunks, protected calls, host functions, records
// and function references.
#include <lua.hpp>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "engine/core/log.h"
#include "engine/script/library.h"
#include "engine/script/script.h"

namespace mc::script {

// Runs one Lua interpreter with a memory cap, an instruction limit and a cut-down set of globals.
// The constructor builds the sandbox; after that, compiled chunks, named globals and stored
// references all run through ProtectedCall, which reports errors instead of letting them out.
// Calls from Lua into C++ arrive in Dispatch through a HostEntry kept in hosts_, and values go
// back by way of Out. Record handles and function slots belong to a scope, and EndScope cuts them
// off together. The registry key mc.state leads static callbacks back to their State.
struct HostEntry {
  HostFunction fn;
  std::string name;
  State* state = nullptr;
  const void* self = nullptr;  // a method's object: skipped when passed first
};

struct Function::Slot {
  State* state = nullptr;  // none once released
  int ref = LUA_NOREF;
  std::size_t index = 0;  // in the state's list of live references
  ~Slot() {
    if (state) {
      luaL_unref(state->raw(), LUA_REGISTRYINDEX, ref);
      state->Forget(this);
    }
  }
};

// Counts what Lua allocates and refuses to go past the limit.
struct State::Alloc {
  std::size_t used = 0;
  std::size_t limit = 0;
  State* state = nullptr;
  std::size_t unchargedBytes = 0;  // allocated, below one step
  // "chunk:line:" of the script that ran out of memory ("" when unknown).
  char where[512] = {};
};

namespace {

constexpr const char* kRecordMeta = "mc.record";
// The instruction count is looked at every this many instructions.
constexpr int kHookEvery = 10000;
// Bytes allocated that count as one step of a call's budget.
constexpr std::size_t kBytesPerStep = 16;
// What a call of a host function counts: it costs about as much as that many
// instructions (its arguments converted, a task queued).
constexpr std::uint64_t kStepsPerHostCall = 32;
constexpr const char* kBaseKey = "mc.base";

struct RecordHandle {
  Record* record;
  std::uint32_t scope;
};

// The message handler of every protected call: the error with a traceback.
// An error raised again from a nested call already carries the traceback of
// where it began, which is the longer one.
int Traceback(lua_State* L) {
  const char* msg = lua_tostring(L, 1);
  if (!msg) msg = lua_pushfstring(L, "(error object is a %s value)", luaL_typename(L, 1));
  if (std::strstr(msg, "\nstack traceback:")) return 1;
  luaL_traceback(L, L, msg, 1);
  return 1;
}

// Copies a message into a fixed buffer, so nothing owning memory is alive
// when the Lua error is raised.
void CopyMessage(char (&buf)[1024], const char* what) { std::snprintf(buf, sizeof buf, "%s", what); }

int Dispatch(lua_State* L) {
  auto* e = static_cast<HostEntry*>(lua_touserdata(L, lua_upvalueindex(1)));
  e->state->ChargeSteps(kStepsPerHostCall);
  char msg[1024];
  bool failed = false;
  int results = 0;
  try {
    Call call(L, *e->state, e->name.c_str());
    if (e->self) call.SkipSelfIf(e->self);
    e->fn(call);
    results = call.results();
  } catch (const std::exception& ex) {
    failed = true;
    CopyMessage(msg, ex.what());
  } catch (...) {
    failed = true;
    CopyMessage(msg, "host function failed");
  }
  // A script function this host function called failed: that error goes on
  // up, as it would from a function the script called itself.
  if (e->state->HasNestedError()) return e->state->RaiseNestedError(L);
  if (failed) {
    luaL_where(L, 1);
    lua_pushstring(L, msg);
    lua_concat(L, 2);
    return lua_error(L);
  }
  return results;
}

State* StateOf(lua_State* L) { return State::From(L); }

// Serves `record.key`. A key that is not a string reads as nil; otherwise Record::Get pushes
// values through Out and their count becomes the number of results.
int RecordIndex(lua_State* L) {
  auto* h = static_cast<RecordHandle*>(luaL_testudata(L, 1, kRecordMeta));
  State* state = StateOf(L);
  char msg[1024];
  bool failed = false;
  int results = 0;
  if (!h || !state) return 0;
  // Checked before h->record is followed: EndScope clears records_ and raises the scope, so an old
  // handle's pointer may no longer lead anywhere.
  if (h->scope != state->scope()) {
    lua_pushstring(L, "a record of an earlier chapter cannot be used");
    return lua_error(L);
  }
  const char* key = lua_type(L, 2) == LUA_TSTRING ? lua_tostring(L, 2) : nullptr;
  if (!key) return 0;
  try {
    Out out(L, *state);
    if (!h->record->Get(out, key)) {
      // Get may have pushed something before it gave up; cutting back to the two arguments leaves
      // nil as the sole result.
      lua_settop(L, 2);
      lua_pushnil(L);
      results = 1;
    } else {
      results = out.pushed();
    }
  } catch (const std::exception& ex) {
    failed = true;
    CopyMessage(msg, ex.what());
  }
  if (failed) {
    lua_pushstring(L, msg);
    return lua_error(L);
  }
  return results;
}

int RecordNewIndex(lua_State* L) {
  lua_pushstring(L, "records are made by the data factory and read-only in scripts");
  return lua_error(L);
}

int RecordToString(lua_State* L) {
  auto* h = static_cast<RecordHandle*>(luaL_testudata(L, 1, kRecordMeta));
  State* state = StateOf(L);
  if (!h || !state || h->scope != state->scope()) {
    lua_pushliteral(L, "record (of an earlier chapter)");
  } else {
    lua_pushstring(L, h->record->TypeName());
  }
  return 1;
}

int ObjectNewIndex(lua_State* L) {
  lua_pushstring(L, "host objects cannot be changed by scripts");
  return lua_error(L);
}

// print: the arguments as text, joined by tabs, into the log.
int LogPrint(lua_State* L) {
  const int n = lua_gettop(L);
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  for (int i = 1; i <= n; ++i) {
    if (i > 1) luaL_addchar(&b, '\t');
    luaL_tolstring(L, i, nullptr);
    luaL_addvalue(&b);
  }
  luaL_pushresult(&b);
  std::size_t len = 0;
  const char* s = lua_tolstring(L, -1, &len);
  Log::Info(std::string("Lua: ") + std::string(s, len));
  return 0;
}

// Lua may deliver one warning in pieces: each is appended to `pending`, and the piece with tocont
// at 0 sends the whole to the log.
void LogWarning(void* ud, const char* msg, int tocont) {
  auto* pending = static_cast<std::string*>(ud);
  if (pending->empty() && !tocont && msg[0] == '@') return;  // control messages
  pending->append(msg);
  if (!tocont) {
    Log::Warn("Lua warning: " + *pending);
    pending->clear();
  }
}

// Names missing here are removed from the globals, load, dofile and the metatable functions among
// them. With pcall and xpcall gone too, a script cannot use them to catch the error CountHook
// raises and carry on.
const char* const kBasic[] = {"assert", "ipairs", "next",  "pairs", "print", "select",
                              "tonumber", "tostring", "type", "warn", "_G", "_VERSION"};
const char* const kString[] = {"byte", "char",    "find", "format", "gmatch", "gsub",
                               "len",  "lower",   "match", "rep",   "reverse", "sub",
                               "upper", "pack",   "packsize", "unpack"};
const char* const kTable[] = {"concat", "insert", "move", "pack", "remove", "sort", "unpack"};
const char* const kMath[] = {"abs",  "ceil", "floor", "fmod", "huge", "log", "max", "maxinteger",
                             "min",  "mininteger", "modf", "pi", "random", "randomseed", "sqrt",
                             "sin",  "cos", "tan", "asin", "acos", "atan", "exp", "tointeger",
                             "type", "ult"};

// The library tables a chapter gets fresh copies of.
const char* const kLibraries[] = {"string", "table", "math", "bit32"};

// Pushes a new table holding only the listed fields of the table on top.
template <std::size_t N>
void CopyAllowed(lua_State* L, const char* const (&names)[N]) {
  // Leaves the copy above the original, so callers store the copy first and then pop the original.
  lua_createtable(L, 0, static_cast<int>(N));
  for (const char* n : names) {
    lua_getfield(L, -2, n);
    lua_setfield(L, -2, n);
  }
}

// Pushes a shallow copy of the table at `idx`.
void CopyTable(lua_State* L, int idx) {
  idx = lua_absindex(L, idx);
  lua_createtable(L, 0, 32);
  lua_pushnil(L);
  while (lua_next(L, idx)) {
    lua_pushvalue(L, -2);
    lua_insert(L, -2);
    lua_rawset(L, -4);
  }
}

// Points the strings' metatable at a copy of the table on top (which stays
// there), a copy no script can reach: a chapter that changes its string
// table changes only that table, never what ("x"):upper() calls.
void SetStringMethods(lua_State* L) {
  CopyTable(L, -1);
  lua_pushliteral(L, "");
  lua_getmetatable(L, -1);
  lua_pushvalue(L, -3);
  lua_setfield(L, -2, "__index");
  lua_pop(L, 3);
}

}  // namespace

// ------------------------------------------------------------------ Record

bool Record::Get(Out&, std::string_view) const { return false; }

// ------------------------------------------------------------------ Function

Function::operator bool() const { return slot_ && slot_->state; }

bool Function::operator()() const {
  if (!slot_ || !slot_->state) {
    Log::Warn("A script function of an earlier chapter was called; nothing happens");
    return false;
  }
  return slot_->state->CallRef(slot_->ref, "script action");
}

// ------------------------------------------------------------------ Allocation

void* State::Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize) {
  auto* a = static_cast<Alloc*>(ud);
  const std::size_t old = ptr ? osize : 0;
  if (nsize == 0) {
    a->used -= old;
    std::free(ptr);
    return nullptr;
  }
  if (nsize > old) {
    if (a->used - old + nsize > a->limit) {
      if (a->state) a->state->NoteRefusal(ptr == nullptr);
      return nullptr;
    }
    if (a->state) a->state->NoteGrowth(nsize - old);
  }
  void* p = std::realloc(ptr, nsize);
  if (!p) return nullptr;
  a->used = a->used - old + nsize;
  return p;
}

void State::NoteGrowth(std::size_t bytes) {
  if (!L_ || callDepth_ == 0) return;
  alloc_->unchargedBytes += bytes;
  if (alloc_->unchargedBytes >= kBytesPerStep) {
    ChargeSteps(alloc_->unchargedBytes / kBytesPerStep);
    alloc_->unchargedBytes %= kBytesPerStep;
  }
  // Past half the limit the hook notes the place of every instruction, so
  // that running out of memory inside a growing table or text names it.
  if (!watchingMemory_ && alloc_->used + bytes > alloc_->limit / 2) {
    watchingMemory_ = true;
    SetHookPeriod(1);
  }
}

void State::NoteRefusal(bool newObject) {
  Alloc& a = *alloc_;
  if (!L_ || callDepth_ == 0) {
    a.where[0] = '\0';
    return;
  }
  // While a new object is made the chain of calls is whole and can be read
  // (a vector that grows may be the stack itself, moving: then the place
  // the hook noted stands, if it watches).
  if (!newObject) {
    if (!watchingMemory_) a.where[0] = '\0';
    return;
  }
  lua_Debug ar;
  for (int level = 0; lua_getstack(L_, level, &ar); ++level) {
    if (lua_getinfo(L_, "Sl", &ar) && ar.currentline > 0) {
      std::snprintf(a.where, sizeof a.where, "%s:%d:", ar.short_src, ar.currentline);
      return;
    }
  }
  a.where[0] = '\0';
}

std::string State::MemoryMessage() const {
  std::string m = alloc_->where;
  if (!m.empty()) m += ' ';
  m += "not enough memory (scripts may use at most " + std::to_string(alloc_->limit >> 20) + " MB)";
  return m;
}

State* State::From(lua_State* L) {
  if (!L) return nullptr;
  lua_getfield(L, LUA_REGISTRYINDEX, "mc.state");
  auto* s = static_cast<State*>(lua_touserdata(L, -1));
  lua_pop(L, 1);
  return s;
}

void State::NewBudget() {
  if (!L_ || callDepth_ > 0) return;
  instructionsRun_ = 0;
  hostBytes_ = 0;
  alloc_->unchargedBytes = 0;
  const int period = watchingMemory_ ? 1 : kHookEvery;
  if (hookPeriod_ != period) SetHookPeriod(period);
}

bool State::ChargeHostBytes(std::size_t bytes) {
  if (callDepth_ == 0) return true;
  if (bytes > alloc_->limit - std::min(hostBytes_, alloc_->limit)) return false;
  hostBytes_ += bytes;
  return true;
}

std::uint64_t State::StepsLeft() const {
  return instructionsRun_ >= instructionLimit_ ? 0 : instructionLimit_ - instructionsRun_;
}

void State::ChargeSteps(std::uint64_t steps) {
  instructionsRun_ += steps;
  // Past the budget every instruction asks, so that each script still open
  // under the outermost call stops at its next one.
  if (instructionsRun_ > instructionLimit_ && hookPeriod_ != 1) SetHookPeriod(1);
}

void State::SetHookPeriod(int period) {
  hookPeriod_ = period;
  lua_sethook(L_, CountHook, LUA_MASKCOUNT, period);
}

// ------------------------------------------------------------------ State

State::State(std::uint64_t seed, std::size_t memoryLimit) : alloc_(std::make_unique<Alloc>()) {
  alloc_->limit = memoryLimit;
  L_ = lua_newstate(Allocate, alloc_.get());
  if (!L_) {
    Log::Error("Lua: the interpreter could not be created");
    return;
  }
  alloc_->state = this;
  lua_pushlightuserdata(L_, this);
  lua_setfield(L_, LUA_REGISTRYINDEX, "mc.state");
  OpenSandbox(seed);
  SetHookPeriod(kHookEvery);
}

void State::CountHook(lua_State* L, lua_Debug* ar) {
  State* self = From(L);
  if (!self) return;
  if (self->instructionsRun_ <= self->instructionLimit_) self->instructionsRun_ += self->hookPeriod_;
  if (self->watchingMemory_) {
    Alloc& a = *self->alloc_;
    if (a.used < a.limit / 4) {
      self->watchingMemory_ = false;
      if (self->instructionsRun_ <= self->instructionLimit_) self->SetHookPeriod(kHookEvery);
    } else if (lua_getinfo(L, "Sl", ar) && ar->currentline > 0) {
      std::snprintf(a.where, sizeof a.where, "%s:%d:", ar->short_src, ar->currentline);
    }
  }
  if (self->instructionsRun_ <= self->instructionLimit_) return;
  if (self->hookPeriod_ != 1) self->SetHookPeriod(1);
  // Raised in the script that runs now; the host call it runs under returns
  // with it. No C++ object lives in this frame.
  luaL_where(L, 0);  // the chunk and line the script is at
  lua_pushfstring(L, "stopped after %I instructions without returning (a loop that never ends?)",
                  static_cast<lua_Integer>(self->instructionLimit_));
  lua_concat(L, 2);
  lua_error(L);
}

State::~State() {
  // A Function may outlive the State. Clearing its slot's pointer turns it into one that does
  // nothing, and keeps the slot's destructor from using a closed interpreter.
  for (Function::Slot* s : slots_) s->state = nullptr;
  slots_.clear();
  records_.clear();
  // lua_close frees through LimitedAlloc, so alloc_ must still exist; as a member it is destroyed
  // only after this body.
  if (L_) lua_close(L_);
}

namespace {
std::string& WarningBuffer() {
  thread_local std::string pending;
  return pending;
}
}  // namespace

void State::OpenSandbox(std::uint64_t seed) {
  lua_State* L = L_;
  // Basic functions: open the group, then keep only the allowed names.
  luaL_requiref(L, LUA_GNAME, luaopen_base, 1);
  lua_pop(L, 1);
  lua_pushglobaltable(L);
  std::vector<std::string> drop;
  lua_pushnil(L);
  while (lua_next(L, -2)) {
    lua_pop(L, 1);
    if (lua_type(L, -1) == LUA_TSTRING) {
      const char* k = lua_tostring(L, -1);
      bool allowed = std::any_of(std::begin(kBasic), std::end(kBasic),
                                 [k](const char* a) { return std::strcmp(a, k) == 0; });
      if (!allowed) drop.emplace_back(k);
    }
  }
  for (const auto& k : drop) {
    lua_pushnil(L);
    lua_setfield(L, -2, k.c_str());
  }
  lua_pushcfunction(L, LogPrint);
  lua_setfield(L, -2, "print");
  lua_pop(L, 1);
  lua_setwarnf(L, LogWarning, &WarningBuffer());

  // string without dump, its pattern functions bounded; the strings' own
  // metatable points at a copy of it, so ("").dump cannot reach the
  // original either.
  luaL_requiref(L, LUA_STRLIBNAME, luaopen_string, 0);
  CopyAllowed(L, kString);
  SetBoundedStringFunctions(L);
  SetStringMethods(L);
  lua_setglobal(L, LUA_STRLIBNAME);
  lua_pop(L, 1);

  luaL_requiref(L, LUA_TABLIBNAME, luaopen_table, 0);
  CopyAllowed(L, kTable);
  SetBoundedTableFunctions(L);
  lua_setglobal(L, LUA_TABLIBNAME);
  lua_pop(L, 1);

  luaL_requiref(L, LUA_MATHLIBNAME, luaopen_math, 0);
  CopyAllowed(L, kMath);
  // Seeded from the game's seed: the same run draws the same numbers, and
  // the generator never reads the clock.
  lua_getfield(L, -1, "randomseed");
  lua_pushinteger(L, static_cast<lua_Integer>(seed & 0x7fffffffffffffffULL));
  lua_call(L, 1, 0);
  lua_setglobal(L, LUA_MATHLIBNAME);
  lua_pop(L, 1);

  // What luaL_requiref left in the registry is out of the scripts' reach,
  // but the loaded-modules table is not needed: drop it.
  lua_pushnil(L);
  lua_setfield(L, LUA_REGISTRYINDEX, LUA_LOADED_TABLE);

  luaL_newmetatable(L, kRecordMeta);
  lua_pushcfunction(L, RecordIndex);
  lua_setfield(L, -2, "__index");
  lua_pushcfunction(L, RecordNewIndex);
  lua_setfield(L, -2, "__newindex");
  lua_pushcfunction(L, RecordToString);
  lua_setfield(L, -2, "__tostring");
  lua_pop(L, 1);

  OpenBit32(*this);
}

void State::ReportError(const std::string& message) {
  ++errorCount_;
  if (errorSink_) {
    errorSink_(message);
  } else {
    Log::Error(message);
  }
}

bool State::ProtectedCall(int nargs, int nresults, const std::string& what) {
  const int base = lua_gettop(L_) - nargs;  // the function
  const bool nested = callDepth_ > 0;
  if (!nested) {
    // A clean slate for each call from the host, and a fresh budget unless
    // the host keeps one for many calls.
    if (budgetPerCall_) NewBudget();
    alloc_->where[0] = '\0';
    nestedFailed_ = false;
    nestedError_.clear();
  } else if (callDepth_ >= kMaxCallDepth) {
    lua_settop(L_, base - 1);
    luaL_where(L_, 1);  // the script that called the host function calling back
    std::string msg = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    msg += "calls from the game back into the script are nested more than " + std::to_string(kMaxCallDepth) +
           " deep (a function that issues itself through a command?)";
    luaL_traceback(L_, L_, msg.c_str(), 1);
    msg = lua_tostring(L_, -1);
    lua_pop(L_, 1);
    return Fail(what, std::move(msg), true);
  }
  lua_pushcfunction(L_, Traceback);
  lua_insert(L_, base);
  struct Depth {
    int& d;
    explicit Depth(int& depth) : d(depth) { ++d; }
    ~Depth() { --d; }
  } depth(callDepth_);
  const int rc = lua_pcall(L_, nargs, nresults, base);
  lua_remove(L_, base);
  if (rc == LUA_OK) return true;
  std::string msg;
  if (rc == LUA_ERRMEM) {
    msg = MemoryMessage();
  } else {
    const char* m = lua_tostring(L_, -1);
    msg = m ? m : "(no message)";
  }
  lua_pop(L_, 1);
  return Fail(what, std::move(msg), nested);
}

bool State::Fail(const std::string& what, std::string message, bool nested) {
  if (nested) {
    // Raised again by the host function that made this call, once it returns.
    if (!nestedFailed_) {
      nestedFailed_ = true;
      nestedError_ = std::move(message);
    }
    return false;
  }
  nestedFailed_ = false;
  nestedError_.clear();
  ReportError("Script error in " + what + ": " + message);
  return false;
}

int State::RaiseNestedError(lua_State* L) {
  lua_pushlstring(L, nestedError_.data(), nestedError_.size());
  nestedError_.clear();
  nestedFailed_ = false;
  return lua_error(L);
}

bool State::Compile(std::string_view text, const std::string& chunkName, std::string* error) {
  if (!L_) return false;
  const std::string name = "@" + chunkName;
  // Mode "t" accepts source text only and refuses precompiled chunks. On success the chunk stays
  // on the stack for the caller to run.
  if (luaL_loadbufferx(L_, text.data(), text.size(), name.c_str(), "t") != LUA_OK) {
    const char* m = lua_tostring(L_, -1);
    if (error) *error = m ? m : "(no message)";
    lua_pop(L_, 1);
    return false;
  }
  return true;
}

bool State::Run(std::string_view text, const std::string& chunkName) {
  std::string error;
  if (!Compile(text, chunkName, &error)) {
    // A memory error while compiling names no line: the chunk at least.
    if (error.rfind("not enough memory", 0) == 0) error = chunkName + ": " + error;
    if (L_) ReportError("Script error loading " + chunkName + ": " + error);
    return false;
  }
  return ProtectedCall(0, 0, chunkName);
}

void State::PushHost(const std::string& name, HostFunction fn, const void* self) {
  auto e = std::make_unique<HostEntry>();
  e->fn = std::move(fn);
  e->name = name;
  e->state = this;
  e->self = self;
  // The closure carries the entry's bare address. hosts_ owns the entry, and when that vector
  // grows only the unique_ptr moves, so the address stays good.
  lua_pushlightuserdata(L_, e.get());
  lua_pushcclosure(L_, Dispatch, 1);
  hosts_.push_back(std::move(e));
}

void State::Register(const std::string& name, HostFunction fn) {
  if (!L_) return;
  PushHost(name, std::move(fn));
  lua_setglobal(L_, name.c_str());
  NoteHostGlobal(name);
}

void State::NoteHostGlobal(const std::string& name) {
  if (std::find(hostGlobals_.begin(), hostGlobals_.end(), name) == hostGlobals_.end()) hostGlobals_.push_back(name);
}

void State::SetGlobalTable(const std::string& name,
                           const std::vector<std::pair<std::string, HostFunction>>& fns) {
  if (!L_) return;
  lua_createtable(L_, 0, static_cast<int>(fns.size()));
  for (const auto& [fname, fn] : fns) {
    PushHost(name + "." + fname, fn);
    lua_setfield(L_, -2, fname.c_str());
  }
  lua_setglobal(L_, name.c_str());
  NoteHostGlobal(name);
}

State::Object State::MakeObject(const std::string& typeName,
                                const std::vector<std::pair<std::string, HostFunction>>& methods) {
  Object o;
  if (!L_) return o;
  // Only the address matters: it is the object's identity, and PushHost gets it as `self` so that
  // a method can be called with a colon or a dot.
  void* ud = lua_newuserdatauv(L_, 1, 0);
  o.identity = ud;
  const std::string meta = "mc.object." + typeName;
  luaL_newmetatable(L_, meta.c_str());
  lua_createtable(L_, 0, static_cast<int>(methods.size()));
  for (const auto& [name, fn] : methods) {
    PushHost(typeName + "." + name, fn, ud);
    lua_setfield(L_, -2, name.c_str());
  }
  lua_setfield(L_, -2, "__index");
  lua_pushcfunction(L_, ObjectNewIndex);
  lua_setfield(L_, -2, "__newindex");
  lua_pushstring(L_, typeName.c_str());
  lua_setfield(L_, -2, "__name");
  lua_setmetatable(L_, -2);
  o.ref = luaL_ref(L_, LUA_REGISTRYINDEX);
  return o;
}

void State::SetGlobal(const std::string& name, const Object& object) {
  if (!L_) return;
  lua_rawgeti(L_, LUA_REGISTRYINDEX, object.ref);
  lua_setglobal(L_, name.c_str());
  NoteHostGlobal(name);
}

void State::SealBase() {
  if (!L_) return;
  lua_State* L = L_;
  lua_createtable(L, 0, static_cast<int>(std::size(kBasic) + std::size(kLibraries) + hostGlobals_.size()));
  auto keep = [L](const char* name) {
    lua_getglobal(L, name);
    if (lua_type(L, -1) == LUA_TTABLE) {
      // A copy of its own: what a chapter does to the global table never
      // reaches the base.
      CopyTable(L, -1);
      lua_remove(L, -2);
    }
    lua_setfield(L, -2, name);
  };
  for (const char* n : kBasic)
    if (std::strcmp(n, "_G") != 0) keep(n);
  for (const char* n : kLibraries) keep(n);
  for (const std::string& n : hostGlobals_) keep(n.c_str());
  lua_getfield(L, -1, LUA_STRLIBNAME);
  if (lua_type(L, -1) == LUA_TTABLE) SetStringMethods(L);
  lua_pop(L, 1);
  lua_setfield(L, LUA_REGISTRYINDEX, kBaseKey);
  sealed_ = true;
}

void State::RestoreBase() {
  if (!L_) return;
  if (!sealed_) SealBase();
  lua_State* L = L_;
  lua_pushglobaltable(L);
  lua_getfield(L, LUA_REGISTRYINDEX, kBaseKey);
  lua_pushnil(L);
  while (lua_next(L, -2)) {  // G base name value
    if (lua_type(L, -1) == LUA_TTABLE) {
      CopyTable(L, -1);
      lua_remove(L, -2);
    }
    lua_pushvalue(L, -2);
    lua_insert(L, -2);  // G base name name value
    lua_rawset(L, -5);
  }
  lua_pop(L, 1);
  lua_pushvalue(L, -1);
  lua_setfield(L, -2, "_G");
  lua_pop(L, 1);
}

bool State::HasGlobalFunction(const std::string& name) const {
  if (!L_) return false;
  lua_getglobal(L_, name.c_str());
  const bool yes = lua_type(L_, -1) == LUA_TFUNCTION;
  lua_pop(L_, 1);
  return yes;
}

std::vector<std::string> State::GlobalFunctionNames() const {
  std::vector<std::string> names;
  if (!L_) return names;
  lua_pushglobaltable(L_);
  lua_pushnil(L_);
  while (lua_next(L_, -2)) {
    if (lua_type(L_, -2) == LUA_TSTRING && lua_type(L_, -1) == LUA_TFUNCTION) names.emplace_back(lua_tostring(L_, -2));
    lua_pop(L_, 1);
  }
  lua_pop(L_, 1);
  return names;
}

void State::SetGlobalNil(const std::string& name) {
  if (!L_) return;
  lua_pushnil(L_);
  lua_setglobal(L_, name.c_str());
}

bool State::CallGlobal(const std::string& name) {
  if (!L_) return false;
  lua_getglobal(L_, name.c_str());
  if (lua_type(L_, -1) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    ReportError("Script error: the function " + name + " is not defined");
    return false;
  }
  return ProtectedCall(0, 0, name);
}

// Null can mean an undefined function, a failed call, an old record, a wrong type or a plain nil,
// and the nil is not reported. Do not keep the pointer past EndScope, which clears records_.
Record* State::CallGlobalForRecord(const std::string& name, const Object& argument) {
  if (!L_) return nullptr;
  lua_getglobal(L_, name.c_str());
  if (lua_type(L_, -1) != LUA_TFUNCTION) {
    lua_pop(L_, 1);
    ReportError("Script error: the function " + name + " is not defined");
    return nullptr;
  }
  lua_rawgeti(L_, LUA_REGISTRYINDEX, argument.ref);
  if (!ProtectedCall(1, 1, name)) return nullptr;
  Record* r = nullptr;
  if (auto* h = static_cast<RecordHandle*>(luaL_testudata(L_, -1, kRecordMeta))) {
    if (h->scope == scope_) {
      r = h->record;
    } else {
      ReportError("Script error: " + name + " returned a record of an earlier chapter");
    }
  } else if (!lua_isnil(L_, -1)) {
    ReportError(std::string("Script error: ") + name + " returned a " + luaL_typename(L_, -1) +
                " instead of a record");
  }
  lua_pop(L_, 1);
  return r;
}

bool State::CallRef(int ref, const char* what) {
  if (!L_) return false;
  lua_rawgeti(L_, LUA_REGISTRYINDEX, ref);
  return ProtectedCall(0, 0, what);
}

std::shared_ptr<Function::Slot> State::RefTop() {
  auto slot = std::make_shared<Function::Slot>();
  slot->ref = luaL_ref(L_, LUA_REGISTRYINDEX);
  slot->state = this;
  slot->index = slots_.size();
  slots_.push_back(slot.get());
  return slot;
}

void State::Forget(Function::Slot* slot) {
  // Each slot knows its place: a hundred thousand groups let go of their
  // bodies in any order without a search.
  const std::size_t i = slot->index;
  if (i >= slots_.size() || slots_[i] != slot) return;
  slots_[i] = slots_.back();
  slots_[i]->index = i;
  slots_.pop_back();
}

void State::EndScope() {
  if (!L_) return;
  for (Function::Slot* s : slots_) {
    luaL_unref(L_, LUA_REGISTRYINDEX, s->ref);
    // Without this the slot's destructor would release the same reference a second time, when it
    // may already belong to another value.
    s->state = nullptr;
  }
  // Slots are cut loose before the records go, so a record that holds a Function does not call
  // Forget while it is destroyed.
  slots_.clear();
  records_.clear();
  ++scope_;
  lua_gc(L_, LUA_GCCOLLECT);
}

MemoryUse State::memory() const { return {alloc_->used, alloc_->limit}; }

// ------------------------------------------------------------------ Out

void Out::Nil() {
  lua_pushnil(L_);
  // Each push is counted, because RecordIndex returns this number to Lua as its result count.
  ++pushed_;
}
void Out::Bool(bool v) {
  lua_pushboolean(L_, v);
  ++pushed_;
}
void Out::Number(double v) {
  lua_pushnumber(L_, v);
  ++pushed_;
}
void Out::Integer(long long v) {
  lua_pushinteger(L_, static_cast<lua_Integer>(v));
  ++pushed_;
}
void Out::String(std::string_view v) {
  lua_pushlstring(L_, v.data(), v.size());
  ++pushed_;
}
void Out::Record(const script::Record* r) {
  if (!r) {
    Nil();
    return;
  }
  auto* h = static_cast<RecordHandle*>(lua_newuserdatauv(L_, sizeof(RecordHandle), 0));
  h->record = const_cast<script::Record*>(r);
  h->scope = state_.scope();
  luaL_setmetatable(L_, kRecordMeta);
  ++pushed_;
}
void Out::BeginTable(int n) {
  lua_createtable(L_, n, 0);
  ++pushed_;
}
void Out::SetIndex(int i) {
  // Needs the value on top and its table right below; the value moves into the table and stops
  // counting as a result.
  lua_rawseti(L_, -2, i);
  --pushed_;
}
void Out::Strings(const std::vector<std::string>& v) {
  BeginTable(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) {
    String(v[i]);
    // Lua sequences start at 1. For two strings the count goes 1, 2, 1, 2, 1, so the table is the
    // one result.
    SetIndex(static_cast<int>(i + 1));
  }
}
void Out::Integers(const std::vector<long long>& v) {
  BeginTable(static_cast<int>(v.size()));
  for (std::size_t i = 0; i < v.size(); ++i) {
    Integer(v[i]);
    SetIndex(static_cast<int>(i + 1));
  }
}

}  // namespace mc::script
