// string.find, match, gmatch and gsub over Lua patterns, as the reference
// manual defines them, with every step of the matcher counted.
//
// Lua's own matcher backtracks without bound inside C, where the
// instruction limit never looks: ("a*"):rep(150) .. "b" against 5,000
// letters runs for ever. This one counts its steps (each pattern item tried
// at a position, each character compared) against what is left of the
// script's instruction budget, and stops the script with the chunk and line
// once the budget is spent.
//
// Written in the style of a Lua C library on purpose: errors are raised with
// luaL_error (a longjmp), so nothing here owns memory or has a destructor.
#include <lua.hpp>

#include <cctype>
#include <cstdint>
#include <cstring>

#include "engine/script/library.h"
#include "engine/script/script.h"

namespace mc::script {
namespace {

constexpr int kMaxCaptures = 32;     // as Lua's LUA_MAXCAPTURES
constexpr int kMaxMatchDepth = 200;  // recursion of the matcher (Lua's MAXCCALLS)
constexpr std::ptrdiff_t kUnfinished = -1;
constexpr std::ptrdiff_t kPosition = -2;
constexpr char kEsc = '%';
constexpr const char* kSpecials = "^$*+?.([%-";
// Characters compared by one memcmp before a step is counted.
constexpr std::size_t kCompareBlock = 64;

inline int U(char c) { return static_cast<unsigned char>(c); }

struct Capture {
  const char* init;
  std::ptrdiff_t len;
};

struct Matcher {
  const char* srcInit;
  const char* srcEnd;
  const char* patEnd;
  lua_State* L;
  State* state;          // none outside a sandbox state: no budget
  const char* what;      // "string.find", for the message
  std::uint64_t steps;   // counted and not yet charged
  std::uint64_t budget;  // what may be counted before the budget is spent
  int depth;             // recursion left
  int level;             // captures open or closed
  Capture capture[kMaxCaptures];
};

void OutOfSteps(Matcher* m) {
  const unsigned long long spent = m->state ? m->state->instructionLimit() : m->steps;
  if (m->state) m->state->ChargeSteps(m->steps);
  m->steps = 0;
  luaL_error(m->L,
             "%s: the pattern was stopped after %I steps without an answer (a pattern that backtracks too "
             "much, or a subject too long for it)",
             m->what, static_cast<lua_Integer>(spent));
}

inline void Step(Matcher* m, std::uint64_t n = 1) {
  m->steps += n;
  if (m->steps > m->budget) OutOfSteps(m);
}

// Hands the counted steps to the state and takes a fresh budget (before a
// replacement function runs, and when a call ends).
void Charge(Matcher* m) {
  if (m->state) {
    m->state->ChargeSteps(m->steps);
    m->budget = m->state->StepsLeft();
  }
  m->steps = 0;
}

void Prepare(Matcher* m, lua_State* L, const char* what, const char* s, std::size_t ls, const char* p,
             std::size_t lp) {
  m->L = L;
  m->state = State::From(L);
  m->what = what;
  m->srcInit = s;
  m->srcEnd = s + ls;
  m->patEnd = p + lp;
  m->steps = 0;
  m->budget = m->state ? m->state->StepsLeft() : UINT64_MAX;
  m->depth = kMaxMatchDepth;
  m->level = 0;
}

void Reprepare(Matcher* m) {
  m->level = 0;
  m->depth = kMaxMatchDepth;
}

const char* Match(Matcher* m, const char* s, const char* p);

int CaptureToClose(Matcher* m) {
  for (int level = m->level - 1; level >= 0; --level)
    if (m->capture[level].len == kUnfinished) return level;
  return luaL_error(m->L, "invalid pattern capture");
}

int CheckCapture(Matcher* m, int l) {
  l -= '1';
  if (l < 0 || l >= m->level || m->capture[l].len == kUnfinished)
    return luaL_error(m->L, "invalid capture index %%%d", l + 1);
  return l;
}

// The end of the single-character class that starts at p.
const char* ClassEnd(Matcher* m, const char* p) {
  switch (*p++) {
    case kEsc:
      if (p == m->patEnd) luaL_error(m->L, "malformed pattern (ends with '%%')");
      return p + 1;
    case '[':
      if (*p == '^') p++;
      do {  // up to the closing ']'
        if (p == m->patEnd) luaL_error(m->L, "malformed pattern (missing ']')");
        if (*(p++) == kEsc && p < m->patEnd) p++;  // an escape such as '%]'
      } while (*p != ']');
      return p + 1;
    default:
      return p;
  }
}

bool MatchClass(int c, int cl) {
  bool res;
  switch (std::tolower(cl)) {
    case 'a': res = std::isalpha(c); break;
    case 'c': res = std::iscntrl(c); break;
    case 'd': res = std::isdigit(c); break;
    case 'g': res = std::isgraph(c); break;
    case 'l': res = std::islower(c); break;
    case 'p': res = std::ispunct(c); break;
    case 's': res = std::isspace(c); break;
    case 'u': res = std::isupper(c); break;
    case 'w': res = std::isalnum(c); break;
    case 'x': res = std::isxdigit(c); break;
    case 'z': res = c == 0; break;  // kept by Lua 5.4, though no longer documented
    default: return cl == c;
  }
  return std::islower(cl) ? res : !res;
}

// p is at '[', ec at the closing ']'.
bool MatchBracket(int c, const char* p, const char* ec) {
  bool found = true;
  if (*(p + 1) == '^') {
    found = false;
    p++;
  }
  while (++p < ec) {
    if (*p == kEsc) {
      p++;
      if (MatchClass(c, U(*p))) return found;
    } else if (*(p + 1) == '-' && p + 2 < ec) {
      p += 2;
      if (U(*(p - 2)) <= c && c <= U(*p)) return found;
    } else if (U(*p) == c) {
      return found;
    }
  }
  return !found;
}

bool SingleMatch(Matcher* m, const char* s, const char* p, const char* ep) {
  Step(m);
  if (s >= m->srcEnd) return false;
  const int c = U(*s);
  switch (*p) {
    case '.': return true;
    case kEsc: return MatchClass(c, U(*(p + 1)));
    case '[': return MatchBracket(c, p, ep - 1);
    default: return U(*p) == c;
  }
}

const char* MatchBalance(Matcher* m, const char* s, const char* p) {
  if (p >= m->patEnd - 1) luaL_error(m->L, "malformed pattern (missing arguments to '%%b')");
  if (s >= m->srcEnd || *s != *p) return nullptr;
  const char b = *p, e = *(p + 1);
  int open = 1;
  while (++s < m->srcEnd) {
    Step(m);
    if (*s == e) {
      if (--open == 0) return s + 1;
    } else if (*s == b) {
      open++;
    }
  }
  return nullptr;
}

const char* MaxExpand(Matcher* m, const char* s, const char* p, const char* ep) {
  std::ptrdiff_t i = 0;
  while (SingleMatch(m, s + i, p, ep)) i++;
  // Tries the longest run first, then one shorter each time.
  while (i >= 0) {
    if (const char* res = Match(m, s + i, ep + 1)) return res;
    i--;
  }
  return nullptr;
}

const char* MinExpand(Matcher* m, const char* s, const char* p, const char* ep) {
  for (;;) {
    if (const char* res = Match(m, s, ep + 1)) return res;
    if (!SingleMatch(m, s, p, ep)) return nullptr;
    s++;
  }
}

const char* StartCapture(Matcher* m, const char* s, const char* p, std::ptrdiff_t what) {
  const int level = m->level;
  if (level >= kMaxCaptures) luaL_error(m->L, "too many captures");
  m->capture[level].init = s;
  m->capture[level].len = what;
  m->level = level + 1;
  const char* res = Match(m, s, p);
  if (!res) m->level--;
  return res;
}

const char* EndCapture(Matcher* m, const char* s, const char* p) {
  const int l = CaptureToClose(m);
  m->capture[l].len = s - m->capture[l].init;
  const char* res = Match(m, s, p);
  if (!res) m->capture[l].len = kUnfinished;
  return res;
}

const char* MatchCapture(Matcher* m, const char* s, int l) {
  l = CheckCapture(m, l);
  // A position capture has no text: its length reads as huge and never fits.
  const std::size_t len = static_cast<std::size_t>(m->capture[l].len);
  if (static_cast<std::size_t>(m->srcEnd - s) < len) return nullptr;
  Step(m, 1 + len / kCompareBlock);
  return std::memcmp(m->capture[l].init, s, len) == 0 ? s + len : nullptr;
}

// The match of pattern p at s: the end of the matched text, or none.
const char* Match(Matcher* m, const char* s, const char* p) {
  if (m->depth-- == 0) luaL_error(m->L, "pattern too complex");
  for (;;) {
    Step(m);
    if (p == m->patEnd) break;
    bool single = false;
    switch (*p) {
      case '(':
        s = *(p + 1) == ')' ? StartCapture(m, s, p + 2, kPosition) : StartCapture(m, s, p + 1, kUnfinished);
        goto done;
      case ')':
        s = EndCapture(m, s, p + 1);
        goto done;
      case '$':
        if (p + 1 != m->patEnd) {
          single = true;
          break;
        }
        s = s == m->srcEnd ? s : nullptr;
        goto done;
      case kEsc:
        switch (*(p + 1)) {
          case 'b':
            s = MatchBalance(m, s, p + 2);
            if (!s) goto done;
            p += 4;
            continue;
          case 'f': {
            p += 2;
            if (*p != '[') luaL_error(m->L, "missing '[' after '%%f' in pattern");
            const char* ep = ClassEnd(m, p);
            const int previous = s == m->srcInit ? '\0' : U(*(s - 1));
            const int current = s < m->srcEnd ? U(*s) : '\0';
            if (!MatchBracket(previous, p, ep - 1) && MatchBracket(current, p, ep - 1)) {
              p = ep;
              continue;
            }
            s = nullptr;
            goto done;
          }
          case '0': case '1': case '2': case '3': case '4':
          case '5': case '6': case '7': case '8': case '9':
            s = MatchCapture(m, s, U(*(p + 1)));
            if (!s) goto done;
            p += 2;
            continue;
          default:
            single = true;
            break;
        }
        break;
      default:
        single = true;
        break;
    }
    if (!single) continue;
    {
      const char* ep = ClassEnd(m, p);
      if (!SingleMatch(m, s, p, ep)) {
        if (*ep == '*' || *ep == '?' || *ep == '-') {  // accepts none
          p = ep + 1;
          continue;
        }
        s = nullptr;
        goto done;
      }
      switch (*ep) {
        case '?': {
          if (const char* res = Match(m, s + 1, ep + 1)) {
            s = res;
            goto done;
          }
          p = ep + 1;
          continue;
        }
        case '+': s = MaxExpand(m, s + 1, p, ep); goto done;
        case '*': s = MaxExpand(m, s, p, ep); goto done;
        case '-': s = MinExpand(m, s, p, ep); goto done;
        default:
          s++;
          p = ep;
          continue;
      }
    }
  }
done:
  m->depth++;
  return s;
}

// Capture i: its text (length returned, *cap its start) or kPosition after
// pushing the position.
std::ptrdiff_t GetCapture(Matcher* m, int i, const char* s, const char* e, const char** cap) {
  if (i >= m->level) {
    if (i != 0) luaL_error(m->L, "invalid capture index %%%d", i + 1);
    *cap = s;  // the whole match
    return e - s;
  }
  const std::ptrdiff_t len = m->capture[i].len;
  *cap = m->capture[i].init;
  if (len == kUnfinished) luaL_error(m->L, "unfinished capture");
  if (len == kPosition) lua_pushinteger(m->L, (m->capture[i].init - m->srcInit) + 1);
  return len;
}

void PushCapture(Matcher* m, int i, const char* s, const char* e) {
  const char* cap;
  const std::ptrdiff_t len = GetCapture(m, i, s, e, &cap);
  if (len != kPosition) lua_pushlstring(m->L, cap, static_cast<std::size_t>(len));
}

int PushCaptures(Matcher* m, const char* s, const char* e) {
  const int n = (m->level == 0 && s) ? 1 : m->level;
  luaL_checkstack(m->L, n, "too many captures");
  for (int i = 0; i < n; i++) PushCapture(m, i, s, e);
  return n;
}

bool NoSpecials(const char* p, std::size_t lp) {
  for (std::size_t i = 0; i < lp; ++i)
    if (p[i] != '\0' && std::strchr(kSpecials, p[i])) return false;
  return true;
}

// A relative start position: negative counts from the end, clamped to 1.
std::size_t StartAt(lua_Integer pos, std::size_t len) {
  if (pos > 0) return static_cast<std::size_t>(pos);
  if (pos == 0) return 1;
  if (pos < -static_cast<lua_Integer>(len)) return 1;
  return len + static_cast<std::size_t>(pos) + 1;
}

// A plain search, counted in blocks of characters compared.
const char* PlainFind(Matcher* m, const char* s1, std::size_t l1, const char* s2, std::size_t l2) {
  if (l2 == 0) return s1;
  if (l2 > l1) return nullptr;
  const std::size_t rest = l2 - 1;  // after the first character
  std::size_t left = l1 - rest;     // positions where a match may start
  while (left > 0) {
    const char* at = static_cast<const char*>(std::memchr(s1, *s2, left));
    if (!at) return nullptr;
    Step(m, 1 + static_cast<std::uint64_t>(at - s1) / kCompareBlock);
    bool same = true;
    for (std::size_t off = 0; off < rest && same; off += kCompareBlock) {
      Step(m);
      const std::size_t n = rest - off < kCompareBlock ? rest - off : kCompareBlock;
      same = std::memcmp(at + 1 + off, s2 + 1 + off, n) == 0;
    }
    if (same) return at;
    left -= static_cast<std::size_t>(at + 1 - s1);
    s1 = at + 1;
  }
  return nullptr;
}

int FindAux(lua_State* L, bool find) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  const std::size_t init = StartAt(luaL_optinteger(L, 3, 1), ls) - 1;
  if (init > ls) {
    luaL_pushfail(L);
    return 1;
  }
  Matcher m;
  if (find && (lua_toboolean(L, 4) || NoSpecials(p, lp))) {
    Prepare(&m, L, "string.find", s, ls, p, lp);
    const char* at = PlainFind(&m, s + init, ls - init, p, lp);
    Charge(&m);
    if (at) {
      lua_pushinteger(L, (at - s) + 1);
      lua_pushinteger(L, static_cast<lua_Integer>((at - s) + lp));
      return 2;
    }
    luaL_pushfail(L);
    return 1;
  }
  const bool anchor = *p == '^';
  if (anchor) {
    p++;
    lp--;
  }
  Prepare(&m, L, find ? "string.find" : "string.match", s, ls, p, lp);
  const char* s1 = s + init;
  do {
    Reprepare(&m);
    if (const char* e = Match(&m, s1, p)) {
      Charge(&m);
      if (find) {
        lua_pushinteger(L, (s1 - s) + 1);
        lua_pushinteger(L, e - s);
        return PushCaptures(&m, nullptr, nullptr) + 2;
      }
      return PushCaptures(&m, s1, e);
    }
  } while (s1++ < m.srcEnd && !anchor);
  Charge(&m);
  luaL_pushfail(L);
  return 1;
}

int Find(lua_State* L) { return FindAux(L, true); }
int MatchFn(lua_State* L) { return FindAux(L, false); }

// gmatch's iterator state, kept in a userdata beside the two strings.
struct GMatch {
  const char* src;
  const char* p;
  const char* lastMatch;
  Matcher m;
};

int GMatchNext(lua_State* L) {
  auto* g = static_cast<GMatch*>(lua_touserdata(L, lua_upvalueindex(3)));
  g->m.L = L;
  g->m.state = State::From(L);
  g->m.steps = 0;
  g->m.budget = g->m.state ? g->m.state->StepsLeft() : UINT64_MAX;
  for (const char* src = g->src; src <= g->m.srcEnd; src++) {
    Reprepare(&g->m);
    const char* e = Match(&g->m, src, g->p);
    if (e && e != g->lastMatch) {
      g->src = g->lastMatch = e;
      Charge(&g->m);
      return PushCaptures(&g->m, src, e);
    }
  }
  Charge(&g->m);
  return 0;
}

int GMatchFn(lua_State* L) {
  std::size_t ls = 0, lp = 0;
  const char* s = luaL_checklstring(L, 1, &ls);
  const char* p = luaL_checklstring(L, 2, &lp);
  std::size_t init = StartAt(luaL_optinteger(L, 3, 1), ls) - 1;
  lua_settop(L, 2);  // the strings stay alive as upvalues
  auto* g = static_cast<GMatch*>(lua_newuserdatauv(L, sizeof(GMatch), 0));
  if (init > ls) init = ls + 1;  // starts after the end
  Prepare(&g->m, L, "string.gmatch", s, ls, p, lp);
  g->src = s + init;
  g->p = p;
  g->lastMatch = nullptr;
  lua_pushcclosure(L, GMatchNext, 3);
  return 1;
}

void AddReplacementText(Matcher* m, luaL_Buffer* b, const char* s, const char* e) {
  std::size_t l = 0;
  lua_State* L = m->L;
  const char* news = lua_tolstring(L, 3, &l);
  const char* p;
  while ((p = static_cast<const char*>(std::memchr(news, kEsc, l))) != nullptr) {
    luaL_addlstring(b, news, static_cast<std::size_t>(p - news));
    p++;
    if (*p == kEsc) {
      luaL_addchar(b, *p);
    } else if (*p == '0') {
      luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    } else if (std::isdigit(U(*p))) {
      const char* cap;
      const std::ptrdiff_t len = GetCapture(m, *p - '1', s, e, &cap);
      if (len == kPosition) {
        luaL_addvalue(b);
      } else {
        luaL_addlstring(b, cap, static_cast<std::size_t>(len));
      }
    } else {
      luaL_error(L, "invalid use of '%c' in replacement string", kEsc);
    }
    l -= static_cast<std::size_t>(p + 1 - news);
    news = p + 1;
  }
  luaL_addlstring(b, news, l);
}

// Adds the replacement of the match s..e; false when the match stays as it
// was (the function or table gave false or nil).
bool AddReplacement(Matcher* m, luaL_Buffer* b, const char* s, const char* e, int tr) {
  lua_State* L = m->L;
  switch (tr) {
    case LUA_TFUNCTION: {
      Charge(m);  // the function's own instructions count from here
      lua_pushvalue(L, 3);
      const int n = PushCaptures(m, s, e);
      lua_call(L, n, 1);
      m->budget = m->state ? m->state->StepsLeft() : UINT64_MAX;
      break;
    }
    case LUA_TTABLE:
      PushCapture(m, 0, s, e);
      lua_gettable(L, 3);
      break;
    default:
      AddReplacementText(m, b, s, e);
      return true;
  }
  if (!lua_toboolean(L, -1)) {
    lua_pop(L, 1);
    luaL_addlstring(b, s, static_cast<std::size_t>(e - s));
    return false;
  }
  if (!lua_isstring(L, -1)) luaL_error(L, "invalid replacement value (a %s)", luaL_typename(L, -1));
  luaL_addvalue(b);
  return true;
}

int GSub(lua_State* L) {
  std::size_t srcl = 0, lp = 0;
  const char* src = luaL_checklstring(L, 1, &srcl);
  const char* p = luaL_checklstring(L, 2, &lp);
  const char* lastMatch = nullptr;
  const int tr = lua_type(L, 3);
  const lua_Integer maxN = luaL_optinteger(L, 4, static_cast<lua_Integer>(srcl) + 1);
  const bool anchor = *p == '^';
  lua_Integer n = 0;
  bool changed = false;
  luaL_argexpected(L, tr == LUA_TNUMBER || tr == LUA_TSTRING || tr == LUA_TFUNCTION || tr == LUA_TTABLE, 3,
                   "string/function/table");
  luaL_Buffer b;
  luaL_buffinit(L, &b);
  if (anchor) {
    p++;
    lp--;
  }
  Matcher m;
  Prepare(&m, L, "string.gsub", src, srcl, p, lp);
  while (n < maxN) {
    Reprepare(&m);
    const char* e = Match(&m, src, p);
    if (e && e != lastMatch) {
      n++;
      changed = AddReplacement(&m, &b, src, e, tr) || changed;
      src = lastMatch = e;
    } else if (src < m.srcEnd) {
      luaL_addchar(&b, *src++);
    } else {
      break;
    }
    if (anchor) break;
  }
  Charge(&m);
  if (!changed) {
    lua_pushvalue(L, 1);
  } else {
    luaL_addlstring(&b, src, static_cast<std::size_t>(m.srcEnd - src));
    luaL_pushresult(&b);
  }
  lua_pushinteger(L, n);
  return 2;
}

// string.rep. Lua's own copies an empty text n times one by one, so
// string.rep("", 2^62) never ends; an empty result is made at once here.
// Any other result is bounded by the memory limit, and what it allocates
// counts against the budget.
int Rep(lua_State* L) {
  std::size_t l = 0, lsep = 0;
  const char* s = luaL_checklstring(L, 1, &l);
  lua_Integer n = luaL_checkinteger(L, 2);
  const char* sep = luaL_optlstring(L, 3, "", &lsep);
  if (n <= 0 || l + lsep == 0) {
    lua_pushliteral(L, "");
    return 1;
  }
  constexpr std::size_t kMaxSize =
      sizeof(std::size_t) < sizeof(lua_Integer) ? SIZE_MAX : static_cast<std::size_t>(LUA_MAXINTEGER);
  if (l + lsep < l || l + lsep > kMaxSize / static_cast<std::size_t>(n))
    return luaL_error(L, "resulting string too large");
  const std::size_t total = static_cast<std::size_t>(n) * l + static_cast<std::size_t>(n - 1) * lsep;
  luaL_Buffer b;
  char* p = luaL_buffinitsize(L, &b, total);
  while (n-- > 1) {
    std::memcpy(p, s, l);
    p += l;
    if (lsep > 0) {
      std::memcpy(p, sep, lsep);
      p += lsep;
    }
  }
  std::memcpy(p, s, l);
  luaL_pushresultsize(&b, total);
  return 1;
}

}  // namespace

void SetBoundedStringFunctions(lua_State* L) {
  lua_pushcfunction(L, Find);
  lua_setfield(L, -2, "find");
  lua_pushcfunction(L, MatchFn);
  lua_setfield(L, -2, "match");
  lua_pushcfunction(L, GMatchFn);
  lua_setfield(L, -2, "gmatch");
  lua_pushcfunction(L, GSub);
  lua_setfield(L, -2, "gsub");
  lua_pushcfunction(L, Rep);
  lua_setfield(L, -2, "rep");
}

}  // namespace mc::script
