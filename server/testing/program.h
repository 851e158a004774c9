#pragma once
// Runs the real build/parvelok for black-box tests: on a free loopback port,
// with a data folder the test owns, talking to it over real sockets.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/http_client.h"
#include "base/json.h"

namespace pv::testing {

// A port that was free a moment ago (bound to port 0, then released).
int freePort();

class Program {
 public:
  Program() = default;
  ~Program();  // a program still running is killed
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  // Starts the program with args and this process's environment without its
  // ZR_ variables; ZR_LISTEN_ADDR=127.0.0.1 and env ("NAME=value") are added,
  // env replacing an inherited variable of the same name.
  // Standard error goes to stderrPath (created).
  void spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
             const std::string& stderrPath);
  // The usual server start: -port port -data dataDir -nowindow, then waits
  // until /api/ping answers. False when it never did.
  bool startServer(const std::string& dataDir, int port, const std::vector<std::string>& env = {});
  bool waitReady(std::chrono::milliseconds limit = std::chrono::seconds(10));

  void signal(int sig);
  // The exit status (128 + signal when killed by one), or -1 if the program
  // is still running after limit.
  int wait(std::chrono::milliseconds limit = std::chrono::seconds(10));
  bool running() const { return pid_ > 0; }
  std::string stderrText() const;

  int port() const { return port_; }
  // The port that url(), call() and waitReady() use after a spawn() of one's own.
  void setPort(int port) { port_ = port; }
  std::string url(const std::string& path) const;

  // One request; the token goes in X-Token when not empty.
  http::ClientResponse call(const std::string& method, const std::string& path, const std::string& body = "",
                            const std::string& token = "",
                            std::vector<std::pair<std::string, std::string>> headers = {},
                            std::chrono::milliseconds timeout = std::chrono::seconds(10));
  http::ClientResponse post(const std::string& path, const std::string& body, const std::string& token = "") {
    return call("POST", path, body, token);
  }
  // A POST whose answer must parse as JSON; status goes to *status.
  json::Value postJSON(const std::string& path, const std::string& body, const std::string& token = "",
                       int* status = nullptr);

 private:
  pid_t pid_ = -1;
  int port_ = 0;
  std::string stderrPath_;
  std::string ownStderr_;  // set when startServer chose the file
};

// Parses an answer's body; null when it is not JSON.
json::Value bodyJSON(const http::ClientResponse& r);
std::string textOf(const json::Value& v, const char* key);

// A raw TCP client for streams and for clients that misbehave on purpose.
class RawConn {
 public:
  explicit RawConn(int port);
  ~RawConn();
  RawConn(const RawConn&) = delete;
  RawConn& operator=(const RawConn&) = delete;

  bool connected() const { return fd_ >= 0; }
  bool send(const std::string& data);
  // Reads until what has arrived contains text; false on time-out or close.
  bool readUntil(const std::string& text, std::chrono::milliseconds limit);
  // Waits for the server to close the connection; false on time-out.
  bool waitClosed(std::chrono::milliseconds limit);
  const std::string& received() const { return got_; }

 private:
  int fd_ = -1;
  std::string got_;
};

}  // namespace pv::testing
