// main.cpp - mergecase-server: serves the game's saves, configuration and time
// over HTTP until SIGINT or SIGTERM; SIGHUP reopens the access log file.
//
//   mergecase-server --listen ADDR:PORT --db FILE|URL --config FILE
//                    [--threads N] [--db-connections N] [--max-data BYTES]
//                    [--sync normal|full] [--max-connections N] [--max-per-address N]
//                    [--access-log off|-|FILE] [--vacuum-every N] [--cache-mb N]
//                    [--allow-origin ORIGIN]... [--web DIR]
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "server/database_url.h"
#include "server/http_server.h"
#include "server/save_service.h"
#include "server/storage_factory.h"
#include "server/web_front.h"

namespace {

constexpr std::string_view kUsage =
    "usage: mergecase-server --listen ADDR:PORT --db FILE|URL --config FILE\n"
    "                        [--threads N] [--db-connections N] [--max-data BYTES]\n"
    "                        [--sync normal|full] [--max-connections N] [--max-per-address N]\n"
    "                        [--allow-origin ORIGIN]... [--web DIR]\n"
    "  --listen ADDR:PORT  numeric address to serve on (PORT 0 picks a free port;\n"
    "                      IPv6 as [::1]:PORT)\n"
    "  --db FILE           SQLite file holding the saves (created when missing)\n"
    "  --db URL            or a PostgreSQL database shared by several servers:\n"
    "                      postgresql://USER@HOST:PORT/DATABASE (the password is\n"
    "                      best kept in PGPASSFILE or PGPASSWORD, out of the\n"
    "                      process list)\n"
    "  --config FILE       configuration text served as getScore.php?name=config\n"
    "  --threads N         worker threads (default: one per core; on PostgreSQL\n"
    "                      with --cache-mb 0 four per core, 8 to 64)\n"
    "  --db-connections N  PostgreSQL: most connections held (default: the\n"
    "                      threads, 8 at least)\n"
    "  --commit-groups N   PostgreSQL: group transactions in flight at once\n"
    "                      (default 4)\n"
    "  --max-data BYTES    largest accepted save (default 1048576)\n"
    "  --sync normal|full  SQLite: normal (default): an answered upload survives a\n"
    "                      killed server; full: it also survives a power cut (one\n"
    "                      fsync per commit)\n"
    "  --max-connections N open connections (default 4096)\n"
    "  --max-per-address N open connections from one client address (default 256;\n"
    "                      0: no cap, for a server behind a proxy)\n"
    "  --access-log off|-|FILE  one line per request: off (default), - for standard\n"
    "                      error, or appended to FILE, reopened on SIGHUP\n"
    "  --vacuum-every N    PostgreSQL: vacuum the table after every N uploads\n"
    "                      (default 2000; 0: leave it to autovacuum)\n"
    "  --cache-mb N        PostgreSQL: memory for copies kept hot (default 256;\n"
    "                      0: every download reads the database)\n"
    "  --allow-origin ORIGIN  a page of ORIGIN (scheme://host[:port]) may use the\n"
    "                      saves from the browser (repeat for more origins)\n"
    "  --web DIR           also serve the game's built page from DIR (make web)\n";

struct Arguments {
  std::string address;
  int port = -1;
  std::string db;
  std::string config;
  int threads = 0;
  std::size_t dbConnections = 0;
  std::size_t maxData = 1 << 20;
  mc::server::SqliteSync sync = mc::server::SqliteSync::Normal;
  std::size_t maxConnections = 4096;
  std::size_t maxPerAddress = 256;
  std::string accessLog = "off";
  std::size_t vacuumEvery = 2000;
  std::size_t cacheMb = 256;
  int commitGroups = 0;
  std::vector<std::string> allowedOrigins;
  std::string webDir;
};

// Accepts a decimal number from low to high, both included, and nothing around it: from_chars must
// stop at the end of the text, so "12x", " 12" and "" are refused. A number too large for the type
// is an error rather than a wrapped value, as is a minus sign for an unsigned type.
template <typename Number>
std::optional<Number> ParseNumber(std::string_view text, Number low, Number high) {
  Number value{};
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || value < low || value > high) {
    return std::nullopt;
  }
  return value;
}

// "127.0.0.1:8080", "[::1]:8080", ":8080" (all addresses).
bool ParseListen(std::string_view text, Arguments& args) {
  // Splitting at the last colon leaves those of an IPv6 address in the host: "[::1]:8080" gives
  // "[::1]" and "8080", and the brackets then come off.
  std::size_t colon = text.rfind(':');
  if (colon == std::string_view::npos) return false;
  std::string_view host = text.substr(0, colon);
  if (host.size() >= 2 && host.front() == '[' && host.back() == ']') {
    host = host.substr(1, host.size() - 2);
  }
  auto port = ParseNumber<int>(text.substr(colon + 1), 0, 65535);
  if (!port) return false;
  args.address = host.empty() ? "0.0.0.0" : std::string(host);
  args.port = *port;
  return true;
}

std::optional<Arguments> ParseArguments(int argc, char** argv) {
  Arguments args;
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (i + 1 >= argc) {
      std::cerr << "mergecase-server: " << flag << " needs a value\n";
      return std::nullopt;
    }
    std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--listen") {
      ok = ParseListen(value, args);
    } else if (flag == "--db") {
      args.db = value;
      ok = !value.empty();
      if (mc::server::IsPostgresUrl(value)) {
        // Taken: the process list need not show the password any longer.
        mc::server::BlankPassword(argv[i]);
        value = "(a connection URL)";
      }
    } else if (flag == "--config") {
      args.config = value;
      ok = !value.empty();
    } else if (flag == "--threads") {
      auto threads = ParseNumber<int>(value, 0, 1024);
      ok = threads.has_value();
      if (ok) args.threads = *threads;
    } else if (flag == "--db-connections") {
      auto connections = ParseNumber<std::size_t>(value, 1, 1024);
      ok = connections.has_value();
      if (ok) args.dbConnections = *connections;
    } else if (flag == "--max-connections") {
      auto connections = ParseNumber<std::size_t>(value, 1, 1 << 20);
      ok = connections.has_value();
      if (ok) args.maxConnections = *connections;
    } else if (flag == "--max-per-address") {
      auto connections = ParseNumber<std::size_t>(value, 0, 1 << 20);
      ok = connections.has_value();
      if (ok) args.maxPerAddress = *connections;
    } else if (flag == "--max-data") {
      auto bytes = ParseNumber<std::size_t>(value, 1, std::size_t{256} << 20);
      ok = bytes.has_value();
      if (ok) args.maxData = *bytes;
    } else if (flag == "--access-log") {
      args.accessLog = value;
      ok = !value.empty();
    } else if (flag == "--vacuum-every") {
      auto every = ParseNumber<std::size_t>(value, 0, std::size_t{1} << 30);
      ok = every.has_value();
      if (ok) args.vacuumEvery = *every;
    } else if (flag == "--commit-groups") {
      auto groups = ParseNumber<int>(value, 1, 256);
      ok = groups.has_value();
      if (ok) args.commitGroups = *groups;
    } else if (flag == "--cache-mb") {
      auto mb = ParseNumber<std::size_t>(value, 0, std::size_t{1} << 20);
      ok = mb.has_value();
      if (ok) args.cacheMb = *mb;
    } else if (flag == "--sync") {
      ok = value == "normal" || value == "full";
      args.sync = value == "full" ? mc::server::SqliteSync::Full : mc::server::SqliteSync::Normal;
    } else if (flag == "--allow-origin") {
      ok = mc::server::WebFront::ValidOrigin(value);
      if (ok) args.allowedOrigins.emplace_back(value);
    } else if (flag == "--web") {
      std::error_code ec;
      ok = std::filesystem::is_directory(std::string(value), ec);
      if (ok) args.webDir = value;
    } else {
      std::cerr << "mergecase-server: unknown option " << flag << "\n";
      return std::nullopt;
    }
    if (!ok) {
      std::cerr << "mergecase-server: bad value for " << flag << ": " << value << "\n";
      return std::nullopt;
    }
  }
  if (args.port < 0 || args.db.empty() || args.config.empty()) {
    std::cerr << "mergecase-server: --listen, --db and --config are required\n";
    return std::nullopt;
  }
  return args;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
    std::cout << kUsage;
    return 0;
  }
  auto args = ParseArguments(argc, argv);
  if (!args) {
    std::cerr << kUsage;
    return 2;
  }

  // Block the signals before any thread starts, so every worker inherits the
  // mask and the main thread alone takes them, in sigwait below.
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  sigaddset(&signals, SIGHUP);
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // Request lines: none by default (at full load they would be hundreds of
  // megabytes a minute), standard error, or a file that rotation moves away
  // and SIGHUP reopens. Errors, start and stop always go to standard error.
  std::unique_ptr<mc::server::LogFile> accessFile;
  mc::server::LogSink accessLog;
  if (args->accessLog == "-") {
    accessLog = mc::server::LogToStderr;
  } else if (args->accessLog != "off") {
    accessFile = std::make_unique<mc::server::LogFile>(args->accessLog);
    if (!accessFile->ok()) {
      std::cerr << "mergecase-server: cannot open the access log " << args->accessLog << ": "
                << accessFile->error() << "\n";
      return 1;
    }
    accessLog = accessFile->Sink();
  }

  // On SQLite a worker is busy while it serves; on PostgreSQL without copies
  // in memory it mostly waits for the database's answer, so more workers than
  // cores keep the cores busy. One database connection per worker at least:
  // a worker never waits for one.
  // On PostgreSQL with copies kept in memory no worker waits for the
  // database either: uploads wait for their group commit and downloads for
  // the listening connection, each parked without a thread.
  const bool postgres = mc::server::IsPostgresUrl(args->db);
  int threads = args->threads;
  if (threads == 0) {
    int cores = mc::server::UsableCores();
    threads = postgres && args->cacheMb == 0 ? std::clamp(4 * cores, 8, 64) : cores;
  }
  mc::server::StorageSettings storageSettings;
  storageSettings.sync = args->sync;
  // Group commits, the listening connection and the vacuum want a few of
  // their own beside the workers.
  storageSettings.connections = args->dbConnections > 0
                                    ? args->dbConnections
                                    : std::max<std::size_t>(static_cast<std::size_t>(threads), 8);
  storageSettings.vacuumEvery = args->vacuumEvery;
  storageSettings.cacheBytes = args->cacheMb << 20;
  storageSettings.commitGroups = args->commitGroups;
  auto storage = mc::server::OpenStorage(args->db, storageSettings);
  if (!storage->ok()) {
    std::cerr << "mergecase-server: cannot use the database " << storage->Describe() << "\n";
    return 1;
  }
  mc::server::LogToStderr("storage: " + storage->Describe());
  mc::server::ServiceOptions serviceOptions;
  serviceOptions.configPath = args->config;
  serviceOptions.maxDataBytes = args->maxData;
  mc::server::SaveService service(*storage, serviceOptions);

  mc::server::HttpServerOptions httpOptions;
  httpOptions.address = args->address;
  httpOptions.port = args->port;
  httpOptions.threads = threads;
  httpOptions.maxConnections = args->maxConnections;
  httpOptions.maxConnectionsPerAddress = args->maxPerAddress;
  httpOptions.accessLog = accessLog;
  // The request bound follows the data bound: a save of the largest accepted
  // size still fits when every byte of it is percent-encoded.
  httpOptions.maxRequestBytes = std::max(httpOptions.maxRequestBytes, 3 * args->maxData + (64 << 10));
  // Browsers: the cross-origin headers for the allowed origins, and the page.
  mc::server::WebFrontOptions webOptions;
  webOptions.allowedOrigins = args->allowedOrigins;
  webOptions.webDir = args->webDir;
  mc::server::WebFront front(service, webOptions);
  if (!webOptions.allowedOrigins.empty() || !webOptions.webDir.empty()) {
    httpOptions.handler = [&front](mc::server::HttpRequest r, mc::server::SaveService::Reply reply) {
      front.HandleAsync(std::move(r), std::move(reply));
    };
  }
  mc::server::HttpServer server(service, httpOptions);
  if (!server.Start()) {
    std::cerr << "mergecase-server: cannot listen on " << args->address << ":" << args->port << "\n";
    return 1;
  }
  bool v6 = args->address.find(':') != std::string::npos;
  std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", args->address.c_str(), v6 ? "]" : "",
              server.Port());
  std::fflush(stdout);

  while (true) {
    int received = 0;
    if (sigwait(&signals, &received) != 0) continue;
    if (received == SIGHUP) {
      if (!accessFile) continue;
      if (accessFile->Reopen()) {
        mc::server::LogToStderr("mergecase-server: reopened the access log " + accessFile->path());
      } else {
        mc::server::LogToStderr("mergecase-server: cannot reopen the access log " +
                                accessFile->path() + ": " + accessFile->error() +
                                "; still writing to the old one");
      }
      continue;
    }
    mc::server::LogToStderr("mergecase-server: stopping on signal " + std::to_string(received));
    break;
  }
  server.Stop();
  mc::server::LogToStderr("mergecase-server: stopped");
  return 0;
}
