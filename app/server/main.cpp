// main.cpp - mergecase-server: serves the game's saves, configuration and time
// over HTTP until SIGINT or SIGTERM.
//
//   mergecase-server --listen ADDR:PORT --db FILE|URL --config FILE
//                    [--threads N] [--db-connections N] [--max-data BYTES]
//                    [--sync normal|full] [--max-connections N] [--max-per-address N]
//                    [--allow-origin ORIGIN]... [--web DIR]
#include <signal.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <filesystem>
#include <iostream>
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
    "                      four per core, 8 to 64)\n"
    "  --db-connections N  PostgreSQL: most connections held (default: the threads)\n"
    "  --max-data BYTES    largest accepted save (default 1048576)\n"
    "  --sync normal|full  SQLite: normal (default): an answered upload survives a\n"
    "                      killed server; full: it also survives a power cut (one\n"
    "                      fsync per commit)\n"
    "  --max-connections N open connections (default 4096)\n"
    "  --max-per-address N open connections from one client address (default 256;\n"
    "                      0: no cap, for a server behind a proxy)\n"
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
  std::vector<std::string> allowedOrigins;
  std::string webDir;
};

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

  // Block the stop signals before any thread starts, so every worker inherits
  // the mask and the main thread alone takes them, in sigwait below.
  sigset_t stopSignals;
  sigemptyset(&stopSignals);
  sigaddset(&stopSignals, SIGINT);
  sigaddset(&stopSignals, SIGTERM);
  pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
  signal(SIGPIPE, SIG_IGN);

  // On SQLite a worker is busy while it serves; on PostgreSQL it mostly waits
  // for the database's answer, so more workers than cores keep the cores
  // busy. One database connection per worker: a worker never waits for one.
  int threads = args->threads;
  if (threads == 0) {
    int cores = mc::server::UsableCores();
    threads = mc::server::IsPostgresUrl(args->db) ? std::clamp(4 * cores, 8, 64) : cores;
  }
  mc::server::StorageSettings storageSettings;
  storageSettings.sync = args->sync;
  storageSettings.connections =
      args->dbConnections > 0 ? args->dbConnections : static_cast<std::size_t>(threads);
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
  // The request bound follows the data bound: a save of the largest accepted
  // size still fits when every byte of it is percent-encoded.
  httpOptions.maxRequestBytes = std::max(httpOptions.maxRequestBytes, 3 * args->maxData + (64 << 10));
  // Browsers: the cross-origin headers for the allowed origins, and the page.
  mc::server::WebFrontOptions webOptions;
  webOptions.allowedOrigins = args->allowedOrigins;
  webOptions.webDir = args->webDir;
  mc::server::WebFront front(service, webOptions);
  httpOptions.handler = [&front](const mc::server::HttpRequest& r) { return front.Handle(r); };
  mc::server::HttpServer server(service, httpOptions);
  if (!server.Start()) {
    std::cerr << "mergecase-server: cannot listen on " << args->address << ":" << args->port << "\n";
    return 1;
  }
  bool v6 = args->address.find(':') != std::string::npos;
  std::printf("listening on %s%s%s:%d\n", v6 ? "[" : "", args->address.c_str(), v6 ? "]" : "",
              server.Port());
  std::fflush(stdout);

  int received = 0;
  while (sigwait(&stopSignals, &received) != 0) {
  }
  std::cerr << "mergecase-server: stopping on signal " << received << "\n";
  server.Stop();
  return 0;
}
