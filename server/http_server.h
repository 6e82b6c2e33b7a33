// http_server.h - serves a SaveService over HTTP/1.1 on a TCP socket:
// keep-alive, Content-Length and chunked bodies, bounded requests and
// deadlines, a fixed pool of worker threads sharing one epoll set, requests
// the store answers later (group commits) handed back to any worker, and an
// access log line per request when one is wanted.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "server/save_service.h"
#include "server/server_log.h"

namespace mc::server {

struct HttpServerOptions {
  std::string address = "127.0.0.1";
  int port = 0;     // 0 = any free port
  int threads = 0;  // 0 = hardware (the cores this process may use)
  std::size_t maxRequestBytes = 2 << 20;  // request line, headers and body
  std::size_t maxHeaderBytes = 64 << 10;  // request line and headers
  // Slow clients: every limit runs from a fixed start and never restarts on
  // a byte received, so a client dripping bytes cannot hold a connection.
  int idleTimeoutMs = 15000;    // a kept-alive connection with no request begun
  int headerTimeoutMs = 5000;   // from a request's first byte (or the connect) to
                                // its last header byte; also the grace of a body
                                // or a reply before the rate below applies
  std::size_t minBytesPerSecond = 1024;  // slowest body upload or reply download
  std::size_t maxConnections = 4096;
  // Connections from one client address (an IPv6 client: its /64 network);
  // 0 = no cap (behind a proxy every client has the proxy's address).
  std::size_t maxConnectionsPerAddress = 256;
  LogSink log;  // errors, start and stop; empty: standard error
  // One line per request (method, path, status, size, time); empty: none.
  LogSink accessLog;
  // Answers every request instead of the service's HandleAsync when set (the
  // web front: server/web_front.h), with the same contract: `reply` exactly
  // once, from any thread. Called from the worker threads.
  std::function<void(HttpRequest request, SaveService::Reply reply)> handler;
};

// The cores this process may run on: a container or taskset may allow fewer
// than the machine has.
int UsableCores();

class HttpServer {
 public:
  HttpServer(SaveService& service, HttpServerOptions options);
  ~HttpServer();
  HttpServer(const HttpServer&) = delete;
  HttpServer& operator=(const HttpServer&) = delete;

  // Binds, listens and starts the workers; false (with a log line) when the
  // address cannot be used. A server starts once.
  bool Start();
  // The bound port (the real one when the options asked for 0).
  int Port() const;
  // Stops accepting, lets the requests being handled finish, closes every
  // connection and joins the workers. Safe to call twice.
  void Stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace mc::server
