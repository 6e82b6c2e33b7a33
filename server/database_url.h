// database_url.h - telling a PostgreSQL connection URL from a SQLite path,
// and keeping its password out of log lines and the process list.
#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mc::server {

// "postgresql://..." or "postgres://...": the forms libpq reads as a URL.
bool IsPostgresUrl(std::string_view db);

// Where the password sits in a URL: after the user in "user:password@host",
// and the value of a "password=" query parameter (offset and length each).
std::vector<std::pair<std::size_t, std::size_t>> PasswordSpans(std::string_view url);

// The URL with every password replaced by "***", for log lines.
std::string RedactPassword(std::string_view url);

// Overwrites the password in place (a process's own argument, so the process
// list no longer shows it once the URL has been read).
void BlankPassword(char* url);

}  // namespace mc::server
