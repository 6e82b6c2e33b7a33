// The embedded Lua 5.4 state: one sandboxed interpreter, host functions as
// globals, host-owned records handed to Lua as userdata, and Lua functions
// kept by the host as callables.
//
// Rules this wrapper keeps:
// - Every call into Lua is protected. An error is logged with its chunk name,
//   line and traceback; the call reports failure and the game goes on.
// - A host function reports a misuse by throwing ScriptError. The dispatcher
//   catches it, lets every C++ object of the call go, and only then raises
//   the Lua error, so no longjmp ever crosses a live C++ object.
// - Records and function references belong to the current scope (a chapter).
//   EndScope() frees the scope's records and releases its references; a
//   userdata that Lua still holds then reads as a record of an earlier
//   chapter and using it is a script error, never a dangling pointer.
// - Only text chunks load; the sandbox opens an allow-list of functions.
//
// No Lua header is included here: game code talks to Lua through this file.
#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct lua_State;
struct lua_Debug;

namespace mc::script {

class State;
class Out;
struct HostEntry;

// A misuse found by a host function; becomes a Lua error at the caller's line.
class ScriptError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};
// A bound the script went past (texts handed over, commands waiting): the
// call must stop there, even where a host function would report a bad
// argument and go on.
class ScriptLimitError : public ScriptError {
 public:
  using ScriptError::ScriptError;
};

// A record the host owns and Lua sees as userdata. Records are made through
// State::Make and live until the scope that made them ends.
class Record {
 public:
  virtual ~Record() = default;
  virtual const char* TypeName() const = 0;
  // Lua reads a field: push its value through `out` and return true, or
  // return false for a name the record does not have (reads as nil).
  virtual bool Get(Out& out, std::string_view field) const;
};

// A Lua function held by the host. Copies share one registry reference,
// released when the last copy goes or when the scope that made it ends;
// calling a released function does nothing and logs a line.
class Function {
 public:
  Function() = default;
  explicit operator bool() const;
  // Calls with no arguments and ignores the results; false on an error
  // (logged) or when the function was released.
  bool operator()() const;
  struct Slot;

 private:
  friend class State;
  friend class Call;
  std::shared_ptr<Slot> slot_;
};

// Pushes values onto the Lua stack (results of a host function, field reads).
class Out {
 public:
  explicit Out(lua_State* L, State& state) : L_(L), state_(state) {}
  void Nil();
  void Bool(bool v);
  void Number(double v);
  void Integer(long long v);
  void String(std::string_view v);
  void Record(const script::Record* r);  // nil when r is none
  void Strings(const std::vector<std::string>& v);
  template <typename T>
  void Records(const std::vector<T*>& v) {
    BeginTable(static_cast<int>(v.size()));
    for (std::size_t i = 0; i < v.size(); ++i) {
      Record(v[i]);
      SetIndex(static_cast<int>(i + 1));
    }
  }
  void Integers(const std::vector<long long>& v);
  int pushed() const { return pushed_; }

 private:
  void BeginTable(int n);
  void SetIndex(int i);
  lua_State* L_;
  State& state_;
  int pushed_ = 0;
};

// The arguments of one host-function call, read without ever raising a Lua
// error directly: a bad argument throws ScriptError. Indices are 1-based
// after the skipped self argument (the `df:Op` form).
//
// Conversions: a number converts to a 32-bit float unless an integer is
// asked for; an integer out of its range is clamped with a log line; nil (or
// a missing argument) reads as 0, false, the empty text, an empty array or
// none.
class Call {
 public:
  Call(lua_State* L, State& state, const char* name);

  const char* name() const { return name_; }
  State& state() { return state_; }
  int count() const;
  bool IsNil(int i) const;
  bool IsFunction(int i) const;
  // When the first argument is this object (colon call), skip it.
  void SkipSelfIf(const void* objectIdentity);

  std::string String(int i) const;
  float Number(int i) const;
  long long Integer(int i, long long lo, long long hi) const;
  int Int(int i) const { return static_cast<int>(Integer(i, INT32_MIN, INT32_MAX)); }
  std::uint16_t UShort(int i) const { return static_cast<std::uint16_t>(Integer(i, 0, 65535)); }
  std::uint8_t Byte(int i) const { return static_cast<std::uint8_t>(Integer(i, 0, 255)); }
  bool Bool(int i) const;
  Function Func(int i) const;
  std::vector<std::string> Strings(int i) const;
  std::vector<std::vector<std::string>> StringArrays(int i) const;
  std::vector<std::uint16_t> UShorts(int i) const;
  // A number taken modulo 2^32 (bit32); a script error for anything else.
  std::uint32_t Unsigned(int i) const;

  // A record argument of type T; none for nil; a script error for another
  // type or a record of an earlier chapter.
  template <typename T>
  T* RecordArg(int i) const {
    script::Record* r = AnyRecord(i, -1);
    if (!r) return nullptr;
    T* t = dynamic_cast<T*>(r);
    if (!t) Fail(i, std::string("must be a ") + T::kTypeName + ", not a " + r->TypeName());
    return t;
  }
  // An array of records of type T (nil elements are kept as none).
  template <typename T>
  std::vector<T*> RecordArray(int i) const {
    std::vector<T*> out;
    const int n = ArrayLength(i);
    for (int k = 1; k <= n; ++k) {
      script::Record* r = AnyRecord(i, k);
      T* t = r ? dynamic_cast<T*>(r) : nullptr;
      if (r && !t)
        Fail(i, "element " + std::to_string(k) + " must be a " + T::kTypeName + ", not a " +
                    r->TypeName());
      out.push_back(t);
    }
    return out;
  }
  // An array of arrays of records of type T.
  template <typename T>
  std::vector<std::vector<T*>> RecordArrays(int i) const {
    std::vector<std::vector<T*>> out;
    const int n = ArrayLength(i);
    for (int k = 1; k <= n; ++k) {
      out.emplace_back();
      const int m = InnerLength(i, k);
      for (int j = 1; j <= m; ++j) {
        script::Record* r = InnerRecord(i, k, j);
        T* t = r ? dynamic_cast<T*>(r) : nullptr;
        if (r && !t) Fail(i, "element " + std::to_string(k) + "." + std::to_string(j) + " must be a " +
                                 T::kTypeName);
        out.back().push_back(t);
      }
    }
    return out;
  }

  // Results.
  Out& out() { return out_; }
  int results() const { return out_.pushed(); }

  // Throws ScriptError naming the command and the argument.
  [[noreturn]] void Fail(int i, const std::string& what) const;
  [[noreturn]] void Fail(const std::string& what) const;
  // "chunk:line:" of the Lua code that made this call ("" when unknown).
  std::string Where() const;
  // The same for the innermost caller inside the chunk named `chunk` (a
  // chapter calling a helper of the common code); Where() when none is.
  std::string WhereIn(const std::string& chunk) const;

 private:
  int Abs(int i) const { return i + offset_; }
  // Counts a text the host copies out of Lua (see State::ChargeHostBytes).
  void HostCopy(int i, std::size_t bytes) const;
  int ArrayLength(int i) const;  // 0 for nil; error for a non-table
  int InnerLength(int i, int k) const;
  script::Record* AnyRecord(int i, int k) const;  // k < 0: the argument itself
  script::Record* InnerRecord(int i, int k, int j) const;
  lua_State* L_;
  State& state_;
  const char* name_;
  int offset_ = 0;
  Out out_;
};

using HostFunction = std::function<void(Call&)>;

// Usage figures of a state.
struct MemoryUse {
  std::size_t bytes = 0;
  std::size_t limit = 0;
};

class State {
 public:
  // Opens the sandbox: basic functions without loading, metatables, raw
  // access, garbage control or error handling; string without dump; table;
  // math (its generator seeded with `seed`); and the host's bit32.
  // `memoryLimit` caps what scripts may allocate (a runaway script fails
  // with a memory error, naming its chunk and line, instead of taking the
  // game down). A chapter needs well under a megabyte; the default takes a
  // runaway about as long to reach as the instruction budget (a second or
  // two of collecting on a phone), where four times as much froze the game
  // for seven.
  // A call from the host may run at most `instructionLimit()` steps, the
  // calls it makes back into Lua included: a chapter stuck in a loop fails
  // with an error instead of freezing the game. A step is a Lua instruction,
  // a step of the pattern matcher, an element a table function moves, or 16
  // bytes allocated, so work inside the library counts as well; a call of a
  // host function counts 32.
  explicit State(std::uint64_t seed = 0, std::size_t memoryLimit = 64u << 20);
  ~State();
  State(const State&) = delete;
  State& operator=(const State&) = delete;

  // Runs a text chunk (binary chunks are refused). `chunkName` names it in
  // errors ("chapters/chapter00/chapter.lua"). False on an error (logged).
  bool Run(std::string_view text, const std::string& chunkName);
  // Compiles without running: false with the message on a syntax error.
  bool Compile(std::string_view text, const std::string& chunkName, std::string* error = nullptr);

  // Registers a host function as a global.
  void Register(const std::string& name, HostFunction fn);
  // Registers a global table of host functions (a library such as bit32).
  void SetGlobalTable(const std::string& name,
                      const std::vector<std::pair<std::string, HostFunction>>& fns);
  // A host object whose methods Lua calls as obj:Op(...) or obj.Op(...):
  // a method called with the object as its first argument does not see it.
  struct Object {
    int ref = -1;
    const void* identity = nullptr;
  };
  Object MakeObject(const std::string& typeName,
                    const std::vector<std::pair<std::string, HostFunction>>& methods);
  void SetGlobal(const std::string& name, const Object& object);

  // The base every chapter starts from. SealBase takes the host's globals
  // (its functions, tables and objects), the basic functions and the
  // library tables (string, table, math, bit32) as they stand now (after the
  // common code); RestoreBase puts them back: the same functions, and fresh
  // copies of the library tables, so that what one chapter changed in them
  // (bit32.band = nil, a new string.upper, Walk = nil) is gone for the next.
  // The strings' metatable leads to a copy of its own that no script can
  // reach, so ("x"):upper() is always the base's. Other globals stay.
  void SealBase();
  void RestoreBase();

  bool HasGlobalFunction(const std::string& name) const;
  // The names of every global that holds a function.
  std::vector<std::string> GlobalFunctionNames() const;
  void SetGlobalNil(const std::string& name);
  // Calls a global function with no arguments, ignoring its results. A
  // missing function is logged and reported as failure.
  bool CallGlobal(const std::string& name);
  // Calls a global function with a host object as its only argument and
  // returns the record it gives back (none for nil, a non-record, a missing
  // function or an error; each but nil is logged).
  Record* CallGlobalForRecord(const std::string& name, const Object& argument);

  // Records of the current scope.
  template <typename T, typename... A>
  T* Make(A&&... args) {
    auto r = std::make_unique<T>(std::forward<A>(args)...);
    T* raw = r.get();
    records_.push_back(std::move(r));
    return raw;
  }
  std::size_t recordCount() const { return records_.size(); }
  // Frees the scope's records and releases its function references.
  void EndScope();
  std::uint32_t scope() const { return scope_; }
  // Function references the host holds now.
  std::size_t liveReferences() const { return slots_.size(); }

  // Where errors go; Log::Error by default. Tests and the checker collect them.
  using ErrorSink = std::function<void(const std::string& message)>;
  void SetErrorSink(ErrorSink sink) { errorSink_ = std::move(sink); }
  void ReportError(const std::string& message);
  // Errors reported since the state was made.
  int errorCount() const { return errorCount_; }

  MemoryUse memory() const;
  // About a second of script work on a phone; far beyond what a chapter
  // function does (a whole chapter loads in well under a million).
  static constexpr std::uint64_t kDefaultInstructionLimit = 200'000'000;
  void SetInstructionLimit(std::uint64_t limit) { instructionLimit_ = limit; }
  std::uint64_t instructionLimit() const { return instructionLimit_; }
  // Calls from the host into Lua nested inside each other (a command that
  // calls a script function that issues the command again...): the one
  // past this fails with a script error.
  static constexpr int kMaxCallDepth = 64;
  lua_State* raw() const { return L_; }
  struct Alloc;  // the counting allocator's book

  // By default each call from the host starts a fresh budget. A host that
  // makes many calls in one go (a game frame that plays a hundred thousand
  // groups, each calling its body) turns that off and starts a budget
  // itself, so that all of them share one.
  void SetBudgetPerCall(bool on) { budgetPerCall_ = on; }
  void NewBudget();
  // The state that owns a Lua state (none for another one).
  static State* From(lua_State* L);
  // Texts that host functions copy out of Lua live outside its memory limit
  // (a command keeps its arguments until its task plays): those handed over
  // under one budget may add up to the memory limit, no more.
  // False, counting nothing, when these bytes would pass it.
  bool ChargeHostBytes(std::size_t bytes);
  // Steps the call from the host may still take; 0 once its budget is spent.
  std::uint64_t StepsLeft() const;
  // Counts work done outside the interpreter's instructions; past the
  // budget, every script still open stops at its next instruction.
  void ChargeSteps(std::uint64_t steps);

  // Used by Function and Call.
  bool CallRef(int ref, const char* what);
  std::shared_ptr<Function::Slot> RefTop();  // pops the function on top
  void Forget(Function::Slot* slot);
  // An error of a call nested inside a host function waits here until that
  // host function returns, and is then raised in the script that called it:
  // a failure deep inside groups fails the chapter function once, with the
  // innermost place and traceback.
  bool HasNestedError() const { return nestedFailed_; }
  int RaiseNestedError(lua_State* L);

 private:
  friend class Out;
  void OpenSandbox(std::uint64_t seed);
  void PushHost(const std::string& name, HostFunction fn, const void* self = nullptr);
  bool ProtectedCall(int nargs, int nresults, const std::string& what);
  bool Fail(const std::string& what, std::string message, bool nested);
  void NoteHostGlobal(const std::string& name);
  static void CountHook(lua_State* L, lua_Debug* ar);
  static void* Allocate(void* ud, void* ptr, std::size_t osize, std::size_t nsize);
  void SetHookPeriod(int period);
  void NoteRefusal(bool newObject);
  void NoteGrowth(std::size_t bytes);
  std::string MemoryMessage() const;

  lua_State* L_ = nullptr;
  std::unique_ptr<Alloc> alloc_;
  std::vector<std::unique_ptr<HostEntry>> hosts_;
  std::vector<std::string> hostGlobals_;  // names the host registered
  std::vector<std::unique_ptr<Record>> records_;
  std::vector<Function::Slot*> slots_;  // live references of the scope
  std::uint32_t scope_ = 1;
  ErrorSink errorSink_;
  int errorCount_ = 0;
  std::uint64_t instructionLimit_ = kDefaultInstructionLimit;
  std::uint64_t instructionsRun_ = 0;  // since the outermost call from the host began
  int hookPeriod_ = 0;                 // instructions between two calls of the count hook
  bool watchingMemory_ = false;        // the hook notes each place while memory runs short
  int callDepth_ = 0;
  bool nestedFailed_ = false;
  std::string nestedError_;
  std::size_t hostBytes_ = 0;  // texts handed to the host in this budget
  bool budgetPerCall_ = true;
  bool sealed_ = false;
};

// The bit32 library over unsigned 32-bit values (Lua 5.4 has none).
void OpenBit32(State& state);

}  // namespace mc::script
