// database_url.cpp - password spans of a libpq connection URL.
#include "server/database_url.h"

#include <cstring>

namespace mc::server {

// Finds the passwords inside a PostgreSQL URL so that they can be masked in a copy or overwritten
// in place. PasswordSpans does the search, and RedactPassword and BlankPassword act on the offsets
// it returns; text that is not such a URL has no spans and stays as it is.
bool IsPostgresUrl(std::string_view db) {
  return db.rfind("postgresql://", 0) == 0 || db.rfind("postgres://", 0) == 0;
}

std::vector<std::pair<std::size_t, std::size_t>> PasswordSpans(std::string_view url) {
  std::vector<std::pair<std::size_t, std::size_t>> spans;
  std::size_t scheme = url.find("://");
  if (!IsPostgresUrl(url) || scheme == std::string_view::npos) return spans;
  std::size_t start = scheme + 3;
  // libpq takes what comes before the first "@" as the user information,
  // unless a "/" comes first; its password follows the first ":".
  std::size_t end = url.find_first_of("@/", start);
  if (end != std::string_view::npos && url[end] == '@') {
    std::size_t colon = url.find(':', start);
    if (colon != std::string_view::npos && colon < end)
      spans.emplace_back(colon + 1, end - colon - 1);
    // Moving past the "@" keeps a "?" inside the user information from being taken for the start
    // of the query.
    start = end + 1;
  }
  std::size_t query = url.find('?', start);
  while (query != std::string_view::npos) {
    std::size_t key = query + 1;
    std::size_t next = url.find('&', key);
    std::string_view parameter =
        url.substr(key, next == std::string_view::npos ? std::string_view::npos : next - key);
    constexpr std::string_view kPassword = "password=";
    if (parameter.rfind(kPassword, 0) == 0) {
      spans.emplace_back(key + kPassword.size(), parameter.size() - kPassword.size());
    }
    query = next;
  }
  return spans;
}

std::string RedactPassword(std::string_view url) {
  std::string out;
  std::size_t at = 0;
  // Relies on the spans coming in ascending order without overlap, as PasswordSpans adds them.
  for (auto [offset, length] : PasswordSpans(url)) {
    out.append(url.substr(at, offset - at));
    out += "***";
    at = offset + length;
  }
  out.append(url.substr(at));
  return out;
}

void BlankPassword(char* url) {
  // Overwrites exactly the password's bytes, so the length and the terminating zero stay as they
  // were.
  for (auto [offset, length] : PasswordSpans(url)) std::memset(url + offset, 'x', length);
}

}  // namespace mc::server
