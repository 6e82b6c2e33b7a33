// migrate_main.cpp - mergecase-migrate: copies every device's copy from one
// save-server store into another (SQLite file to PostgreSQL, or back), then
// counts and checksums both, so the operator knows the copy is whole.
//
//   mergecase-migrate --from DB --to DB [--page N]
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>
#include <string_view>

#include "server/database_url.h"
#include "server/storage_factory.h"
#include "server/store_copy.h"

namespace {

// Moves the records of one store into another and compares the two afterwards. main reads the
// options, opens both ends with the same settings, turns down a target that already holds copies,
// leaves the transfer to CopyRecords and then compares a Summarize of each end. Progress goes to
// standard output through Say, failures to standard error. The exit code is 0 for a match or for
// help, 1 when the run fails or the stores differ, and 2 for a bad command line.
constexpr std::string_view kUsage =
    "usage: mergecase-migrate --from DB --to DB [--page N]\n"
    "  DB is a SQLite file or a PostgreSQL URL (postgresql://USER@HOST:PORT/DATABASE;\n"
    "  the password is best kept in PGPASSFILE or PGPASSWORD).\n"
    "  Copies every copy of --from into --to, which must hold none yet, one\n"
    "  transaction per page of N copies (default 256), then counts and checksums\n"
    "  both stores. Stop the servers first: uploads during the copy would make\n"
    "  the stores differ. Exit code 0 when both hold the same copies.\n";

void Say(const std::string& line) { std::printf("migrate: %s\n", line.c_str()); }

int Fail(const std::string& line) {
  std::fprintf(stderr, "migrate: %s\n", line.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  std::string from, to;
  std::size_t page = 256;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--help" || flag == "-h") {
      std::cout << kUsage;
      return 0;
    }
    // Runs before the flag is recognised, since each option but help takes a value; a misspelt
    // last option is therefore told that it needs one.
    if (i + 1 >= argc) {
      std::cerr << "mergecase-migrate: " << flag << " needs a value\n" << kUsage;
      return 2;
    }
    // value must be copied out before BlankPassword gets argv[i], so that from and to keep the URL
    // as it was typed.
    std::string value = argv[++i];
    if (mc::server::IsPostgresUrl(value)) mc::server::BlankPassword(argv[i]);
    if (flag == "--from") {
      from = value;
    } else if (flag == "--to") {
      to = value;
    } else if (flag == "--page") {
      // from_chars stops at the first character that is no digit, so the end must be checked too:
      // "256k" yields 256 but leaves end at the k and is refused.
      auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), page);
      if (error != std::errc() || end != value.data() + value.size() || page < 1 || page > 100000) {
        std::cerr << "mergecase-migrate: bad value for --page: " << value << "\n" << kUsage;
        return 2;
      }
    } else {
      std::cerr << "mergecase-migrate: unknown option " << flag << "\n" << kUsage;
      return 2;
    }
  }
  if (from.empty() || to.empty()) {
    std::cerr << "mergecase-migrate: --from and --to are required\n" << kUsage;
    return 2;
  }
  // Opening a SQLite path creates the file: a mistyped source would look
  // like an empty store and "copy" nothing.
  if (!mc::server::IsPostgresUrl(from) && !std::filesystem::exists(from)) {
    return Fail("no SQLite file at " + from);
  }

  mc::server::StorageSettings settings;
  settings.connections = 2;
  settings.cacheBytes = 0;  // the tool reads whole pages, never a download
  settings.log = [](std::string_view line) {
    std::fprintf(stderr, "migrate: %.*s\n", static_cast<int>(line.size()), line.data());
  };
  auto source = mc::server::OpenStorage(from, settings);
  auto target = mc::server::OpenStorage(to, settings);
  if (!source->ok()) return Fail("cannot open " + source->Describe());
  if (!target->ok()) return Fail("cannot open " + target->Describe());
  Say("from " + source->Describe() + " to " + target->Describe());

  // An empty result is a failed count and is kept apart from zero, the one value that lets the
  // copy begin.
  auto held = target->Count();
  if (!held) return Fail("cannot count the copies in " + target->Describe());
  if (*held > 0) {
    return Fail(target->Describe() + " already holds " + std::to_string(*held) +
                " copies; migrate into an empty store");
  }

  auto start = std::chrono::steady_clock::now();
  std::string error;
  auto copied = mc::server::CopyRecords(*source, *target, error, page);
  if (!copied) return Fail(error);
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  char took[32];
  std::snprintf(took, sizeof took, "%.1f", seconds);
  Say("copied " + std::to_string(*copied) + " copies in " + took + " s");

  // Both ends are read after the copy, so the comparison rests on what the stores hold now and not
  // on the number CopyRecords returned.
  auto before = mc::server::Summarize(*source, page);
  auto after = mc::server::Summarize(*target, page);
  if (!before) return Fail("cannot read back " + source->Describe());
  if (!after) return Fail("cannot read back " + target->Describe());
  auto line = [](const char* which, const mc::server::StoreSummary& summary) {
    return std::string(which) + ": " + std::to_string(summary.records) + " copies, " +
           std::to_string(summary.bytes) + " bytes, checksum " + summary.ChecksumText();
  };
  Say(line("source", *before));
  Say(line("target", *after));
  // Nothing is undone here: the target keeps what it received, and the Count test above turns the
  // next run away until the target is empty.
  if (!(*before == *after)) return Fail("the stores differ: the copy is not whole");
  Say("the stores match");
  return 0;
}
