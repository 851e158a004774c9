/*
 * Test harness that runs the built program as a child process and talks to it over loopback. spawn
 * builds argv and the environment and starts the child with posix_spawn, sending standard error to
 * a file. startServer adds the usual server flags, and waitReady polls /api/ping until the child
 * answers or exits. call, post and postJSON use the port set by startServer or setPort, wait reaps
 * the child, and the destructor kills one still running. RawConn is a plain TCP socket that keeps
 * all bytes it has received in one growing buffer.
 */
#include "server/testing/program.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace pv::testing {

using namespace std::chrono_literals;

// Binding to port 0 lets the kernel choose; getsockname reads the number back before the socket is
// closed again.
int freePort() {
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = 0;
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) throw std::runtime_error("bind");
  socklen_t len = sizeof a;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
  ::close(fd);
  return ntohs(a.sin_port);
}

// waitpid after SIGKILL reaps the child; only a stderr file that startServer created itself is
// deleted.
Program::~Program() {
  if (pid_ > 0) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (!ownStderr_.empty()) ::unlink(ownStderr_.c_str());
}

void Program::spawn(const std::vector<std::string>& args, const std::vector<std::string>& env,
                    const std::string& stderrPath) {
  // argv[0] is the binary path itself, followed by the caller's arguments.
  std::vector<std::string> argStore{PARVELOK_BIN};
  argStore.insert(argStore.end(), args.begin(), args.end());
  std::vector<std::string> envStore;
  // The program's own settings come from the test alone, and a variable the
  // test gives replaces the inherited one.
  auto givenByTest = [&](const char* e) {
    for (auto& g : env) {
      size_t eq = g.find('=');
      if (eq != std::string::npos && std::strncmp(e, g.c_str(), eq + 1) == 0) return true;
    }
    return false;
  };
  for (char** e = environ; *e; e++)
    if (std::strncmp(*e, "ZR_", 3) != 0 && !givenByTest(*e)) envStore.emplace_back(*e);
  // Added after the filtered inheritance, so every child listens on loopback, and the test's own
  // variables come last.
  envStore.emplace_back("ZR_LISTEN_ADDR=127.0.0.1");
  envStore.insert(envStore.end(), env.begin(), env.end());
  std::vector<char*> argv, envp;
  // argv and envp point into argStore and envStore, which must stay alive until posix_spawn has
  // returned.
  for (auto& a : argStore) argv.push_back(a.data());
  argv.push_back(nullptr);
  for (auto& e : envStore) envp.push_back(e.data());
  envp.push_back(nullptr);

  stderrPath_ = stderrPath;
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  // fd 2 is truncated on each spawn, so stderrText shows only the latest run; stdout is thrown
  // away.
  posix_spawn_file_actions_addopen(&fa, 2, stderrPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  int rc = posix_spawn(&pid, PARVELOK_BIN, &fa, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&fa);
  // posix_spawn reports its error as the return value, not through errno, hence strerror(rc).
  if (rc != 0) throw std::runtime_error(std::string("posix_spawn: ") + std::strerror(rc));
  pid_ = pid;
}

bool Program::startServer(const std::string& dataDir, int port, const std::vector<std::string>& env) {
  port_ = port;
  // The temporary stderr file is made once per Program and reused by later starts, such as a
  // restart on the same object.
  if (ownStderr_.empty()) {
    char tmpl[] = "/tmp/parvelok-stderr-XXXXXX";
    int fd = mkstemp(tmpl);
    if (fd >= 0) ::close(fd);
    ownStderr_ = tmpl;
  }
  spawn({"-port", std::to_string(port), "-data", dataDir, "-nowindow"}, env, ownStderr_);
  return waitReady();
}

// Each round pings with a 500 ms time-out and succeeds on status 200 with "parvelok" in the body;
// if the child has already exited it is reaped, pid_ is cleared and false comes back at once;
// otherwise it sleeps 20 ms.
bool Program::waitReady(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  while (std::chrono::steady_clock::now() < end) {
    auto r = http::get(url("/api/ping"), 500ms);
    if (r && r->status == 200 && r->body.find("parvelok") != std::string::npos) return true;
    int status = 0;
    if (pid_ > 0 && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      pid_ = -1;
      return false;
    }
    std::this_thread::sleep_for(20ms);
  }
  return false;
}

void Program::signal(int sig) {
  if (pid_ > 0) ::kill(pid_, sig);
}

// Polls with WNOHANG every 10 ms; also -1 when nothing was spawned or the child was already
// reaped.
int Program::wait(std::chrono::milliseconds limit) {
  if (pid_ <= 0) return -1;
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    int status = 0;
    pid_t r = ::waitpid(pid_, &status, WNOHANG);
    if (r == pid_) {
      pid_ = -1;
      if (WIFEXITED(status)) return WEXITSTATUS(status);
      // Follows the shell convention: SIGKILL (9) gives 137.
      if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
      return -1;
    }
    if (std::chrono::steady_clock::now() >= end) return -1;
    std::this_thread::sleep_for(10ms);
  }
}

// Reads the whole file; a missing file gives an empty string.
std::string Program::stderrText() const {
  std::ifstream in(stderrPath_);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

std::string Program::url(const std::string& path) const {
  return "http://127.0.0.1:" + std::to_string(port_) + path;
}

http::ClientResponse Program::call(const std::string& method, const std::string& path, const std::string& body,
                                   const std::string& token,
                                   std::vector<std::pair<std::string, std::string>> headers,
                                   std::chrono::milliseconds timeout) {
  http::ClientRequest req;
  req.method = method;
  req.url = url(path);
  req.body = body;
  req.timeout = timeout;
  req.headers = std::move(headers);
  if (!token.empty()) req.headers.emplace_back("X-Token", token);
  auto r = http::fetch(req);
  // A transport failure becomes a response with status 0 carrying the error's message, so tests
  // can check it instead of catching an exception.
  if (!r) return http::ClientResponse{0, "transport error: " + r.error().message, {}};
  return std::move(*r);
}

json::Value Program::postJSON(const std::string& path, const std::string& body, const std::string& token,
                              int* status) {
  auto r = post(path, body, token);
  // The status is stored even when the body does not parse as JSON.
  if (status) *status = r.status;
  return bodyJSON(r);
}

json::Value bodyJSON(const http::ClientResponse& r) {
  auto v = json::parse(r.body);
  // An empty or non-JSON body gives null, so callers can compare against json::Value(nullptr).
  return v ? std::move(*v) : json::Value(nullptr);
}

// Empty when v is not an object, the key is absent, or its value is not a string.
std::string textOf(const json::Value& v, const char* key) {
  if (!v.is_object()) return {};
  auto* m = v.get_object().if_contains(key);
  return m && m->is_string() ? std::string(m->get_string()) : std::string();
}

RawConn::RawConn(int port) {
  fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(uint16_t(port));
  // A failed connect leaves fd_ at -1, which connected() reports.
  if (::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0) {
    ::close(fd_);
    fd_ = -1;
  }
}

RawConn::~RawConn() {
  if (fd_ >= 0) ::close(fd_);
}

bool RawConn::send(const std::string& data) {
  size_t off = 0;
  while (off < data.size()) {
    // MSG_NOSIGNAL turns a closed peer into an error return instead of SIGPIPE; the loop resends
    // after partial writes.
    ssize_t n = ::send(fd_, data.data() + off, data.size() - off, MSG_NOSIGNAL);
    if (n <= 0) return false;
    off += size_t(n);
  }
  return true;
}

bool RawConn::readUntil(const std::string& text, std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  // Searches everything received so far, including data from earlier calls, because got_ is never
  // cleared.
  while (got_.find(text) == std::string::npos) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    // A poll time-out or interruption loops back so the remaining time is worked out again.
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // recv returns 0 when the server closed the connection before the text arrived.
    if (n <= 0) return false;
    got_.append(buf, size_t(n));
  }
  return true;
}

bool RawConn::waitClosed(std::chrono::milliseconds limit) {
  auto end = std::chrono::steady_clock::now() + limit;
  for (;;) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, int(left.count())) <= 0) continue;
    char buf[4096];
    ssize_t n = ::recv(fd_, buf, sizeof buf, 0);
    // An orderly close (0) or an error both count as closed; data that arrived before it stays in
    // got_.
    if (n <= 0) return true;
    got_.append(buf, size_t(n));
  }
}

}  // namespace pv::testing
