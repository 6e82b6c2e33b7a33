// server_load.cpp - load run of the save server: many keep-alive clients
// uploading and downloading cloud copies over loopback, for a bounded time.
// Prints requests per second and latency percentiles.
//
//   bench_server_load [--clients 64] [--seconds 5] [--size 20480]
//                     [--upload-percent 50] [--threads 0]
//                     [--storage sqlite|memory|postgresql] [--db URL]
//                     [--target 127.0.0.1:PORT]... [--rate R] [--log]
//                     [--names N] [--requests N]
// --storage postgresql serves in process from the database at --db; each
// --target names a server already running (several: the clients take turns,
// as behind a load balancer).
// Without --rate every client sends its next request as soon as the last one
// is answered (the most the server can take). With --rate the clients share R
// requests per second on a fixed schedule, and latency counts from the moment
// a request was due, so a server that falls behind shows it.
// --names N shares N names among all clients (each request picks one at
// random) instead of four names per client; --requests N ends the run after
// N requests in all instead of after --seconds (a run of a fixed amount of
// uploads, as the database-size figures need).
#include <sched.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "server/database_url.h"
#include "server/form_codec.h"
#include "server/http_client.h"
#include "server/http_server.h"
#include "server/memory_storage.h"
#include "server/postgres_storage.h"
#include "server/save_service.h"
#include "server/sqlite_storage.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Settings {
  int clients = 64;
  double seconds = 5;
  std::size_t size = 20 * 1024;
  int uploadPercent = 50;
  int threads = 0;
  std::string storage = "sqlite";
  std::string db;
  std::vector<std::pair<std::string, int>> targets;
  double rate = 0;
  bool log = false;
  int names = 0;       // 0: kNamesPerClient of each client's own
  long requests = 0;   // 0: run for `seconds`
};

// The hard bounds: a run never lasts longer or opens more connections.
constexpr double kMaxSeconds = 120;
constexpr int kMaxClients = 1024;
constexpr int kNamesPerClient = 4;
constexpr int kMaxNames = 1 << 20;
constexpr long kMaxRequests = 100'000'000;

// Cores this process may run on (fewer than the machine's under taskset).
int UsableCores() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

void Usage() {
  std::fprintf(stderr,
               "usage: bench_server_load [--clients N] [--seconds S] [--size BYTES]\n"
               "                         [--upload-percent P] [--threads N]\n"
               "                         [--storage sqlite|memory|postgresql] [--db URL]\n"
               "                         [--target ADDR:PORT]... [--rate REQUESTS_PER_SECOND] [--log]\n"
               "                         [--names N] [--requests N]\n"
               "  --target runs against servers already listening on loopback addresses\n");
}

// The whole text has to be the number: "5" passes, while "5s", " 5" and an empty text fail, as
// does a value too large for T. The caller checks the range.
template <typename T>
bool ParseValue(std::string_view text, T& out) {
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), out);
  return error == std::errc() && end == text.data() + text.size();
}

bool ParseSettings(int argc, char** argv, Settings& s) {
  for (int i = 1; i < argc; ++i) {
    std::string_view flag = argv[i];
    if (flag == "--log") {
      s.log = true;
      continue;
    }
    if (i + 1 >= argc) return false;
    std::string_view value = argv[++i];
    bool ok = true;
    if (flag == "--clients") {
      ok = ParseValue(value, s.clients) && s.clients > 0 && s.clients <= kMaxClients;
    } else if (flag == "--seconds") {
      ok = ParseValue(value, s.seconds) && s.seconds > 0 && s.seconds <= kMaxSeconds;
    } else if (flag == "--size") {
      ok = ParseValue(value, s.size) && s.size >= 64 && s.size <= (1u << 20);
    } else if (flag == "--upload-percent") {
      ok = ParseValue(value, s.uploadPercent) && s.uploadPercent >= 0 && s.uploadPercent <= 100;
    } else if (flag == "--threads") {
      ok = ParseValue(value, s.threads) && s.threads >= 0;
    } else if (flag == "--names") {
      ok = ParseValue(value, s.names) && s.names > 0 && s.names <= kMaxNames;
    } else if (flag == "--requests") {
      ok = ParseValue(value, s.requests) && s.requests > 0 && s.requests <= kMaxRequests;
    } else if (flag == "--rate") {
      ok = ParseValue(value, s.rate) && s.rate >= 0;
    } else if (flag == "--storage") {
      s.storage = value;
      ok = value == "sqlite" || value == "memory" || value == "postgresql";
    } else if (flag == "--db") {
      s.db = value;
      ok = mc::server::IsPostgresUrl(value);
    } else if (flag == "--target") {
      std::size_t colon = value.rfind(':');
      int port = 0;
      ok = colon != std::string_view::npos && ParseValue(value.substr(colon + 1), port);
      std::string host(value.substr(0, colon));
      // Load goes to this machine only.
      ok = ok && (host.rfind("127.", 0) == 0 || host == "localhost" || host == "::1");
      if (ok) s.targets.emplace_back(host, port);
    } else {
      ok = false;
    }
    if (!ok) return false;
  }
  return s.storage != "postgresql" || !s.db.empty() || !s.targets.empty();
}

// A cloud copy of the given size: "2.0" and key=value lines like the game's.
std::string CloudCopy(int client, long version, std::size_t size) {
  std::string text = "2.0\nVersion=!" + std::to_string(version) + "\nClient=!" + std::to_string(client) + "\n";
  // Adds lines until the text is at least the wanted size; the cut below then makes it exactly
  // that size, with a newline as its last byte. The exact length matters because RunClient checks
  // downloads against it.
  for (int line = 0; text.size() < size; ++line) {
    text += "Board" + std::to_string(line) + "=crate_1,bread_" + std::to_string(line % 7) +
            ",!" + std::to_string(line * 37 % 1000) + ";coffee_2,empty\n";
  }
  text.resize(size - 1);
  text.push_back('\n');
  return text;
}

// The form of an upload of CloudCopy(client, version, size) for `name`,
// encoded as EncodeForm would, without encoding the board lines (the same in
// every copy of a size) again for every upload: they are encoded once.
class UploadForms {
 public:
  explicit UploadForms(std::size_t size) : size_(size) {
    std::string lines;
    for (int line = 0; lines.size() < size; ++line) {
      lines += "Board" + std::to_string(line) + "=crate_1,bread_" + std::to_string(line % 7) + ",!" +
               std::to_string(line * 37 % 1000) + ";coffee_2,empty\n";
    }
    // encodedAt_[i]: where the encoding of the first i bytes ends.
    encodedAt_.reserve(lines.size() + 1);
    for (char c : lines) {
      encodedAt_.push_back(encoded_.size());
      encoded_ += mc::server::PercentEncode(std::string_view(&c, 1));
    }
    encodedAt_.push_back(encoded_.size());
  }
  std::string Form(const std::string& name, int client, long version) const {
    const std::string head = "2.0\nVersion=!" + std::to_string(version) + "\nClient=!" + std::to_string(client) + "\n";
    std::string form = "name=" + mc::server::PercentEncode(name) + "&data=" + mc::server::PercentEncode(head);
    const std::size_t rest = size_ - 1 - std::min(head.size(), size_ - 1);
    form.append(encoded_, 0, encodedAt_[std::min(rest, encodedAt_.size() - 1)]);
    form += "%0A";
    return form;
  }

 private:
  std::size_t size_;
  std::string encoded_;
  std::vector<std::size_t> encodedAt_;
};

struct ClientResult {
  std::vector<float> latencyUs;
  std::vector<float> uploadUs, downloadUs;  // the same, by kind
  long uploads = 0;
  long downloads = 0;
  long errors = 0;
};

void RunClient(const Settings& s, const UploadForms& forms, const std::string& host, int port, int index,
               std::atomic<bool>& go, Clock::time_point& deadline, std::atomic<long>& claimed,
               ClientResult& result) {
  mc::server::HttpClient client(host, port, 10000);
  std::mt19937 random(static_cast<unsigned>(index) * 7919u + 1);
  std::uniform_int_distribution<int> percent(0, 99);
  // Shared names ("load-nK") or four of this client's own ("load-cC-nK").
  const bool shared = s.names > 0;
  const std::string prefix = shared ? std::string("load-n") : "load-c" + std::to_string(index) + "-n";
  std::uniform_int_distribution<int> pick(0, shared ? s.names - 1 : kNamesPerClient - 1);
  // Every name exists before the clock starts, so downloads find a copy.
  for (int n = shared ? index : 0; n < (shared ? s.names : kNamesPerClient); n += shared ? s.clients : 1) {
    auto reply = client.PostForm("/vesperin/addScore.php",
                                 {{"name", prefix + std::to_string(n)}, {"data", CloudCopy(index, 0, s.size)}});
    if (!reply || reply->status != 200) ++result.errors;
  }
  while (!go.load()) std::this_thread::yield();
  result.latencyUs.reserve(200000);
  // Paced clients start spread over one interval, so the load is even.
  const auto interval = std::chrono::duration_cast<Clock::duration>(
      std::chrono::duration<double>(s.rate > 0 ? s.clients / s.rate : 0));
  auto due = Clock::now() + interval * index / s.clients;
  for (long i = 1;; ++i) {
    if (s.rate > 0) {
      std::this_thread::sleep_until(due);
    } else {
      due = Clock::now();
    }
    auto start = due;
    due += interval;
    if (Clock::now() >= deadline) break;
    if (s.requests > 0 && claimed.fetch_add(1) >= s.requests) break;
    std::string name = prefix + std::to_string(shared ? pick(random) : static_cast<int>(i % kNamesPerClient));
    bool ok;
    const bool upload = percent(random) < s.uploadPercent;
    if (upload) {
      auto reply = client.PostEncodedForm("/vesperin/addScore.php", forms.Form(name, index, i));
      ok = reply && reply->status == 200;
      ++result.uploads;
    } else {
      auto reply = client.Get("/vesperin/getScore.php?name=" + name);
      ok = reply && reply->status == 200 && reply->body.size() == s.size;
      ++result.downloads;
    }
    auto micros = std::chrono::duration<float, std::micro>(Clock::now() - start).count();
    result.latencyUs.push_back(micros);
    (upload ? result.uploadUs : result.downloadUs).push_back(micros);
    if (!ok) ++result.errors;
  }
}

// Expects ascending microseconds and returns milliseconds. The index is rounded down without
// interpolation: p99 of 1000 samples is 0.99 * 999 = 989.01, so element 989.
double Percentile(const std::vector<float>& sorted, double p) {
  if (sorted.empty()) return 0;
  std::size_t at = static_cast<std::size_t>(p / 100.0 * static_cast<double>(sorted.size() - 1));
  return sorted[at] / 1000.0;
}

}  // namespace

int main(int argc, char** argv) {
  Settings s;
  if (!ParseSettings(argc, argv, s)) {
    Usage();
    return 2;
  }

  // The in-process server, unless a running one was named.
  std::string tempDir;
  std::unique_ptr<mc::server::Storage> storage;
  std::unique_ptr<mc::server::SaveService> service;
  std::unique_ptr<mc::server::HttpServer> server;
  std::atomic<long> logLines{0};
  std::vector<std::pair<std::string, int>> targets = s.targets;
  if (targets.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "mc_server_load_XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {
      std::perror("mkdtemp");
      return 1;
    }
    tempDir = pattern;
    if (s.storage == "memory") {
      storage = std::make_unique<mc::server::MemoryStorage>();
    } else if (s.storage == "postgresql") {
      mc::server::PostgresOptions options;
      options.connections = static_cast<std::size_t>(s.threads > 0 ? s.threads : UsableCores());
      storage = std::make_unique<mc::server::PostgresStorage>(s.db, options);
      if (!storage->ok()) return 1;
    } else {
      auto sqlite = std::make_unique<mc::server::SqliteStorage>(tempDir + "/load.db");
      if (!sqlite->ok()) return 1;
      storage = std::move(sqlite);
    }
    mc::server::LogSink sink;
    if (!s.log) sink = [&logLines](std::string_view) { logLines.fetch_add(1, std::memory_order_relaxed); };
    mc::server::ServiceOptions serviceOptions;
    serviceOptions.configPath = tempDir + "/config.txt";
    serviceOptions.log = sink;
    service = std::make_unique<mc::server::SaveService>(*storage, serviceOptions);
    mc::server::HttpServerOptions httpOptions;
    httpOptions.threads = s.threads;
    httpOptions.log = sink;
    server = std::make_unique<mc::server::HttpServer>(*service, httpOptions);
    if (!server->Start()) return 1;
    targets.emplace_back("127.0.0.1", server->Port());
  }

  std::string pace = s.rate > 0 ? "paced at " + std::to_string(static_cast<long>(s.rate)) + " requests/s"
                                : std::string("unpaced");
  std::string span = s.requests > 0 ? std::to_string(s.requests) + " requests"
                                    : std::to_string(s.seconds) + " s";
  std::string names = s.names > 0 ? std::to_string(s.names) + " shared names"
                                  : std::to_string(kNamesPerClient) + " names per client";
  std::printf("save server load: %d clients %s, %s, %zu-byte copies, %d%% uploads, %s, %s storage, "
              "%d cores, server threads %s\n",
              s.clients, pace.c_str(), span.c_str(), s.size, s.uploadPercent, names.c_str(),
              s.targets.empty() ? s.storage.c_str()
                                : (std::to_string(s.targets.size()) + " external server(s)").c_str(),
              UsableCores(), s.threads > 0 ? std::to_string(s.threads).c_str() : "one per core");

  std::atomic<bool> go{false};
  std::atomic<long> claimed{0};
  // A run of a fixed amount of requests ends on its count (within the bound).
  if (s.requests > 0) s.seconds = 600;
  Clock::time_point deadline = Clock::time_point::max();
  std::vector<ClientResult> results(static_cast<std::size_t>(s.clients));
  std::vector<std::thread> threads;
  const UploadForms forms(s.size);
  // The shortcut must send what the game's own encoding would.
  if (forms.Form("load-c3-n1", 3, 12345) !=
      mc::server::EncodeForm({{"name", "load-c3-n1"}, {"data", CloudCopy(3, 12345, s.size)}})) {
    std::fprintf(stderr, "bench_server_load: the upload forms differ from EncodeForm's\n");
    return 1;
  }
  for (int c = 0; c < s.clients; ++c) {
    const auto& [host, port] = targets[static_cast<std::size_t>(c) % targets.size()];
    threads.emplace_back(RunClient, std::cref(s), std::cref(forms), std::cref(host), port, c, std::ref(go),
                         std::ref(deadline), std::ref(claimed), std::ref(results[static_cast<std::size_t>(c)]));
  }
  // Let the clients make their connections and first uploads, then start the clock.
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  auto start = Clock::now();
  deadline = start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(s.seconds));
  go.store(true);
  for (auto& thread : threads) thread.join();
  double elapsed = std::chrono::duration<double>(Clock::now() - start).count();

  std::vector<float> all, up, down;
  long uploads = 0, downloads = 0, errors = 0;
  for (auto& r : results) {
    all.insert(all.end(), r.latencyUs.begin(), r.latencyUs.end());
    up.insert(up.end(), r.uploadUs.begin(), r.uploadUs.end());
    down.insert(down.end(), r.downloadUs.begin(), r.downloadUs.end());
    uploads += r.uploads;
    downloads += r.downloads;
    errors += r.errors;
  }
  std::sort(all.begin(), all.end());
  std::sort(up.begin(), up.end());
  std::sort(down.begin(), down.end());
  double rps = static_cast<double>(all.size()) / elapsed;
  double p50 = Percentile(all, 50), p99 = Percentile(all, 99);
  std::printf("requests: %zu in %.2f s (%ld uploads, %ld downloads), errors: %ld\n", all.size(),
              elapsed, uploads, downloads, errors);
  std::printf("throughput: %.0f requests/s, %.1f MB/s of copies\n", rps,
              rps * static_cast<double>(s.size) / 1e6);
  std::printf("latency ms: p50 %.3f, p90 %.3f, p99 %.3f, p99.9 %.3f, max %.3f\n", p50,
              Percentile(all, 90), p99, Percentile(all, 99.9), all.empty() ? 0.0 : all.back() / 1000.0);
  std::printf("by kind, ms: uploads p50 %.3f, p99 %.3f; downloads p50 %.3f, p99 %.3f\n", Percentile(up, 50),
              Percentile(up, 99), Percentile(down, 50), Percentile(down, 99));
  std::printf("goal (>= 5000 requests/s, p99 <= 10 ms): %s\n",
              rps >= 5000 && p99 <= 10 ? "met" : "NOT met");

  if (server) server->Stop();
  if (!tempDir.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(tempDir, ignored);
  }
  return errors == 0 ? 0 : 1;
}
