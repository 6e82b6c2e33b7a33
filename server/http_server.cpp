// http_server.cpp - the HTTP front of the save service.
//
// Every worker thread waits on one shared epoll set. Sockets are registered
// one-shot, so a ready connection is handed to exactly one worker, which owns
// it until it re-arms it: connection state needs no lock, and any free worker
// takes the next ready connection (no connection waits behind a busy thread).
// Every connection carries one deadline, set from a fixed start whenever its
// phase changes (a byte received never moves it): a periodic sweep shuts an
// expired socket down and the worker that next sees it closes it.
//
// A request the store answers later (an upload waiting for its group commit,
// a download waiting for the database to confirm a copy held in memory) parks
// its connection: no worker holds it and epoll does not watch it. The store's
// thread hands the answer to a queue and wakes a worker through an eventfd;
// that worker sends it and goes on with the connection.
#include "server/http_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/epoll.h>
#include <sys/eventfd.h>
#include <sys/sendfile.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <mutex>
#include <thread>
#include <limits>
#include <unordered_map>
#include <vector>

#include "server/form_codec.h"
#include "server/http_request_parser.h"

namespace mc::server {

namespace {

std::int64_t NowMs() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::string ErrnoText() { return std::strerror(errno); }

// What a connection is doing.
enum class Phase { Idle, Reading, Writing, Draining, Refusing, Answering };

// How far the answer of a parked request has come (Connection::answerState).
constexpr int kAsking = 0;    // the worker is still in the service's call
constexpr int kParked = 1;    // the worker has left; the answer goes to the queue
constexpr int kAnswered = 2;  // the answer is in `answer`

struct Connection {
  Connection(int socket, std::string address, bool refusal)
      : fd(socket), addressKey(std::move(address)), refused(refusal) {}
  int fd;
  // The client's address as counted against the per-address cap.
  std::string addressKey;
  // Accepted only to be told "503" properly: counted against neither cap.
  bool refused;
  std::string in;
  // The reply going out: `out`, then `outBody` (a copy kept in memory, sent
  // from where it is kept) or the file `outFile` from `fileFrom` on (its own
  // head and the copy, or only the copy behind the head in `out`); `outPos`
  // counts over both.
  std::string out;
  std::shared_ptr<const std::string> outBody;
  std::shared_ptr<const FileCopy> outFile;
  std::size_t fileFrom = 0;
  std::size_t outPos = 0;
  std::size_t OutSize() const {
    return out.size() + (outFile ? outFile->size() - fileFrom : outBody ? outBody->size() : 0);
  }
  std::size_t drained = 0;
  bool closeAfterWrite = false;
  bool peerClosed = false;
  bool continueSent = false;
  // When the request in `in` began and when its headers were complete; -1
  // while not yet.
  std::int64_t requestStartMs = -1;
  std::int64_t headersDoneMs = -1;
  // Taken after the last read: everything in `in` had arrived by then.
  std::int64_t readNs = 0;
  Phase phase = Phase::Idle;
  // Read by the sweep while a worker or epoll holds the connection.
  std::atomic<std::int64_t> deadlineMs{0};
  std::atomic<bool> expired{false};
  // Written just before the socket is re-armed and read first by the worker
  // that takes it next: the hand-over between workers goes through the
  // kernel's epoll, which thread checkers cannot see; this makes it visible.
  std::atomic<std::uint32_t> handoff{0};
  // The request the service is answering: how its answer goes out.
  std::atomic<int> answerState{kAsking};
  HttpResponse answer;
  bool answerKeepAlive = true;
  std::chrono::steady_clock::time_point answerStart;
  std::string logMethod, logPath;  // only with an access log
};

// The key of the per-address cap: the IPv4 address, or the /64 network of an
// IPv6 address (one client easily holds a whole /64).
std::string AddressKey(const sockaddr_storage& peer) {
  if (peer.ss_family == AF_INET) {
    sockaddr_in v4;
    std::memcpy(&v4, &peer, sizeof v4);
    return std::string(reinterpret_cast<const char*>(&v4.sin_addr), 4);
  }
  if (peer.ss_family == AF_INET6) {
    sockaddr_in6 v6;
    std::memcpy(&v6, &peer, sizeof v6);
    const char* bytes = reinterpret_cast<const char*>(&v6.sin6_addr);
    if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr)) return std::string(bytes + 12, 4);
    std::string key(9, '6');  // tagged, so no /64 equals a v4 address
    std::memcpy(key.data() + 1, bytes, 8);
    return key;
  }
  return "?";
}

constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
constexpr std::string_view kBusy =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 38\r\nConnection: close\r\n\r\ntoo many connections; try again later\n";

// Refused connections still being answered; past this, a refusal is a plain
// send and close (the client may then see a reset instead of the answer).
constexpr std::size_t kMaxRefusing = 256;
// The longest a closing connection waits for its client to finish sending.
constexpr int kDrainTimeoutMs = 2000;

}  // namespace

struct HttpServer::Impl {
  Impl(SaveService& service, HttpServerOptions options)
      : service(service), options(std::move(options)) {
    limits.maxRequestBytes = this->options.maxRequestBytes;
    limits.maxHeaderBytes = this->options.maxHeaderBytes;
    int shortest = std::min(this->options.idleTimeoutMs, this->options.headerTimeoutMs);
    sweepIntervalMs = std::clamp(shortest / 4, 5, 1000);
  }

  SaveService& service;
  HttpServerOptions options;
  HttpLimits limits;
  int sweepIntervalMs = 1000;

  int listenFd = -1;
  int epollFd = -1;
  int wakeFd = -1;
  int answerFd = -1;  // readable while answers wait in `answered`
  int port = 0;
  bool started = false;
  bool stopped = false;
  std::atomic<bool> stopping{false};
  std::atomic<bool> acceptPaused{false};
  std::atomic<std::int64_t> nextSweepMs{0};
  std::vector<std::thread> workers;
  std::size_t workerCount = 1;  // set before the first worker starts

  // Owns every open connection; epoll carries the raw pointer. An entry is
  // erased (and its socket closed) only by the worker holding it, under the
  // lock, so the sweep never touches a closed or reused descriptor.
  std::mutex connectionsMutex;
  std::unordered_map<int, std::unique_ptr<Connection>> connections;
  std::size_t served = 0;    // connections counted against the caps
  std::size_t refusing = 0;  // refused ones still being answered
  std::unordered_map<std::string, std::size_t> perAddress;

  // Re-arming a socket and closing it are ordered by a lock on the
  // descriptor's stripe. A worker that takes a connection the moment another
  // re-armed it may close it while the other is still returning from
  // epoll_ctl; the stripe makes that close wait until the epoll_ctl is over
  // (the kernel orders the two as well, but a thread checker cannot see it).
  // Striped rather than one lock per connection, since a connection's own
  // lock would die with it under the waiting worker.
  std::array<std::mutex, 64> fdLocks;
  std::mutex& FdLock(int fd) { return fdLocks[static_cast<std::size_t>(fd) % fdLocks.size()]; }

  // Parked connections whose answers have come, for the next worker.
  std::mutex answeredMutex;
  std::vector<Connection*> answered;
  bool answerSignalled = false;
  // Requests whose answers have not come back yet: Stop waits for them, since
  // each answer still touches its connection.
  std::atomic<long> asking{0};

  // Addresses that tag the non-connection entries of the epoll set.
  char listenTag = 0;
  char wakeTag = 0;
  char answerTag = 0;

  void Log(const std::string& line) const { EmitLog(options.log, line); }

  bool Listen();
  void WorkerLoop();
  void AcceptAll();
  void Admit(int fd, const sockaddr_storage& peer);
  void Arm(Connection& c, std::uint32_t events);
  bool ServeInput(Connection& c);
  void Refuse(Connection& c);
  bool ReadInput(Connection& c);
  void Process(Connection& c);
  void Ask(Connection& c, ParsedRequest& parsed);
  void Answered(Connection& c, HttpResponse response);
  void TakeAnswers();
  bool Reply(Connection& c);
  bool Flush(Connection& c);
  void Respond(Connection& c, HttpResponse& response, bool close);
  void WaitForWrite(Connection& c);
  void WaitForRequest(Connection& c, const ParsedRequest& parsed);
  void StartDrain(Connection& c);
  void Drain(Connection& c);
  void Close(Connection& c);
  void MaybeSweep();
  void CloseAll();
  void LogRequest(std::string_view method, std::string_view path, int status, std::size_t bytes,
                  std::int64_t micros) const;
  static std::string LogMethod(const HttpRequest& request);
  static std::string LogPath(const HttpRequest& request);
  // The time `bytes` take at the slowest accepted rate, after the grace.
  std::int64_t TransferMs(std::size_t bytes) const {
    std::size_t rate = std::max<std::size_t>(options.minBytesPerSecond, 1);
    return options.headerTimeoutMs +
           static_cast<std::int64_t>(bytes / rate * 1000 + bytes % rate * 1000 / rate);
  }
};

bool HttpServer::Impl::Listen() {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  // Numeric only: a listen address is never looked up by name.
  hints.ai_flags = AI_PASSIVE | AI_NUMERICHOST | AI_NUMERICSERV;
  addrinfo* found = nullptr;
  std::string portText = std::to_string(options.port);
  int rc = ::getaddrinfo(options.address.empty() ? nullptr : options.address.c_str(),
                         portText.c_str(), &hints, &found);
  if (rc != 0 || !found) {
    Log("http: cannot resolve listen address " + options.address + ": " + gai_strerror(rc));
    return false;
  }
  std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> guard(found, ::freeaddrinfo);
  listenFd = ::socket(found->ai_family, found->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  if (listenFd < 0) {
    Log("http: cannot create a socket: " + ErrnoText());
    return false;
  }
  int one = 1;
  ::setsockopt(listenFd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  if (::bind(listenFd, found->ai_addr, found->ai_addrlen) != 0 ||
      ::listen(listenFd, SOMAXCONN) != 0) {
    Log("http: cannot listen on " + options.address + ":" + portText + ": " + ErrnoText());
    return false;
  }
  sockaddr_storage bound{};
  socklen_t length = sizeof bound;
  ::getsockname(listenFd, reinterpret_cast<sockaddr*>(&bound), &length);
  port = bound.ss_family == AF_INET6 ? ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port)
                                     : ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port);
  return true;
}

// Hands the connection back to the epoll set. Once epoll_ctl returns another
// worker may own it: nothing may touch `c` after this call, and its close
// waits for the stripe lock held here.
void HttpServer::Impl::Arm(Connection& c, std::uint32_t events) {
  const int fd = c.fd;
  epoll_event event{};
  event.events = events | EPOLLONESHOT;
  event.data.ptr = &c;
  c.handoff.fetch_add(1, std::memory_order_release);
  std::lock_guard lock(FdLock(fd));
  ::epoll_ctl(epollFd, EPOLL_CTL_MOD, fd, &event);
}

void HttpServer::Impl::WorkerLoop() {
  // sendfile has no MSG_NOSIGNAL: a client gone away must not raise SIGPIPE
  // here (the error comes back as EPIPE all the same).
  sigset_t pipe;
  sigemptyset(&pipe);
  sigaddset(&pipe, SIGPIPE);
  pthread_sigmask(SIG_BLOCK, &pipe, nullptr);
  // Several ready sockets a wait under load: each is one-shot, so they are
  // this worker's alone, and one wait serves them all. Every one is read
  // before any request is answered: a store's check that a copy kept in
  // memory is current then serves the whole batch (see arrivedNs).
  constexpr int kBatch = 16;
  std::array<epoll_event, kBatch> events;
  std::array<Connection*, kBatch> read;
  while (!stopping.load()) {
    int n = ::epoll_wait(epollFd, events.data(), kBatch, sweepIntervalMs);
    if (n < 0 && errno != EINTR) {
      Log("http: epoll_wait failed: " + ErrnoText());
      return;
    }
    MaybeSweep();
    std::size_t reads = 0;
    for (int i = 0; i < n && !stopping.load(); ++i) {
      void* tag = events[static_cast<std::size_t>(i)].data.ptr;
      if (tag == &wakeTag) continue;
      if (tag == &listenTag) {
        AcceptAll();
      } else if (tag == &answerTag) {
        TakeAnswers();
      } else if (auto* c = static_cast<Connection*>(tag); ServeInput(*c)) {
        read[reads++] = c;
      }
    }
    for (std::size_t i = 0; i < reads && !stopping.load(); ++i) Process(*read[i]);
  }
}

void HttpServer::Impl::AcceptAll() {
  while (!stopping.load()) {
    sockaddr_storage peer{};
    socklen_t peerLength = sizeof peer;
    int fd = ::accept4(listenFd, reinterpret_cast<sockaddr*>(&peer), &peerLength,
                       SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) {
      if (errno == EINTR || errno == ECONNABORTED) continue;
      if (errno == EAGAIN || errno == EWOULDBLOCK) break;
      // Out of descriptors: stop accepting until the next sweep instead of
      // spinning on a listen socket that stays readable.
      Log("http: accept failed: " + ErrnoText());
      acceptPaused.store(true);
      return;
    }
    int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    Admit(fd, peer);
  }
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.ptr = &listenTag;
  ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &event);
}

// Takes a new connection in, or, past a cap, in only to answer 503: that
// answer waits until the socket is writable and what the client has sent is
// read, so the client reads the answer instead of a reset.
void HttpServer::Impl::Admit(int fd, const sockaddr_storage& peer) {
  std::string address = AddressKey(peer);
  std::lock_guard lock(connectionsMutex);
  std::size_t& fromAddress = perAddress[address];
  std::string overCap;
  if (served >= options.maxConnections) {
    overCap = std::to_string(served) + " open";
  } else if (options.maxConnectionsPerAddress > 0 &&
             fromAddress >= options.maxConnectionsPerAddress) {
    overCap = std::to_string(fromAddress) + " open from its address";
  }
  bool refused = !overCap.empty();
  if (fromAddress == 0 && refused) perAddress.erase(address);
  if (refused) {
    Log("http: refused a connection: " + overCap);
    if (refusing >= kMaxRefusing) {
      [[maybe_unused]] ssize_t sent = ::send(fd, kBusy.data(), kBusy.size(), MSG_NOSIGNAL);
      ::close(fd);
      return;
    }
  }
  auto connection = std::make_unique<Connection>(fd, std::move(address), refused);
  std::int64_t now = NowMs();
  if (refused) {
    connection->phase = Phase::Refusing;
    connection->deadlineMs.store(now + kDrainTimeoutMs);
  } else {
    // A new connection has the header time for its whole first request
    // head: connecting and then sending nothing holds it no longer.
    connection->requestStartMs = now;
    connection->deadlineMs.store(now + options.headerTimeoutMs);
  }
  epoll_event event{};
  event.events = (refused ? EPOLLOUT : EPOLLIN) | EPOLLONESHOT;
  event.data.ptr = connection.get();
  if (::epoll_ctl(epollFd, EPOLL_CTL_ADD, fd, &event) != 0) {
    Log("http: cannot watch a connection: " + ErrnoText());
    ::close(fd);
    if (!refused && perAddress[connection->addressKey] == 0) {
      perAddress.erase(connection->addressKey);
    }
    return;
  }
  if (refused) {
    ++refusing;
  } else {
    ++served;
    ++perAddress[connection->addressKey];
  }
  connections.emplace(fd, std::move(connection));
}

// Takes what the connection's event asks for; true when its input has been
// read and its requests are to be processed next.
bool HttpServer::Impl::ServeInput(Connection& c) {
  c.handoff.load(std::memory_order_acquire);
  switch (c.phase) {
    case Phase::Draining:
      Drain(c);
      return false;
    case Phase::Refusing:
      Refuse(c);
      return false;
    default:
      break;
  }
  if (c.outPos < c.OutSize()) {
    if (!Flush(c)) {
      Close(c);
      return false;
    }
    if (c.outPos < c.OutSize()) {
      Arm(c, EPOLLOUT);
      return false;
    }
    if (c.closeAfterWrite) {
      StartDrain(c);
      return false;
    }
  }
  if (!ReadInput(c)) {
    Close(c);
    return false;
  }
  return true;
}

void HttpServer::Impl::Refuse(Connection& c) {
  std::array<char, 16 * 1024> chunk;
  while (true) {
    ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), 0);
    if (n > 0) {
      c.drained += static_cast<std::size_t>(n);
      if (c.drained <= limits.maxRequestBytes) continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n == 0) c.peerClosed = true;
    break;
  }
  c.out.assign(kBusy);
  c.outBody.reset();
  c.outFile.reset();
  c.outPos = 0;
  c.closeAfterWrite = true;
  if (!Flush(c)) {
    Close(c);
    return;
  }
  if (c.outPos < c.OutSize()) {
    c.phase = Phase::Writing;
    Arm(c, EPOLLOUT);
    return;
  }
  StartDrain(c);
}

bool HttpServer::Impl::ReadInput(Connection& c) {
  // Never hold more than one request's worth: the parser decides (answer or
  // refuse) before the buffer reaches this size.
  const std::size_t cap = limits.maxRequestBytes + limits.maxHeaderBytes;
  std::array<char, 64 * 1024> chunk;
  while (c.in.size() < cap) {
    ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), 0);
    if (n > 0) {
      // The first byte of a request on a kept-alive connection starts its clock.
      if (c.requestStartMs < 0) c.requestStartMs = NowMs();
      c.in.append(chunk.data(), static_cast<std::size_t>(n));
      if (static_cast<std::size_t>(n) < chunk.size()) break;
    } else if (n == 0) {
      c.peerClosed = true;
      break;
    } else if (errno == EINTR) {
      continue;
    } else {
      c.readNs = SteadyNanos();
      return errno == EAGAIN || errno == EWOULDBLOCK;
    }
  }
  c.readNs = SteadyNanos();
  return true;
}

void HttpServer::Impl::Process(Connection& c) {
  while (true) {
    if (c.in.empty() && c.peerClosed) {
      Close(c);
      return;
    }
    ParsedRequest parsed = ParseHttpRequest(c.in, limits);
    if (parsed.state == ParsedRequest::State::NeedMore) {
      if (c.peerClosed) {
        Log(c.expired.load() ? "http: dropped a request that did not arrive in time"
                             : "http: client closed the connection in the middle of a request");
        Close(c);
        return;
      }
      if (parsed.headersDone && parsed.expectContinue && !c.continueSent) {
        c.continueSent = true;
        c.out.assign(kContinue);
        c.outBody.reset();
        c.outFile.reset();
        c.outPos = 0;
        if (!Flush(c)) {
          Close(c);
          return;
        }
      }
      WaitForRequest(c, parsed);
      return;
    }
    if (parsed.state == ParsedRequest::State::Error) {
      c.answer = TextResponse(parsed.errorStatus, parsed.errorText);
      c.answerKeepAlive = false;
      c.answerStart = std::chrono::steady_clock::now();
      if (options.accessLog) {
        c.logMethod = LogMethod(parsed.request);
        c.logPath = LogPath(parsed.request);
      }
      c.in.clear();
    } else {
      c.in.erase(0, parsed.consumed);
      c.continueSent = false;
      parsed.request.arrivedNs = c.readNs;
      Ask(c, parsed);
      // Parked: the answer comes through the queue, to whichever worker.
      if (c.answerState.exchange(kParked, std::memory_order_acq_rel) != kAnswered) return;
    }
    if (!Reply(c)) return;
  }
}

// Hands the request to the service. Its answer may come before this returns
// (most requests) or later from the store's thread.
void HttpServer::Impl::Ask(Connection& c, ParsedRequest& parsed) {
  c.answerKeepAlive = parsed.keepAlive;
  c.answerStart = std::chrono::steady_clock::now();
  if (options.accessLog) {
    c.logMethod = LogMethod(parsed.request);
    c.logPath = LogPath(parsed.request);
  }
  c.phase = Phase::Answering;
  // Parked, the connection waits for its store, which always answers within
  // its own time limits: no deadline meanwhile.
  c.deadlineMs.store(std::numeric_limits<std::int64_t>::max());
  c.answerState.store(kAsking, std::memory_order_relaxed);
  asking.fetch_add(1, std::memory_order_relaxed);
  SaveService::Reply reply = [this, &c](HttpResponse response) { Answered(c, std::move(response)); };
  if (options.handler) {
    options.handler(std::move(parsed.request), std::move(reply));
  } else {
    service.HandleAsync(std::move(parsed.request), std::move(reply));
  }
}

// Any thread. The connection belongs to the pending answer until here.
void HttpServer::Impl::Answered(Connection& c, HttpResponse response) {
  c.answer = std::move(response);
  if (c.answerState.exchange(kAnswered, std::memory_order_acq_rel) == kAsking) {
    // Answered during the call: the worker in it sends the answer.
    asking.fetch_sub(1, std::memory_order_release);
    return;
  }
  bool signal = false;
  {
    std::lock_guard lock(answeredMutex);
    answered.push_back(&c);
    signal = !answerSignalled;
    answerSignalled = true;
  }
  if (signal) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(answerFd, &one, sizeof one);
  }
  // The last touch of this server: Stop may go on once every answer is in.
  asking.fetch_sub(1, std::memory_order_release);
}

// A worker takes its share of the answers that have come and sends each; the
// rest stay signalled for the next free worker, so the answers of one round
// of the store go out on every core at once.
void HttpServer::Impl::TakeAnswers() {
  std::vector<Connection*> ready;
  {
    std::lock_guard lock(answeredMutex);
    const std::size_t share = std::max<std::size_t>(4, (answered.size() + workerCount - 1) / workerCount);
    if (answered.size() <= share) {
      ready.swap(answered);
      answerSignalled = false;
      std::uint64_t count = 0;
      [[maybe_unused]] ssize_t got = ::read(answerFd, &count, sizeof count);
    } else {
      ready.assign(answered.begin(), answered.begin() + static_cast<std::ptrdiff_t>(share));
      answered.erase(answered.begin(), answered.begin() + static_cast<std::ptrdiff_t>(share));
    }
  }
  epoll_event event{};
  event.events = EPOLLIN | EPOLLONESHOT;
  event.data.ptr = &answerTag;
  ::epoll_ctl(epollFd, EPOLL_CTL_MOD, answerFd, &event);
  for (Connection* c : ready) {
    if (stopping.load()) return;  // Stop closes them
    if (Reply(*c)) Process(*c);
  }
}

// Sends the answer in `c.answer`; true when the connection may take its next
// request now (false: it waits for the socket, drains or is closed).
bool HttpServer::Impl::Reply(Connection& c) {
  HttpResponse& response = c.answer;
  const bool close = !c.answerKeepAlive;
  const std::size_t bodyBytes = response.sharedBody ? response.sharedBody->size() : response.body.size();
  Respond(c, response, close);
  if (options.accessLog) {
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(
                      std::chrono::steady_clock::now() - c.answerStart).count();
    LogRequest(c.logMethod, c.logPath, response.status, bodyBytes, micros);
  }
  c.answer = HttpResponse();
  // The next pipelined request, if any has begun, starts its clock now.
  c.requestStartMs = c.in.empty() ? -1 : NowMs();
  c.headersDoneMs = -1;
  if (!Flush(c)) {
    Close(c);
    return false;
  }
  if (c.outPos < c.OutSize()) {
    // The client is slow to read: finish this reply before taking the next
    // pipelined request, so replies never pile up in memory.
    WaitForWrite(c);
    return false;
  }
  if (c.closeAfterWrite) {
    StartDrain(c);
    return false;
  }
  return true;
}

// A reply that did not fit the socket: the client has the grace plus the
// time its size takes at the slowest accepted rate to read it.
void HttpServer::Impl::WaitForWrite(Connection& c) {
  c.phase = Phase::Writing;
  c.deadlineMs.store(NowMs() + TransferMs(c.OutSize() - c.outPos));
  Arm(c, EPOLLOUT);
}

// Waits for the rest of a request, or for the next one. The deadline runs
// from the request's first byte (its head) or from the end of its head (its
// body), never from the last byte received.
void HttpServer::Impl::WaitForRequest(Connection& c, const ParsedRequest& parsed) {
  if (c.outPos < c.OutSize()) {  // an interim "100 Continue" still going out
    c.phase = Phase::Writing;
    Arm(c, EPOLLOUT);
    return;
  }
  std::int64_t deadline;
  if (c.in.empty() && c.requestStartMs < 0) {
    c.phase = Phase::Idle;
    deadline = NowMs() + options.idleTimeoutMs;
  } else if (!parsed.headersDone) {
    c.phase = Phase::Reading;
    deadline = c.requestStartMs + options.headerTimeoutMs;
  } else {
    c.phase = Phase::Reading;
    if (c.headersDoneMs < 0) c.headersDoneMs = NowMs();
    deadline = c.headersDoneMs + TransferMs(parsed.bodyBytes);
  }
  c.deadlineMs.store(deadline);
  Arm(c, EPOLLIN);
}

void HttpServer::Impl::Respond(Connection& c, HttpResponse& response, bool close) {
  // A large body goes out from where it is rather than copied behind the head.
  if (!response.sharedBody && response.body.size() > 4096) {
    response.sharedBody = std::make_shared<const std::string>(std::move(response.body));
    response.body.clear();
  }
  if (response.sharedBody) {
    c.out = ResponseHead(response, response.sharedBody->size(), close);
    c.outBody = response.sharedBody;
    c.outFile = response.sharedFile;
    c.fileFrom = 0;
    if (c.outFile) {
      // The file begins with the head of a plain answer: when this is one,
      // the whole reply is one sendfile.
      if (c.out == c.outFile->head()) {
        c.out.clear();
      } else {
        c.fileFrom = c.outFile->head().size();
      }
    }
  } else {
    c.out = ResponseHead(response, response.body.size(), close);
    c.out += response.body;
    c.outBody.reset();
    c.outFile.reset();
  }
  c.outPos = 0;
  if (close) c.closeAfterWrite = true;
}

bool HttpServer::Impl::Flush(Connection& c) {
  const std::size_t total = c.OutSize();
  while (c.outPos < total) {
    if (c.outFile && c.outPos >= c.out.size()) {
      // From the sealed file: the socket takes the file's pages.
      off_t from = static_cast<off_t>(c.fileFrom + (c.outPos - c.out.size()));
      ssize_t n = ::sendfile(c.fd, c.outFile->fd(), &from, total - c.outPos);
      if (n > 0) {
        c.outPos += static_cast<std::size_t>(n);
        continue;
      }
      if (n < 0 && errno == EINTR) continue;
      if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return true;
      return false;
    }
    iovec parts[2];
    int count = 0;
    if (c.outPos < c.out.size()) {
      parts[count++] = {c.out.data() + c.outPos, c.out.size() - c.outPos};
    }
    if (c.outBody && !c.outFile) {
      std::size_t from = c.outPos > c.out.size() ? c.outPos - c.out.size() : 0;
      if (from < c.outBody->size()) {
        parts[count++] = {const_cast<char*>(c.outBody->data()) + from, c.outBody->size() - from};
      }
    }
    msghdr message{};
    message.msg_iov = parts;
    message.msg_iovlen = static_cast<decltype(message.msg_iovlen)>(count);
    // With a file to follow, the head waits for it in the same segment.
    ssize_t n = ::sendmsg(c.fd, &message, MSG_NOSIGNAL | (c.outFile ? MSG_MORE : 0));
    if (n > 0) {
      c.outPos += static_cast<std::size_t>(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      return true;
    } else {
      return false;
    }
  }
  c.out.clear();
  c.outBody.reset();
  c.outFile.reset();
  c.outPos = 0;
  return true;
}

// After a final answer on a connection that must close: stop sending, but read
// (and drop) what the client is still sending until it closes. Closing with
// unread input would reset the connection and could destroy the answer before
// the client has read it.
void HttpServer::Impl::StartDrain(Connection& c) {
  if (c.peerClosed) {
    Close(c);
    return;
  }
  ::shutdown(c.fd, SHUT_WR);
  c.in.clear();
  c.drained = 0;
  c.phase = Phase::Draining;
  c.deadlineMs.store(NowMs() + std::min(options.headerTimeoutMs, kDrainTimeoutMs));
  Arm(c, EPOLLIN);
}

void HttpServer::Impl::Drain(Connection& c) {
  std::array<char, 64 * 1024> chunk;
  while (true) {
    ssize_t n = ::recv(c.fd, chunk.data(), chunk.size(), 0);
    if (n > 0) {
      c.drained += static_cast<std::size_t>(n);
      if (c.drained > 2 * limits.maxRequestBytes) break;
      continue;
    }
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      Arm(c, EPOLLIN);
      return;
    }
    break;
  }
  Close(c);
}

void HttpServer::Impl::Close(Connection& c) {
  std::lock_guard fdLock(FdLock(c.fd));
  std::lock_guard lock(connectionsMutex);
  ::epoll_ctl(epollFd, EPOLL_CTL_DEL, c.fd, nullptr);
  ::close(c.fd);
  if (c.refused) {
    --refusing;
  } else {
    --served;
    auto count = perAddress.find(c.addressKey);
    if (count != perAddress.end() && --count->second == 0) perAddress.erase(count);
  }
  connections.erase(c.fd);  // destroys c
}

void HttpServer::Impl::MaybeSweep() {
  std::int64_t now = NowMs();
  std::int64_t due = nextSweepMs.load();
  if (now < due || !nextSweepMs.compare_exchange_strong(due, now + sweepIntervalMs)) return;
  if (acceptPaused.exchange(false)) {
    epoll_event event{};
    event.events = EPOLLIN | EPOLLONESHOT;
    event.data.ptr = &listenTag;
    ::epoll_ctl(epollFd, EPOLL_CTL_MOD, listenFd, &event);
  }
  std::lock_guard lock(connectionsMutex);
  for (auto& [fd, connection] : connections) {
    if (!connection->expired.load() && now > connection->deadlineMs.load()) {
      // Wakes the worker that next holds the socket with an end of input; it
      // closes the connection. Only the holder ever closes a descriptor.
      connection->expired.store(true);
      ::shutdown(fd, SHUT_RDWR);
    }
  }
}

void HttpServer::Impl::CloseAll() {
  std::lock_guard lock(connectionsMutex);
  for (auto& [fd, connection] : connections) ::close(fd);
  connections.clear();
  perAddress.clear();
  served = refusing = 0;
}

// The path only: query values (names) and bodies (the players' saves)
// stay out of the log.
std::string HttpServer::Impl::LogPath(const HttpRequest& request) {
  return request.target.empty() ? std::string("-")
                                : PrintableForLog(SplitTarget(request.target).path);
}

std::string HttpServer::Impl::LogMethod(const HttpRequest& request) {
  return request.method.empty() ? std::string("-") : PrintableForLog(request.method, 16);
}

void HttpServer::Impl::LogRequest(std::string_view method, std::string_view path, int status,
                                  std::size_t bytes, std::int64_t micros) const {
  std::string line;
  line.reserve(64 + method.size() + path.size());
  line += "http: ";
  line += method;
  line += ' ';
  line += path;
  line += ' ';
  line += std::to_string(status);
  line += ' ';
  line += std::to_string(bytes);
  line += " bytes ";
  line += std::to_string(micros);
  line += " us";
  options.accessLog(line);
}

int UsableCores() {
  cpu_set_t set;
  if (::sched_getaffinity(0, sizeof set, &set) == 0) return CPU_COUNT(&set);
  return static_cast<int>(std::thread::hardware_concurrency());
}

HttpServer::HttpServer(SaveService& service, HttpServerOptions options)
    : impl_(std::make_unique<Impl>(service, std::move(options))) {}

HttpServer::~HttpServer() { Stop(); }

bool HttpServer::Start() {
  Impl& s = *impl_;
  if (s.started) {
    s.Log("http: the server has already been started");
    return false;
  }
  s.started = true;
  if (!s.Listen()) return false;
  s.epollFd = ::epoll_create1(EPOLL_CLOEXEC);
  s.wakeFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  s.answerFd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (s.epollFd < 0 || s.wakeFd < 0 || s.answerFd < 0) {
    s.Log("http: cannot create the event set: " + ErrnoText());
    return false;
  }
  epoll_event wake{};
  wake.events = EPOLLIN;  // level-triggered: once written, it wakes every worker
  wake.data.ptr = &s.wakeTag;
  epoll_event listen{};
  listen.events = EPOLLIN | EPOLLONESHOT;
  listen.data.ptr = &s.listenTag;
  epoll_event answers{};
  answers.events = EPOLLIN | EPOLLONESHOT;
  answers.data.ptr = &s.answerTag;
  if (::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.wakeFd, &wake) != 0 ||
      ::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.answerFd, &answers) != 0 ||
      ::epoll_ctl(s.epollFd, EPOLL_CTL_ADD, s.listenFd, &listen) != 0) {
    s.Log("http: cannot watch the listen socket: " + ErrnoText());
    return false;
  }
  int threads = s.options.threads > 0 ? s.options.threads : UsableCores();
  threads = std::max(threads, 1);
  s.workerCount = static_cast<std::size_t>(threads);
  for (int i = 0; i < threads; ++i) {
    s.workers.emplace_back([&s] { s.WorkerLoop(); });
    ::pthread_setname_np(s.workers.back().native_handle(), "mc-http");
  }
  s.Log("http: listening on port " + std::to_string(s.port) + " with " + std::to_string(threads) +
        " threads");
  return true;
}

int HttpServer::Port() const { return impl_->port; }

void HttpServer::Stop() {
  Impl& s = *impl_;
  if (!s.started || s.stopped) return;
  s.stopped = true;
  s.stopping.store(true);
  if (s.wakeFd >= 0) {
    std::uint64_t one = 1;
    [[maybe_unused]] ssize_t written = ::write(s.wakeFd, &one, sizeof one);
  }
  for (auto& worker : s.workers) worker.join();
  s.workers.clear();
  // Answers still on their way each touch their connection: wait for them
  // (the store answers within its own time limits), then close everything.
  while (s.asking.load(std::memory_order_acquire) > 0) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  {
    std::lock_guard lock(s.answeredMutex);
    s.answered.clear();
  }
  s.CloseAll();
  for (int* fd : {&s.listenFd, &s.epollFd, &s.wakeFd, &s.answerFd}) {
    if (*fd >= 0) ::close(*fd);
    *fd = -1;
  }
}

}  // namespace mc::server
