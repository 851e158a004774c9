/*
 * The constructor binds a loopback socket, learns its port and starts one thread running serve,
 * which owns every accepted connection. serve polls the listener and the open connections, gathers
 * bytes until a request head is complete, then records its first line under mu_ and wakes waitFor
 * through cv_. Tests call waitFor or requests from their own thread, so requests_ is the only
 * state shared through mu_. The destructor sets stop_ and joins before closing the listener,
 * because serve still polls it until then.
 */
#pragma once
// A tiny HTTP server for tests, on plain sockets: it listens on 127.0.0.1 at a
// free port, records the first line of every request, and answers each with
// one fixed reply, or (silent) holds the connection without a word. It stops
// when destroyed, or by itself after two minutes.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace pv::testing {

class TestHttpServer {
 public:
  enum class Mode { Answer, Silent };

  explicit TestHttpServer(std::string reply, Mode mode = Mode::Answer)
      : reply_(std::move(reply)), mode_(mode) {
    // SOCK_CLOEXEC keeps the listener out of any program a test starts.
    listenFd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the kernel pick a free port, read back by getsockname below.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (listenFd_ < 0 || ::bind(listenFd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(listenFd_, 16) != 0 ||
        ::getsockname(listenFd_, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
      // On any failure port_ stays 0 and no thread starts, so waitFor only times out and the
      // destructor has nothing to join.
      return;
    }
    port_ = ntohs(addr.sin_port);
    thread_ = std::thread([this] { serve(); });
  }

  ~TestHttpServer() {
    // serve sees stop_ within one 50 ms poll round, so join waits at most about that long.
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    if (listenFd_ >= 0) ::close(listenFd_);
  }

  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/"; }

  // A whole HTTP/1.1 reply with a body.
  static std::string reply(int status, const std::string& body, const std::string& type = "text/html") {
    // The reason phrase can be any text. For reply(200, "ok") the length header is 2, and
    // Connection: close tells the client the reply ends with the connection.
    return "HTTP/1.1 " + std::to_string(status) + " X\r\nContent-Type: " + type +
           "\r\nContent-Length: " + std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
  }

  // Waits for a request whose first line starts with prefix ("GET / ").
  bool waitFor(const std::string& prefix, std::chrono::milliseconds timeout) {
    std::unique_lock<std::mutex> lk(mu_);
    // The predicate also runs once before waiting, so a request recorded before the call counts at
    // once; rfind at 0 is a starts-with test.
    return cv_.wait_for(lk, timeout, [&] {
      for (const auto& r : requests_) {
        if (r.rfind(prefix, 0) == 0) return true;
      }
      return false;
    });
  }

  std::vector<std::string> requests() {
    std::lock_guard<std::mutex> lk(mu_);
    return requests_;
  }

 private:
  // A connection is done once its head is complete or the peer closed or failed; done connections
  // are never read again.
  struct Conn {
    int fd;
    std::string head;
    bool done = false;
  };

  void serve() {
    std::vector<Conn> conns;
    auto until = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!stop_ && std::chrono::steady_clock::now() < until) {
      std::vector<pollfd> fds{{listenFd_, POLLIN, 0}};
      // Done connections stay listed with no events, so fds[i] always matches conns[i - 1].
      for (auto& c : conns) fds.push_back({c.fd, short(c.done ? 0 : POLLIN), 0});
      // The short timeout lets stop_ and the two-minute deadline be checked again; a timeout or
      // poll error just loops.
      if (::poll(fds.data(), fds.size(), 50) <= 0) continue;
      if (fds[0].revents & POLLIN) {
        int fd = ::accept4(listenFd_, nullptr, nullptr, SOCK_CLOEXEC);
        // A new connection joins conns after fds was built, so the loop below does not reach it
        // until the next round.
        if (fd >= 0) conns.push_back({fd, {}});
      }
      for (size_t i = 1; i < fds.size(); ++i) {
        Conn& c = conns[i - 1];
        if (c.done || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
        char buf[4096];
        ssize_t n = ::recv(c.fd, buf, sizeof buf, 0);
        if (n <= 0) {
          c.done = true;
          continue;
        }
        c.head.append(buf, size_t(n));
        // Only the head is needed; any body is ignored.
        if (c.head.find("\r\n\r\n") == std::string::npos) continue;
        c.done = true;
        {
          std::lock_guard<std::mutex> lk(mu_);
          // For example "GET / HTTP/1.1".
          requests_.push_back(c.head.substr(0, c.head.find("\r\n")));
        }
        cv_.notify_all();
        // In Silent mode the connection stays open without a byte until serve ends. In Answer mode
        // MSG_NOSIGNAL avoids SIGPIPE from a vanished client, and SHUT_WR marks the reply's end
        // while the socket stays open.
        if (mode_ == Mode::Answer) {
          (void)!::send(c.fd, reply_.data(), reply_.size(), MSG_NOSIGNAL);
          ::shutdown(c.fd, SHUT_WR);
        }
      }
    }
    // Connections are closed only here, after the loop ends.
    for (auto& c : conns) ::close(c.fd);
  }

  const std::string reply_;
  const Mode mode_;
  int listenFd_ = -1;
  int port_ = 0;
  // Atomic because the destructor writes it while serve reads it.
  std::atomic<bool> stop_{false};
  std::thread thread_;
  std::mutex mu_;
  std::condition_variable cv_;
  std::vector<std::string> requests_;  // guarded by mu_
};

}  // namespace pv::testing
