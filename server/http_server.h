// http_server.h - serves a SaveService over HTTP/1.1 on a TCP socket:
// keep-alive, Content-Length bodies, bounded requests, a fixed pool of worker
// threads sharing one epoll set, one log line per request.
#pragma once

#include <cstddef>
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
  int idleTimeoutMs = 60000;     // a kept-alive connection with nothing pending
  int requestTimeoutMs = 30000;  // a request begun but not finished, or a reply not taken
  std::size_t maxConnections = 4096;
  LogSink log;  // empty: standard error
};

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
