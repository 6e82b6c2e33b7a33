// Text helpers that every stored or configured text goes through.
#pragma once
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mc::text {

// Splits at every occurrence of `sep`, dropping empty pieces.
std::vector<std::string> Split(std::string_view s, char sep);
// Splits at every occurrence of any character of `seps`, dropping empty pieces.
std::vector<std::string> SplitAny(std::string_view s, std::string_view seps);

// Strict decimal parsers: optional sign, digits, nothing else (no spaces).
// They report failure instead of guessing, so callers can fall back to defaults.
std::optional<std::int32_t> ParseInt(std::string_view s);
std::optional<std::int64_t> ParseInt64(std::string_view s);
// Decimal number with an optional fraction and exponent, '.' as the point;
// fails when the value is beyond what a double holds.
std::optional<double> ParseDouble(std::string_view s);

std::string ToLower(std::string_view s);
bool Contains(std::string_view haystack, std::string_view needle);
bool StartsWith(std::string_view s, std::string_view prefix);
bool EndsWith(std::string_view s, std::string_view suffix);
// Removes every occurrence of character c.
std::string RemoveAll(std::string_view s, char c);
std::string ReplaceAll(std::string_view s, std::string_view from, std::string_view to);
// Percent-encodes every byte but letters, digits and "-_.~" (a URL query
// value or a form field).
std::string PercentEncode(std::string_view s);
// Zero-padded decimal of at least `width` digits.
std::string Pad2(int v);

}  // namespace mc::text
