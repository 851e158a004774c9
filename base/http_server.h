#pragma once
// A small HTTP/1.1 server on Boost.Beast: each request runs as a task of its
// own on a thread pool, a client gets 10 seconds to send its header, bodies
// are capped (64 MiB by default), and a handler may answer with a stream
// (server-sent events) that runs on a thread of its own.

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pv::http {

struct Request {
  std::string method;  // "GET", "POST", ...
  std::string target;  // as sent: path and query
  std::string path;    // decoded path without the query
  std::string body;
  std::string peer;    // the peer's IP address as text ("127.0.0.1", "::1")
  std::vector<std::pair<std::string, std::string>> headers;
  std::multimap<std::string, std::string> queryParams;  // decoded

  // A header's value, matched without regard to case; "" when absent.
  std::string header(std::string_view name) const;
  // The first value of a query parameter; "" when absent.
  std::string query(const std::string& name) const;
};

// Where a streaming handler writes. write() blocks until the bytes are handed
// to the socket and answers false once the client has gone away.
class StreamSink {
 public:
  virtual ~StreamSink() = default;
  virtual bool write(std::string_view data) = 0;
  // True once the client is known to be gone.
  virtual bool closed() const = 0;
};

struct Response {
  int status = 200;
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;
  // When set, the server sends the status and headers without a length, then
  // runs stream(sink) on a thread of its own; the connection closes when it
  // returns.
  std::function<void(StreamSink&)> stream;

  void setHeader(std::string name, std::string value);
};

using Handler = std::function<Response(const Request&)>;

struct ServerOptions {
  // From the connection or the previous answer to the end of the next header;
  // also how long an idle keep-alive connection is kept.
  std::chrono::milliseconds headerTimeout{10'000};
  size_t bodyLimit = 64u << 20;
  int threads = 0;  // 0: a sensible number for this machine
  // A body read or a write (a streamed one too) that moves no byte for this
  // long drops the connection, so a dead client cannot hold it for ever.
  std::chrono::milliseconds ioTimeout{30'000};
};

class Server {
 public:
  Server(Handler handler, ServerOptions opts = {});
  ~Server();
  Server(const Server&) = delete;
  Server& operator=(const Server&) = delete;

  // Binds and listens. port 0 picks a free port (see port()).
  Status listen(const std::string& address, int port);
  int port() const;
  // Starts serving on the pool; returns at once.
  void start();
  // Stops accepting, closes every connection and ends the pool (waiting for
  // handlers that are running). Open streams find their sink closed; their
  // threads end when their stream functions return and are not waited for.
  // Call it from outside the handlers: a handler cannot wait for itself.
  void stop();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};

}  // namespace pv::http
