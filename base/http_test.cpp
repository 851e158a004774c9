/*
 * Tests the HTTP server and client end to end over loopback sockets. Raw talks to the server byte
 * by byte through a plain socket, and DeadlineStream lets Beast's parser read its answers with a
 * deadline. Recorder's handler keeps a copy of each request it sees and answers "method path
 * bodysize", and Serving builds a server, listens on a free port and starts it. Canned is a
 * listener that sends one fixed reply per connection, so the client's requests and parsing can be
 * checked. Ticker drives streaming handlers and reports through a promise whether the sink was
 * closed when the stream ended.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <mutex>
#include <optional>
#include <thread>

#include <boost/asio/buffer.hpp>
#include <boost/asio/error.hpp>
#include <boost/beast/core/flat_buffer.hpp>
#include <boost/beast/http.hpp>

#include "base/http_client.h"
#include "base/http_server.h"

namespace pv::http {
namespace {

namespace asio = boost::asio;
namespace bhttp = boost::beast::http;
using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using ms = std::chrono::milliseconds;

// --- a client socket that says exactly what the server gets ---

// Lets Beast's parser read from a plain socket, giving up at a deadline.
struct DeadlineStream {
  int fd;
  Clock::time_point deadline;

  template <class Buffers>
  size_t read_some(const Buffers& buffers, boost::system::error_code& ec) {
    ec = {};
    // Only the first buffer of the sequence is filled; returning fewer bytes than asked is
    // allowed, and Beast simply calls again.
    asio::mutable_buffer b = *asio::buffer_sequence_begin(buffers);
    for (;;) {
      // The time left is recomputed on each pass, so the waits together never run past the
      // deadline.
      auto left = std::chrono::duration_cast<ms>(deadline - Clock::now()).count();
      if (left <= 0) {
        ec = asio::error::timed_out;
        return 0;
      }
      pollfd p{fd, POLLIN, 0};
      // A poll that times out or fails loops back, and the deadline check above then turns a real
      // time-out into timed_out.
      if (::poll(&p, 1, int(left)) <= 0) continue;
      ssize_t n = ::recv(fd, b.data(), b.size(), 0);
      if (n < 0 && errno == EINTR) continue;
      if (n < 0) {
        ec = boost::system::error_code(errno, boost::system::system_category());
        return 0;
      }
      // A peer that closed gives zero bytes with eof, which Beast reads as end of stream and
      // closedWithin counts as closed.
      if (n == 0) ec = asio::error::eof;
      return size_t(n);
    }
  }
  template <class Buffers>
  size_t read_some(const Buffers& buffers) {
    boost::system::error_code ec;
    size_t n = read_some(buffers, ec);
    if (ec) throw boost::system::system_error(ec);
    return n;
  }
};

using Answer = bhttp::response<bhttp::string_body>;

class Raw {
 public:
  explicit Raw(int port) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(uint16_t(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    connected_ = ::connect(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
    EXPECT_TRUE(connected_) << "connect to port " << port;
  }
  ~Raw() { close(); }
  Raw(const Raw&) = delete;

  void send(std::string_view s) {
    while (!s.empty()) {
      // MSG_NOSIGNAL makes a send to a socket the server has closed return an error instead of
      // raising SIGPIPE and ending the test process.
      ssize_t n = ::send(fd_, s.data(), s.size(), MSG_NOSIGNAL);
      if (n <= 0) return;  // the server hung up; the reads will tell
      s.remove_prefix(size_t(n));
    }
  }

  // One whole answer, or nothing when the connection ended or time ran out.
  std::optional<Answer> read(ms timeout = 5s) {
    // buf_ lives across calls, so bytes of a second pipelined answer read along with the first
    // stay there for the next read().
    DeadlineStream s{fd_, Clock::now() + timeout};
    Answer a;
    boost::system::error_code ec;
    bhttp::read(s, buf_, a, ec);
    // A time-out, a hang-up and a parse error all come back as nullopt.
    if (ec) return std::nullopt;
    return a;
  }

  // Whatever bytes arrive next (after anything already buffered).
  std::string readSome(ms timeout = 5s) {
    // Bytes left over from an earlier read() come first, or they would be skipped.
    if (buf_.size() > 0) {
      std::string s(static_cast<const char*>(buf_.data().data()), buf_.size());
      buf_.clear();
      return s;
    }
    char tmp[4096];
    DeadlineStream s{fd_, Clock::now() + timeout};
    boost::system::error_code ec;
    size_t n = s.read_some(asio::buffer(tmp), ec);
    return ec ? std::string{} : std::string(tmp, n);
  }

  // Everything that arrives until needle has come (or time runs out).
  std::string readUntil(std::string_view needle, ms timeout = 5s) {
    std::string got;
    auto deadline = Clock::now() + timeout;
    // Each readSome gets only the time still left; a failed read adds "", so the loop keeps going
    // until the needle shows up or the deadline passes, and the caller gets what came either way.
    while (got.find(needle) == std::string::npos && Clock::now() < deadline)
      got += readSome(std::chrono::duration_cast<ms>(deadline - Clock::now()));
    return got;
  }

  // Reads (and drops) data until the server closes; false if it is still
  // open at the time-out.
  bool closedWithin(ms timeout) {
    // Any error other than timed_out, such as eof or a reset, counts as closed.
    DeadlineStream s{fd_, Clock::now() + timeout};
    char tmp[4096];
    for (;;) {
      boost::system::error_code ec;
      s.read_some(asio::buffer(tmp), ec);
      if (ec == asio::error::timed_out) return false;
      if (ec) return true;
    }
  }

  // fd_ is set to -1 so the destructor does not close it a second time after a test hangs up
  // early.
  void close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
  }

 private:
  int fd_ = -1;
  bool connected_ = false;
  boost::beast::flat_buffer buf_;
};

// --- a server with a handler that records what it saw ---

class Recorder {
 public:
  Handler handler() {
    // The lambda captures this, so the Recorder must outlive the server that runs it.
    return [this](const Request& r) {
      {
        // Handlers run on several pool threads at once, so the copy is made under the lock.
        std::lock_guard<std::mutex> lk(mu_);
        seen_.push_back(r);
      }
      // "/boom" is recorded before it throws, so it still appears in seen().
      if (r.path == "/boom") throw std::runtime_error("boom");
      Response res;
      res.setHeader("Content-Type", "text/plain");
      // For a POST to /second with a 5-byte body this gives "POST /second 5".
      res.body = r.method + " " + r.path + " " + std::to_string(r.body.size());
      return res;
    };
  }
  // Returns a copy so callers can look at it without holding the lock while handlers keep
  // appending.
  std::vector<Request> seen() {
    std::lock_guard<std::mutex> lk(mu_);
    return seen_;
  }

 private:
  std::mutex mu_;
  std::vector<Request> seen_;
};

ServerOptions testOptions() {
  ServerOptions o;
  // A pool of just two threads lets a handful of idle clients prove that they hold no pool thread.
  o.threads = 2;
  return o;
}

class Serving {
 public:
  // Port 0 makes listen pick a free port; start() returns at once, so the server is ready before
  // the body of the test runs.
  explicit Serving(Handler h, ServerOptions o = testOptions()) : server(std::move(h), o) {
    auto st = server.listen("127.0.0.1", 0);
    EXPECT_TRUE(st.ok()) << st.error().message;
    EXPECT_GT(server.port(), 0);
    server.start();
  }
  int port() const { return server.port(); }
  std::string url(std::string_view path) const { return "http://127.0.0.1:" + std::to_string(port()) + std::string(path); }
  Server server;
};

// extra must end with its own "\r\n"; the final "\r\n" ends the header, e.g. getFor("/x",
// "Connection: close\r\n").
std::string getFor(std::string_view target, std::string_view extra = "") {
  return "GET " + std::string(target) + " HTTP/1.1\r\nHost: t\r\n" + std::string(extra) + "\r\n";
}

TEST(HttpServer, KeepAliveServesASequenceOnOneConnection) {
  Recorder rec;
  Serving s(rec.handler());
  Raw c(s.port());

  // The query stays out of the path, so the body reads "GET /first 0".
  c.send(getFor("/first?x=1", "X-Token: abc\r\n"));
  auto a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->result_int(), 200u);
  EXPECT_EQ(a->body(), "GET /first 0");
  EXPECT_EQ((*a)[bhttp::field::content_type], "text/plain");

  c.send("POST /second HTTP/1.1\r\nHost: t\r\nContent-Length: 5\r\n\r\nhello");
  a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "POST /second 5");

  // Two requests in one packet are answered in order.
  c.send(getFor("/third") + "PUT /fourth HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n0\r\n\r\n");
  // The server answers both pipelined requests; read() takes the first and keeps the rest buffered
  // for the next call.
  a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "GET /third 0");
  a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "PUT /fourth 3");

  c.send(getFor("/last", "Connection: close\r\n"));
  a = c.read();
  ASSERT_TRUE(a);
  // The server echoes Connection: close in its answer and then hangs up.
  EXPECT_FALSE(a->keep_alive());
  EXPECT_TRUE(c.closedWithin(2s));

  auto seen = rec.seen();
  // Five requests in all; seen[3] is the chunked PUT, whose decoded body is the 3 bytes "abc".
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0].peer, "127.0.0.1");
  EXPECT_EQ(seen[0].target, "/first?x=1");
  EXPECT_EQ(seen[0].header("x-token"), "abc");
  EXPECT_EQ(seen[0].header("X-Missing"), "");
  EXPECT_EQ(seen[1].body, "hello");
  EXPECT_EQ(seen[3].body, "abc");
  EXPECT_EQ(seen[3].method, "PUT");
}

TEST(HttpServer, DecodesPathsAndQueries) {
  // The cases cover percent escapes in path and query, '+' read as space only in the query,
  // repeated keys, escaped '=' and '&', empty values, escaped dots and slashes in the query, and
  // an absolute-form target.
  struct Case {
    std::string target, path;
    std::vector<std::pair<std::string, std::string>> params;
  } cases[] = {
      {"/a%20b/c?x=1&y=two+words", "/a b/c", {{"x", "1"}, {"y", "two words"}}},
      {"/plus+stays?q=%E0%A4%A8&q=2", "/plus+stays", {{"q", "\xE0\xA4\xA8"}, {"q", "2"}}},
      {"/p?k%3Dx=v%26w", "/p", {{"k=x", "v&w"}}},
      {"/p?flag&empty=&&", "/p", {{"empty", ""}, {"flag", ""}}},
      // A parameter with a broken escape is dropped; the others stay.
      {"/p?bad=%zz&good=1", "/p", {{"good", "1"}}},
      {"/api/doc?c=%2e%2e%2Fetc&i=..%2fpasswd", "/api/doc", {{"c", "../etc"}, {"i", "../passwd"}}},
      {"http://shop.local:8770/abs?x=2", "/abs", {{"x", "2"}}},
  };
  Recorder rec;
  Serving s(rec.handler());
  Raw c(s.port());
  for (const auto& k : cases) {
    c.send(getFor(k.target));
    auto a = c.read();
    ASSERT_TRUE(a) << k.target;
    EXPECT_EQ(a->result_int(), 200u) << k.target;
  }
  auto seen = rec.seen();
  ASSERT_EQ(seen.size(), std::size(cases));
  for (size_t i = 0; i < seen.size(); ++i) {
    const auto& k = cases[i];
    EXPECT_EQ(seen[i].path, k.path) << k.target;
    // queryParams is a multimap, so it iterates in key order: "/p?flag&empty=&&" gives empty
    // before flag, and the empty pieces between "&&" add nothing.
    std::vector<std::pair<std::string, std::string>> got(seen[i].queryParams.begin(), seen[i].queryParams.end());
    EXPECT_EQ(got, k.params) << k.target;
  }
  // The multimap keeps equal keys in insertion order, so query() returns the first "q".
  EXPECT_EQ(seen[1].query("q"), "\xE0\xA4\xA8");  // the first of several
  EXPECT_EQ(seen[1].query("none"), "");
}

TEST(HttpServer, DropsClientsThatDoNotSendAHeaderInTime) {
  ServerOptions o = testOptions();
  o.headerTimeout = 500ms;
  Recorder rec;
  Serving s(rec.handler(), o);

  struct Case {
    const char* name;
    std::string sent;
    bool answerFirst;  // one full exchange, then the connection idles
  } cases[] = {
      {"sends nothing", "", false},
      {"half a header", "GET / HTTP/1.1\r\nHost: t\r\n", false},
      {"idle keep-alive", getFor("/once"), true},
  };
  for (const auto& k : cases) {
    // More silent clients than pool threads: none of them may hold one.
    std::vector<std::unique_ptr<Raw>> silent;
    // Six silent connections against a pool of two threads: if each held a thread, the request
    // below would wait for the time-out.
    for (int i = 0; i < 6; ++i) silent.push_back(std::make_unique<Raw>(s.port()));
    auto started = Clock::now();
    Raw c(s.port());
    c.send(k.sent);
    if (k.answerFirst) {
      ASSERT_TRUE(c.read()) << k.name;
    }
    // For the idle keep-alive case the header time-out counts from the previous answer, not from
    // the connect.
    auto idleFrom = Clock::now();

    Raw other(s.port());
    other.send(getFor("/other", "Connection: close\r\n"));
    auto a = other.read(2s);
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->body(), "GET /other 0");
    // The answer must arrive before the 500 ms time-out could have freed anything.
    EXPECT_LT(Clock::now() - started, o.headerTimeout) << k.name << ": others must not wait for the silent ones";

    EXPECT_TRUE(c.closedWithin(3s)) << k.name;
    // 50 ms of slack allows for timer granularity; closing well before the time-out is a failure.
    EXPECT_GE(Clock::now() - idleFrom, o.headerTimeout - 50ms) << k.name << ": closed before its time";
    for (auto& q : silent) EXPECT_TRUE(q->closedWithin(3s)) << k.name;
  }
}

TEST(HttpServer, RefusesOversizedBodiesAndCloses) {
  ServerOptions o = testOptions();
  o.bodyLimit = 1024;
  Recorder rec;
  Serving s(rec.handler(), o);
  // dflt keeps the default limit; its case only declares 67108865 bytes (64 MiB plus one) and
  // sends no body, so it is refused from the header alone.
  Serving dflt(rec.handler());

  struct Case {
    const char* name;
    const Serving& server;
    std::string sent;
  } cases[] = {
      {"declared length", s, "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 1025\r\n\r\n" + std::string(1025, 'a')},
      {"chunked", s, "POST /x HTTP/1.1\r\nHost: t\r\nTransfer-Encoding: chunked\r\n\r\n400\r\n" +
                         std::string(1024, 'a') + "\r\n1\r\nb\r\n0\r\n\r\n"},
      {"default limit of 64 MiB", dflt, "POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 67108865\r\n\r\n"},
  };
  for (const auto& k : cases) {
    Raw c(k.server.port());
    c.send(k.sent);
    auto a = c.read();
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->result_int(), 400u) << k.name;
    EXPECT_EQ((*a)[bhttp::field::content_type], "application/json; charset=utf-8");
    EXPECT_EQ(a->body(), "{\"error\":\"bad\",\"message\":\"request body too large\"}\n");
    EXPECT_FALSE(a->keep_alive());
    EXPECT_TRUE(c.closedWithin(3s)) << k.name;
  }
  // None of the refused requests reached the handler.
  EXPECT_TRUE(rec.seen().empty());

  // Right at the limit is fine.
  Raw c(s.port());
  // 1024 bytes against a limit of 1024 are accepted and reach the handler.
  c.send("POST /x HTTP/1.1\r\nHost: t\r\nContent-Length: 1024\r\n\r\n" + std::string(1024, 'a'));
  auto a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "POST /x 1024");
}

TEST(HttpServer, AnswersMalformedRequestsWith400AndCloses) {
  Recorder rec;
  Serving s(rec.handler());
  struct Case {
    const char* name;
    std::string sent;
    unsigned status;
  } cases[] = {
      {"garbage line", "GARBAGE\r\n\r\n", 400},
      {"bad version", "GET / HTTX/1.1\r\nHost: t\r\n\r\n", 400},
      {"header without colon", "GET / HTTP/1.1\r\nNoColonHere\r\n\r\n", 400},
      {"bad length", "POST / HTTP/1.1\r\nContent-Length: abc\r\n\r\n", 400},
      {"two lengths", "POST / HTTP/1.1\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 400},
      {"bad chunk", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
      {"broken escape in path", getFor("/a%zz"), 400},
      {"binary", std::string("\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\r\n\r\n", 16), 400},
      {"huge header", getFor("/", "X-Big: " + std::string(70000, 'a') + "\r\n"), 431},
  };
  for (const auto& k : cases) {
    Raw c(s.port());
    c.send(k.sent);
    auto a = c.read();
    ASSERT_TRUE(a) << k.name;
    EXPECT_EQ(a->result_int(), k.status) << k.name;
    EXPECT_EQ((*a)[bhttp::field::content_type], "application/json; charset=utf-8") << k.name;
    // Each malformed request gets a JSON error answer, and then the server closes that connection.
    EXPECT_TRUE(c.closedWithin(3s)) << k.name;
  }
  // None of the malformed requests reached the handler.
  EXPECT_TRUE(rec.seen().empty());
  // The server is unharmed.
  Raw c(s.port());
  c.send(getFor("/after"));
  auto a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "GET /after 0");
}

TEST(HttpServer, HandlerExceptionsBecome500AndTheConnectionLivesOn) {
  Recorder rec;
  Serving s(rec.handler());
  Raw c(s.port());
  c.send(getFor("/boom"));
  auto a = c.read();
  ASSERT_TRUE(a);
  // The exception becomes a generic 500 JSON body; the exception's own text "boom" is not in it.
  EXPECT_EQ(a->result_int(), 500u);
  EXPECT_EQ(a->body(), "{\"error\":\"internal\",\"message\":\"internal error\"}\n");
  EXPECT_EQ((*a)[bhttp::field::content_type], "application/json; charset=utf-8");
  // The same connection still serves the next request.
  c.send(getFor("/fine"));
  a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "GET /fine 0");
}

TEST(HttpServer, LeavesOutHeadersThatWouldBreakTheAnswer) {
  Serving s([](const Request& r) {
    Response res;
    // The query decodes %0D%0A to CR LF, so this header value would hold a line break followed by
    // a Set-Cookie line.
    res.setHeader("Content-Disposition", "attachment; filename=\"" + r.query("name") + "\"");
    res.setHeader("X-Fine", "yes");
    res.body = "body";
    return res;
  });
  Raw c(s.port());
  c.send(getFor("/dl?name=a%0D%0ASet-Cookie:%20t=1"));
  auto a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "body");
  EXPECT_EQ(a->count(bhttp::field::set_cookie), 0u);
  // The whole bad header is left out, not trimmed, while the fine header beside it stays.
  EXPECT_EQ(a->count(bhttp::field::content_disposition), 0u);
  EXPECT_EQ((*a)["X-Fine"], "yes");
}

TEST(HttpServer, AnswersExpectContinueBeforeTheBody) {
  Recorder rec;
  Serving s(rec.handler());
  Raw c(s.port());
  c.send("POST /up HTTP/1.1\r\nHost: t\r\nExpect: 100-continue\r\nContent-Length: 4\r\n\r\n");
  // The interim 100 answer must arrive on its own, before the client sends any body byte.
  EXPECT_EQ(c.readSome(), "HTTP/1.1 100 Continue\r\n\r\n");
  c.send("data");
  auto a = c.read();
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "POST /up 4");
}

// A stream handler that writes numbered events until the client is gone and
// then reports how it ended.
struct Ticker {
  // Counts only writes that the sink accepted.
  std::atomic<int> written{0};
  // A promise can be set only once, so each Ticker serves a single stream.
  std::promise<bool> ended;  // the sink's closed() when stream returned
  ms every{20};
  std::string chunk;  // when set, written instead of the numbered events

  Response respond() {
    Response r;
    r.setHeader("Content-Type", "text/event-stream");
    // The stream captures this, so the Ticker must outlive the stream's thread.
    r.stream = [this](StreamSink& sink) {
      for (int i = 0;; ++i) {
        std::string ev = chunk.empty() ? "data: " + std::to_string(i) + "\n\n" : chunk;
        // A failed write is the only way out of the loop, so the stream ends only once the client
        // is gone or the server gives up on it.
        if (!sink.write(ev)) break;
        ++written;
        std::this_thread::sleep_for(every);
      }
      ended.set_value(sink.closed());
    };
    return r;
  }
};

TEST(HttpServer, StreamsUntilTheClientHangsUp) {
  Ticker ticker;
  ServerOptions o = testOptions();
  // With a single pool thread, the request below goes through only if the running stream does not
  // hold that thread.
  o.threads = 1;
  Recorder rec;
  auto plain = rec.handler();
  Serving s([&](const Request& r) { return r.path == "/events" ? ticker.respond() : plain(r); }, o);

  Raw c(s.port());
  c.send(getFor("/events"));
  std::string got = c.readUntil("data: 2\n\n");
  ASSERT_NE(got.find("data: 2\n\n"), std::string::npos) << got;
  std::string head = got.substr(0, got.find("\r\n\r\n"));
  EXPECT_EQ(head.rfind("HTTP/1.1 200 OK\r\n", 0), 0u) << head;
  EXPECT_NE(head.find("Content-Type: text/event-stream"), std::string::npos);
  // Without a length, the client can tell where the streamed body ends only when the connection
  // closes.
  EXPECT_NE(head.find("Connection: close"), std::string::npos);
  EXPECT_EQ(head.find("Content-Length"), std::string::npos);
  // The events follow the header directly, in order, with no chunk framing.
  EXPECT_NE(got.find("\r\n\r\ndata: 0\n\ndata: 1\n\n"), std::string::npos);

  // With the only pool thread free again, other requests go through.
  Raw other(s.port());
  other.send(getFor("/meanwhile"));
  auto a = other.read(2s);
  ASSERT_TRUE(a);
  EXPECT_EQ(a->body(), "GET /meanwhile 0");

  // Hanging up makes the next write fail; the ticker then reports that closed() was true.
  c.close();
  auto ended = ticker.ended.get_future();
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(ended.get());
}

TEST(HttpServer, NoticesAHangUpWhileTheStreamIsQuiet) {
  std::promise<void> gone;
  Serving s([&](const Request&) {
    Response r;
    r.stream = [&](StreamSink& sink) {
      // After this one write the stream stays silent, so only watching the connection can reveal
      // the hang-up.
      EXPECT_TRUE(sink.write(": hello\n\n"));
      // Writes nothing more: only the connection can tell us.
      auto until = Clock::now() + 10s;
      while (!sink.closed() && Clock::now() < until) std::this_thread::sleep_for(5ms);
      if (sink.closed()) gone.set_value();
    };
    return r;
  });
  Raw c(s.port());
  c.send(getFor("/events"));
  EXPECT_NE(c.readUntil(": hello").find(": hello"), std::string::npos);
  c.close();
  EXPECT_EQ(gone.get_future().wait_for(5s), std::future_status::ready);
}

TEST(HttpServer, AStreamToAClientThatStopsReadingGivesUp) {
  Ticker ticker;
  // 256 KiB chunks written with no pause fill the socket buffers quickly; the 300 ms ioTimeout
  // then fails the stalled write.
  ticker.chunk = std::string(256 * 1024, 'x');
  ticker.every = 0ms;
  ServerOptions o = testOptions();
  o.ioTimeout = 300ms;
  Serving s([&](const Request&) { return ticker.respond(); }, o);
  Raw c(s.port());
  c.send(getFor("/events"));
  // Never read: the socket buffers fill and the server's write stalls.
  auto ended = ticker.ended.get_future();
  ASSERT_EQ(ended.wait_for(10s), std::future_status::ready);
  EXPECT_TRUE(ended.get());
  // Some writes went through before the buffers filled.
  EXPECT_GT(ticker.written.load(), 0);
}

TEST(HttpServer, StopClosesStreamsAndConnections) {
  Ticker ticker;
  ticker.every = 10ms;
  auto s = std::make_unique<Serving>([&](const Request& r) {
    if (r.path == "/events") return ticker.respond();
    // Status 200, no headers, body "ok" and no stream, so this path gives a plain answer.
    return Response{200, {}, "ok", {}};
  });
  int port = s->port();
  Raw streaming(port);
  streaming.send(getFor("/events"));
  EXPECT_FALSE(streaming.readSome().empty());
  Raw idle(port);
  idle.send(getFor("/x"));
  ASSERT_TRUE(idle.read());

  // Called while one stream runs and one idle keep-alive connection is open.
  s->server.stop();
  auto ended = ticker.ended.get_future();
  ASSERT_EQ(ended.wait_for(5s), std::future_status::ready);
  EXPECT_TRUE(ended.get());
  EXPECT_TRUE(streaming.closedWithin(2s));
  EXPECT_TRUE(idle.closedWithin(2s));
  // After stop() the listening socket is closed, so nothing accepts a connection on the port any
  // more.
  EXPECT_FALSE(canConnect("127.0.0.1", port, 500ms));
  // The server is destroyed only after stop() has already run.
  s.reset();
}

TEST(HttpServer, ListenReportsErrorsAndRebindsAtOnce) {
  Recorder rec;
  auto first = std::make_unique<Serving>(rec.handler());
  int port = first->port();

  Server clash(rec.handler());
  auto st = clash.listen("127.0.0.1", port);
  ASSERT_FALSE(st.ok());
  // The bind error for a port that is taken includes "in use" in its message.
  EXPECT_NE(st.error().message.find("in use"), std::string::npos) << st.error().message;

  Server bad(rec.handler());
  st = bad.listen("not-an-address", 0);
  EXPECT_FALSE(st.ok());

  // The server closes first, so its side of the connection lingers in
  // TIME_WAIT; a restarted server must still bind the port.
  {
    Raw c(port);
    c.send(getFor("/bye", "Connection: close\r\n"));
    ASSERT_TRUE(c.read());
    EXPECT_TRUE(c.closedWithin(2s));
  }
  // Destroying the first server frees the port, leaving only the TIME_WAIT from the connection
  // above.
  first.reset();
  Server again(rec.handler(), testOptions());
  st = again.listen("127.0.0.1", port);
  ASSERT_TRUE(st.ok()) << st.error().message;
  again.start();
  // get() is the client under test, aimed at the restarted server.
  auto a = get("http://127.0.0.1:" + std::to_string(port) + "/back", 2s);
  ASSERT_TRUE(a.ok()) << a.error().message;
  EXPECT_EQ(a->body, "GET /back 0");
}

TEST(HttpServer, ShowsMappedIPv4PeersAsPlainIPv4) {
  Recorder rec;
  Server s(rec.handler(), testOptions());
  auto st = s.listen("::", 0);
  // The test is skipped where an IPv6 socket cannot be bound.
  if (!st.ok()) GTEST_SKIP() << "no IPv6 here: " << st.error().message;
  s.start();
  Raw c(s.port());
  c.send(getFor("/who"));
  ASSERT_TRUE(c.read());
  ASSERT_EQ(rec.seen().size(), 1u);
  // Raw connects over IPv4, and the peer comes out in plain dotted form without the mapped prefix.
  EXPECT_EQ(rec.seen()[0].peer, "127.0.0.1");
}

// --- the client ---

// A listener that answers every connection with one canned reply and closes.
class Canned {
 public:
  // Binds port 0 on loopback and reads back the port the system picked with getsockname.
  explicit Canned(std::string reply, bool answer = true) : reply_(std::move(reply)) {
    fd_ = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The backlog lets connections complete even when no thread accepts them, which the mute cases
    // rely on.
    EXPECT_EQ(::listen(fd_, 16), 0);
    socklen_t len = sizeof a;
    ::getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len);
    port_ = ntohs(a.sin_port);
    // Without an answer nobody even accepts: the connection sits in the backlog.
    if (answer) thread_ = std::thread([this] { serve(); });
  }
  // Shutting down the listening socket makes the accept blocked in serve() fail, so the thread
  // returns and can be joined.
  ~Canned() {
    ::shutdown(fd_, SHUT_RDWR);
    ::close(fd_);
    if (thread_.joinable()) thread_.join();
  }
  int port() const { return port_; }
  std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/x"; }
  std::string request() {
    std::lock_guard<std::mutex> lk(mu_);
    return request_;
  }

 private:
  // Serves one connection at a time, in the order they are accepted.
  void serve() {
    for (;;) {
      int c = ::accept(fd_, nullptr, nullptr);
      if (c < 0) return;
      std::string got;
      char buf[4096];
      // The whole request: header, then as many body bytes as declared.
      for (;;) {
        size_t end = got.find("\r\n\r\n");
        if (end != std::string::npos) {
          size_t cl = got.find("Content-Length: ");
          // Looks only for the exact text "Content-Length: "; for "Content-Length: 7\r\n" it waits
          // until 7 bytes follow the blank line.
          size_t want = cl == std::string::npos ? 0 : std::stoul(got.substr(cl + 16));
          if (got.size() >= end + 4 + want) break;
        }
        ssize_t n = ::recv(c, buf, sizeof buf, 0);
        // A client that stops early still gets its partial request recorded.
        if (n <= 0) break;
        got.append(buf, size_t(n));
      }
      {
        std::lock_guard<std::mutex> lk(mu_);
        request_ = got;
      }
      ::send(c, reply_.data(), reply_.size(), MSG_NOSIGNAL);
      ::shutdown(c, SHUT_WR);
      // Waits for the client to close its side before the socket is closed.
      while (::recv(c, buf, sizeof buf, 0) > 0) {
      }
      ::close(c);
    }
  }

  std::string reply_;
  int fd_ = -1;
  int port_ = 0;
  std::thread thread_;
  std::mutex mu_;
  std::string request_;  // guarded by mu_
};

TEST(HttpClient, ReadsEveryKindOfAnswerBody) {
  struct Case {
    const char* name;
    std::string reply;
    int status;
    std::string body;
  } cases[] = {
      {"sized", "HTTP/1.1 201 Created\r\nContent-Length: 5\r\nX-A: 1\r\n\r\nhello", 201, "hello"},
      {"chunked", "HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\n\r\n3\r\nabc\r\n4\r\ndefg\r\n0\r\n\r\n", 200,
       "abcdefg"},
      {"until close", "HTTP/1.1 200 OK\r\nConnection: close\r\n\r\nall of it", 200, "all of it"},
      {"empty", "HTTP/1.1 204 No Content\r\n\r\n", 204, ""},
  };
  for (const auto& k : cases) {
    Canned srv(k.reply);
    // Each case gets a fresh Canned and a 3 s time-out.
    auto r = get(srv.url(), 3s);
    ASSERT_TRUE(r.ok()) << k.name << ": " << r.error().message;
    EXPECT_EQ(r->status, k.status) << k.name;
    EXPECT_EQ(r->body, k.body) << k.name;
  }
  // The reply declares 10 bytes but the server closes after 5.
  Canned truncated("HTTP/1.1 200 OK\r\nContent-Length: 10\r\n\r\nshort");
  auto r = get(truncated.url(), 3s);
  EXPECT_FALSE(r.ok()) << "a cut-off answer must not pass as whole";
}

TEST(HttpClient, SendsHostLengthAndHeaders) {
  Canned srv("HTTP/1.1 200 OK\r\nContent-Length: 2\r\n\r\nok");
  ClientRequest req;
  req.method = "POST";
  req.url = "http://127.0.0.1:" + std::to_string(srv.port()) + "/rpc/x?a=1";
  req.body = "{\"k\":1}";
  req.headers = {{"Content-Type", "application/json"}, {"apikey", "secret"}};
  auto r = fetch(req);
  ASSERT_TRUE(r.ok()) << r.error().message;
  std::string got = srv.request();
  EXPECT_EQ(got.rfind("POST /rpc/x?a=1 HTTP/1.1\r\n", 0), 0u) << got;
  EXPECT_NE(got.find("Host: 127.0.0.1:" + std::to_string(srv.port()) + "\r\n"), std::string::npos) << got;
  // The client adds Content-Length for the 7-byte body {"k":1}.
  EXPECT_NE(got.find("Content-Length: 7\r\n"), std::string::npos) << got;
  EXPECT_NE(got.find("apikey: secret\r\n"), std::string::npos) << got;
  // The body is the last thing Canned received, since it stops reading right after the declared
  // length.
  EXPECT_EQ(got.substr(got.size() - 7), "{\"k\":1}");
}

TEST(HttpClient, TalksToOurServer) {
  Serving s([](const Request& r) {
    Response res;
    res.setHeader("X-Echo", r.header("X-In"));
    res.body = r.method + ":" + r.body;
    return res;
  });
  ClientRequest req;
  req.method = "PUT";
  req.url = s.url("/echo");
  // A 100000-byte body is large enough that it cannot be sent or read in a single small chunk.
  req.body = std::string(100000, 'z');
  req.headers = {{"X-In", "v"}};
  auto r = fetch(req);
  ASSERT_TRUE(r.ok()) << r.error().message;
  EXPECT_EQ(r->status, 200);
  EXPECT_EQ(r->body, "PUT:" + req.body);
  bool echoed = false;
  // The answer headers are a list of pairs, so the search has to scan all of them.
  for (auto& [k, v] : r->headers) echoed |= (k == "X-Echo" && v == "v");
  EXPECT_TRUE(echoed);
}

TEST(HttpClient, GivesUpOnAServerThatNeverAnswers) {
  // The listener never accepts, so the connect succeeds through the backlog and no answer ever
  // comes.
  Canned mute("", false);
  auto started = Clock::now();
  auto r = get(mute.url(), 300ms);
  auto took = Clock::now() - started;
  ASSERT_FALSE(r.ok());
  EXPECT_EQ(r.error().code, "timeout");
  EXPECT_NE(r.error().message.find("timed out"), std::string::npos) << r.error().message;
  // The 300 ms time-out must end the call long before the 3 s bound.
  EXPECT_LT(took, 3s);
}

TEST(HttpClient, ReportsUnreachableServersAndBadUrls) {
  int closedPort;
  {
    // Destroying the Canned closes its listener, so the port it had refuses connections
    // afterwards.
    Canned gone("", false);
    closedPort = gone.port();
  }
  auto r = get("http://127.0.0.1:" + std::to_string(closedPort) + "/", 2s);
  ASSERT_FALSE(r.ok());
  EXPECT_NE(r.error().message.find("connect"), std::string::npos) << r.error().message;

  // All of these are refused with code "url": an https scheme, another scheme, no host, a port out
  // of range, a port that is not a number, no scheme at all, a space and a CR LF in the path.
  for (std::string url : {"https://example.com/", "ftp://x/", "http:///nohost", "http://h:99999/", "http://h:x/", "nonsense",
                          "http://h/a b", "http://h/a\r\nX: 1"}) {
    auto b = get(url, 1s);
    ASSERT_FALSE(b.ok()) << url;
    EXPECT_EQ(b.error().code, "url") << url;
  }

  ClientRequest injected;
  injected.url = "http://127.0.0.1:" + std::to_string(closedPort) + "/";
  injected.headers = {{"X-Name", "a\r\nX-Evil: 1"}};
  auto h = fetch(injected);
  ASSERT_FALSE(h.ok());
  // The code is "header" and not a connect failure, even though the port is closed.
  EXPECT_EQ(h.error().code, "header");

  EXPECT_FALSE(canConnect("127.0.0.1", closedPort, 500ms));
  Canned open("", false);
  // A listener that never accepts still counts as reachable, since the connect completes through
  // the backlog.
  EXPECT_TRUE(canConnect("127.0.0.1", open.port(), 500ms));
  // A host name is resolved too, not only literal addresses.
  EXPECT_TRUE(canConnect("localhost", open.port(), 500ms));
}

}  // namespace
}  // namespace pv::http
