// form_codec.h - URL-encoded query strings and form bodies
// (application/x-www-form-urlencoded), both ways.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mc::server {

// Percent-decodes `text`, reading '+' as a space as forms write it (a path
// keeps its '+': `plusIsSpace` false). Fails when a '%' is not followed by
// two hex digits; every other byte passes through unchanged.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace = true);

// Encodes every byte except letters, digits and "-._~" as %XX, the way the
// game's web client escapes form fields.
std::string PercentEncode(std::string_view text);

// Decoded fields of "a=1&b=2". A piece without '=' is a field with an empty
// value, empty pieces are skipped, and a repeated field keeps its last value.
// Fails when any piece is not valid percent-encoding.
using FormFields = std::map<std::string, std::string, std::less<>>;
std::optional<FormFields> ParseForm(std::string_view text);

// Builds "a=1&b=2" from fields, each key and value percent-encoded.
std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields);

// "path?query" split at the first '?'; the query is empty when there is none.
struct RequestTarget {
  std::string_view path;
  std::string_view query;
};
RequestTarget SplitTarget(std::string_view target);

// The part of `path` after its last '/': the game addresses the server below
// a base address of its own, so only the last segment names the request.
std::string_view LastPathSegment(std::string_view path);

}  // namespace mc::server
