// form_codec.cpp - URL-encoded fields.
#include "server/form_codec.h"

namespace mc::server {

namespace {

// Gives 0 to 15, or -1 for a character that is no hex digit, which PercentDecode turns into
// failure.
int HexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

bool IsUnreserved(unsigned char c) {
  return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
         c == '-' || c == '.' || c == '_' || c == '~';
}

}  // namespace

// "a%2Bb+c" becomes "a+b c" with `plusIsSpace`, because an escaped plus is written directly and
// never reaches the '+' test.
std::optional<std::string> PercentDecode(std::string_view text, bool plusIsSpace) {
  // Written straight into a buffer of the input's size (the output is never
  // longer): a save of 20 KB is mostly escapes, and this runs on every upload.
  std::string out(text.size(), '\0');
  char* to = out.data();
  const char* from = text.data();
  const char* const end = from + text.size();
  while (from < end) {
    const char c = *from;
    if (c == '%') {
      // Checked before from[1] and from[2] are read: "%4" leaves two characters and fails.
      if (end - from < 3) return std::nullopt;  // needs two hex digits
      const int high = HexValue(from[1]);
      const int low = HexValue(from[2]);
      if (high < 0 || low < 0) return std::nullopt;
      *to++ = static_cast<char>(high * 16 + low);
      from += 3;
    } else {
      *to++ = c == '+' && plusIsSpace ? ' ' : c;
      ++from;
    }
  }
  // Cuts the unused tail: "%41" reserves three bytes and keeps one, "A".
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

std::string PercentEncode(std::string_view text) {
  static const char kHex[] = "0123456789ABCDEF";
  std::string out(text.size() * 3, '\0');
  char* to = out.data();
  // Unsigned, so bytes from 0x80 up give valid kHex indexes: 0xE9 gives 14 and 9, hence "%E9".
  for (unsigned char c : text) {
    if (IsUnreserved(c)) {
      *to++ = static_cast<char>(c);
    } else {
      to[0] = '%';
      to[1] = kHex[c >> 4];
      to[2] = kHex[c & 15];
      to += 3;
    }
  }
  out.resize(static_cast<std::size_t>(to - out.data()));
  return out;
}

std::optional<FormFields> ParseForm(std::string_view text) {
  FormFields fields;
  while (!text.empty()) {
    std::size_t amp = text.find('&');
    std::string_view piece = text.substr(0, amp);
    text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
    if (piece.empty()) continue;
    // Splitting comes before decoding, so an escaped '&' or '=' stays data. Only the first '='
    // divides: "a=b=c" gives "a" the value "b=c".
    std::size_t eq = piece.find('=');
    auto key = PercentDecode(piece.substr(0, eq));
    auto value = PercentDecode(eq == std::string_view::npos ? std::string_view()
                                                            : piece.substr(eq + 1));
    if (!key || !value) return std::nullopt;
    // Keys are compared decoded, so "a=1&%61=2" leaves one field, "a" with "2".
    fields.insert_or_assign(std::move(*key), std::move(*value));
  }
  return fields;
}

std::string EncodeForm(const std::vector<std::pair<std::string, std::string>>& fields) {
  std::string out;
  for (const auto& [key, value] : fields) {
    // `out` is empty only before the first field, since even an empty key and value add '='.
    if (!out.empty()) out.push_back('&');
    out += PercentEncode(key);
    out.push_back('=');
    out += PercentEncode(value);
  }
  return out;
}

// Both parts are views into the caller's text, which must outlive them.
RequestTarget SplitTarget(std::string_view target) {
  std::size_t question = target.find('?');
  if (question == std::string_view::npos) return {target, {}};
  return {target.substr(0, question), target.substr(question + 1)};
}

// A path ending in '/' gives an empty segment; one without a slash is returned whole.
std::string_view LastPathSegment(std::string_view path) {
  std::size_t slash = path.rfind('/');
  return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

}  // namespace mc::server
