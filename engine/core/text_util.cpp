// Text helpers: splitting, strict number parsing and small transforms.
#include "engine/core/text_util.h"

#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

namespace mc::text {

// Splits, parses and rewrites text given as views, returning new values and keeping no state
// between calls. The number parsers answer nullopt unless the whole input is a number in range, so
// a caller can tell a bad value from a real zero. Both integer widths share one template; the
// other helpers work byte by byte.
std::vector<std::string> Split(std::string_view s, char sep) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t pos = s.find(sep, start);
    if (pos == std::string_view::npos) pos = s.size();
    // Empty pieces are dropped: "a,,b" gives "a" and "b", and an empty input gives an empty list.
    if (pos > start) out.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
  return out;
}

// Each character of seps separates on its own, so ", " splits at commas and at spaces, not only at
// the pair.
std::vector<std::string> SplitAny(std::string_view s, std::string_view seps) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (start <= s.size()) {
    std::size_t pos = s.find_first_of(seps, start);
    if (pos == std::string_view::npos) pos = s.size();
    if (pos > start) out.emplace_back(s.substr(start, pos - start));
    start = pos + 1;
  }
  return out;
}

namespace {
template <typename T>
std::optional<T> ParseIntegral(std::string_view s) {
  if (s.empty()) return std::nullopt;
  std::size_t i = 0;
  bool neg = false;
  if (s[0] == '+' || s[0] == '-') {
    neg = s[0] == '-';
    i = 1;
  }
  if (i >= s.size()) return std::nullopt;
  // Accumulate negatively so the most negative value parses too.
  T value = 0;
  for (; i < s.size(); ++i) {
    char c = s[i];
    if (c < '0' || c > '9') return std::nullopt;
    T digit = static_cast<T>(c - '0');
    // Checks before multiplying, as signed overflow is undefined. For 32 bits and value
    // -214748364, digit 8 gives a bound of -214748364 and passes, reaching the minimum; digit 9
    // gives -214748363 and is refused.
    if (value < (std::numeric_limits<T>::min() + digit) / 10) return std::nullopt;
    value = static_cast<T>(value * 10 - digit);
  }
  if (!neg) {
    // The minimum has no positive counterpart: "-2147483648" parses as 32 bits, "2147483648" does
    // not.
    if (value == std::numeric_limits<T>::min()) return std::nullopt;
    value = static_cast<T>(-value);
  }
  return value;
}
}  // namespace

std::optional<std::int32_t> ParseInt(std::string_view s) { return ParseIntegral<std::int32_t>(s); }
std::optional<std::int64_t> ParseInt64(std::string_view s) { return ParseIntegral<std::int64_t>(s); }

std::optional<double> ParseDouble(std::string_view s) {
  if (s.empty()) return std::nullopt;
  // Only plain decimal notation: sign, digits, optional point and digits, optional exponent.
  std::size_t i = 0, n = s.size();
  if (s[i] == '+' || s[i] == '-') ++i;
  std::size_t digits = 0;
  while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
  if (i < n && s[i] == '.') {
    ++i;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++digits; }
  }
  // Digits on both sides of the point count together, so "5." and ".5" pass while "." and "-"
  // fail.
  if (digits == 0) return std::nullopt;
  if (i < n && (s[i] == 'e' || s[i] == 'E')) {
    ++i;
    if (i < n && (s[i] == '+' || s[i] == '-')) ++i;
    std::size_t exp = 0;
    while (i < n && std::isdigit(static_cast<unsigned char>(s[i]))) { ++i; ++exp; }
    if (exp == 0) return std::nullopt;
  }
  // Nothing may follow the number. The scan comes before strtod because that would also take
  // leading spaces, hex, "inf" and "nan".
  if (i != n) return std::nullopt;
  // strtod needs a terminating zero, which a view does not promise.
  std::string copy(s);
  char* end = nullptr;
  double v = std::strtod(copy.c_str(), &end);
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  // Too large for a double: strtod answers infinity, which no caller wants
  // as a configured value.
  if (std::isinf(v)) return std::nullopt;
  return v;
}

std::string ToLower(std::string_view s) {
  std::string out(s);
  // The cast matters: tolower is undefined for a negative char, which bytes above 127 can be.
  for (auto& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

bool Contains(std::string_view h, std::string_view n) { return h.find(n) != std::string_view::npos; }
bool StartsWith(std::string_view s, std::string_view p) { return s.substr(0, p.size()) == p; }
bool EndsWith(std::string_view s, std::string_view suf) {
  // The size test comes first, or the subtraction would wrap around and substr would throw.
  return s.size() >= suf.size() && s.substr(s.size() - suf.size()) == suf;
}

std::string RemoveAll(std::string_view s, char c) {
  std::string out;
  out.reserve(s.size());
  for (char ch : s)
    if (ch != c) out.push_back(ch);
  return out;
}

std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to) {
  // An empty pattern matches everywhere without moving start, so the loop below would never end.
  if (from.empty()) return std::string(s);
  std::string out;
  std::size_t start = 0;
  while (true) {
    std::size_t pos = s.find(from, start);
    if (pos == std::string_view::npos) break;
    out.append(s.substr(start, pos - start));
    out.append(to);
    // Continues after the match and never rescans inserted text: "aaa" with "aa" to "b" gives
    // "ba".
    start = pos + from.size();
  }
  out.append(s.substr(start));
  return out;
}

std::string PercentEncode(std::string_view s) {
  static const char* hex = "0123456789ABCDEF";
  std::string out;
  out.reserve(s.size());
  for (unsigned char c : s) {
    if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
      out += static_cast<char>(c);
    } else {
      out += '%';
      // High then low four bits of the byte: a space (0x20) becomes "%20", and a multi-byte UTF-8
      // character yields one such group per byte.
      out += hex[c >> 4];
      out += hex[c & 15];
    }
  }
  return out;
}

std::string Pad2(int v) {
  std::string s = std::to_string(v < 0 ? -v : v);
  // Pads the digits before the sign is added, so -5 gives "-05"; 123 stays as it is.
  if (s.size() < 2) s.insert(0, 2 - s.size(), '0');
  return v < 0 ? "-" + s : s;
}

}  // namespace mc::text
