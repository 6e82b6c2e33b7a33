// bit32: the bitwise library scripts written for Lua 5.2 expect, over
// unsigned 32-bit values. Arguments are numbers taken modulo 2^32; results
// are integers from 0 to 2^32 - 1.
#include <cstdint>

#include "engine/script/script.h"

namespace mc::script {
namespace {

using u32 = std::uint32_t;

// Binds the library's functions as small lambdas that read operands through Call, work on unsigned
// 32-bit words and push one result through c.out(). Operands pass through Call::Unsigned, which
// wraps them, while shift counts and field positions pass through Call::Integer, which clamps
// them. Left and right forms share one helper, the right form by negating the displacement.
u32 Shift(u32 r, long long disp) {
  // C++ leaves a shift by 32 or more undefined, so those distances are answered here.
  if (disp <= -32 || disp >= 32) return 0;
  return disp >= 0 ? r << disp : r >> -disp;
}

u32 Rotate(u32 r, long long disp) {
  // C++ % keeps the sign, hence the added 32: -1 gives 31, so one step right becomes 31 left.
  const unsigned d = static_cast<unsigned>(((disp % 32) + 32) % 32);
  // With d at 0 the right shift would be by 32, which is undefined.
  return d == 0 ? r : (r << d) | (r >> (32 - d));
}

// Field and width of extract/replace, checked as the 5.2 library did.
void FieldArgs(Call& c, int fi, int& field, int& width) {
  // The wide range lets a negative field reach the check below instead of being clamped to 0.
  const long long f = c.Integer(fi, INT32_MIN, INT32_MAX);
  const long long w = c.IsNil(fi + 1) ? 1 : c.Integer(fi + 1, INT32_MIN, INT32_MAX);
  if (f < 0) c.Fail(fi, "field cannot be negative");
  if (w <= 0) c.Fail(fi + 1, "width must be positive");
  if (f + w > 32) c.Fail("trying to access non-existent bits");
  field = static_cast<int>(f);
  width = static_cast<int>(w);
}

// A width of 32 needs its own case because 1u << 32 is undefined; Mask(4) is 0xF.
u32 Mask(int width) { return width >= 32 ? 0xFFFFFFFFu : ((1u << width) - 1u); }

u32 AndAll(Call& c) {
  // All ones is the identity of AND, so band() without arguments returns 0xFFFFFFFF and btest()
  // true.
  u32 r = 0xFFFFFFFFu;
  for (int i = 1; i <= c.count(); ++i) r &= c.Unsigned(i);
  return r;
}

}  // namespace

void OpenBit32(State& state) {
  const std::vector<std::pair<std::string, HostFunction>> fns = {
      {"band", [](Call& c) { c.out().Integer(AndAll(c)); }},
      {"btest", [](Call& c) { c.out().Bool(AndAll(c) != 0); }},
      {"bor",
       [](Call& c) {
         u32 r = 0;
         for (int i = 1; i <= c.count(); ++i) r |= c.Unsigned(i);
         c.out().Integer(r);
       }},
      {"bxor",
       [](Call& c) {
         u32 r = 0;
         for (int i = 1; i <= c.count(); ++i) r ^= c.Unsigned(i);
         c.out().Integer(r);
       }},
      {"bnot", [](Call& c) { c.out().Integer(static_cast<u32>(~c.Unsigned(1))); }},
      {"lshift", [](Call& c) { c.out().Integer(Shift(c.Unsigned(1), c.Integer(2, INT32_MIN, INT32_MAX))); }},
      {"rshift", [](Call& c) { c.out().Integer(Shift(c.Unsigned(1), -c.Integer(2, INT32_MIN, INT32_MAX))); }},
      {"arshift",
       [](Call& c) {
         const u32 r = c.Unsigned(1);
         const long long disp = c.Integer(2, INT32_MIN, INT32_MAX);
         // With a clear sign bit, or a shift to the left, the arithmetic shift equals the logical
         // one.
         if (disp < 0 || !(r & 0x80000000u)) {
           c.out().Integer(Shift(r, -disp));
         } else if (disp >= 32) {
           c.out().Integer(0xFFFFFFFFu);
         } else {
           // The OR fills the vacated top bits with ones: 0x80000000 by 4 gives 0x08000000 |
           // 0xF0000000 = 0xF8000000.
           c.out().Integer(static_cast<u32>((r >> disp) | ~(0xFFFFFFFFu >> disp)));
         }
       }},
      {"lrotate", [](Call& c) { c.out().Integer(Rotate(c.Unsigned(1), c.Integer(2, INT32_MIN, INT32_MAX))); }},
      {"rrotate", [](Call& c) { c.out().Integer(Rotate(c.Unsigned(1), -c.Integer(2, INT32_MIN, INT32_MAX))); }},
      {"extract",
       [](Call& c) {
         const u32 n = c.Unsigned(1);
         int f = 0, w = 0;
         FieldArgs(c, 2, f, w);
         // extract(0xABCD, 4, 8) shifts to 0xABC and masks to 0xBC.
         c.out().Integer((n >> f) & Mask(w));
       }},
      {"replace",
       [](Call& c) {
         const u32 n = c.Unsigned(1);
         const u32 v = c.Unsigned(2);
         int f = 0, w = 0;
         FieldArgs(c, 3, f, w);
         const u32 m = Mask(w);
         // Bits of v above the width are dropped: replace(0xABCD, 0x12, 4, 8) gives 0xA00D | 0x120
         // = 0xA12D.
         c.out().Integer((n & ~(m << f)) | ((v & m) << f));
       }},
  };
  state.SetGlobalTable("bit32", fns);
}

}  // namespace mc::script
