#include "base/http_server.h"

#include <algorithm>
#include <atomic>
#include <exception>
#include <future>
#include <mutex>
#include <optional>
#include <thread>
#include <unordered_set>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

#include "base/log.h"

namespace pv::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

// ---------------------------------------------------------------------------
// Request and response helpers, and the decoding of targets (pure logic).

namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// Undoes %XX escapes (and '+' for a space in query text). A broken escape
// makes the whole text undecodable.
std::optional<std::string> percentDecode(std::string_view s, bool plusIsSpace) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (c == '%') {
      if (i + 2 >= s.size()) return std::nullopt;
      int hi = hexValue(s[i + 1]), lo = hexValue(s[i + 2]);
      if (hi < 0 || lo < 0) return std::nullopt;
      out.push_back(char(hi * 16 + lo));
      i += 2;
    } else if (c == '+' && plusIsSpace) {
      out.push_back(' ');
    } else {
      out.push_back(c);
    }
  }
  return out;
}

// Splits "a=1&b=x+y" into decoded pairs. A pair with a broken escape is
// dropped rather than failing the request, so one bad parameter cannot hide
// the others.
void parseQuery(std::string_view q, std::multimap<std::string, std::string>& out) {
  while (!q.empty()) {
    size_t amp = q.find('&');
    std::string_view pair = q.substr(0, amp);
    q = amp == std::string_view::npos ? std::string_view{} : q.substr(amp + 1);
    if (pair.empty()) continue;
    size_t eq = pair.find('=');
    std::string_view k = pair.substr(0, eq);
    std::string_view v = eq == std::string_view::npos ? std::string_view{} : pair.substr(eq + 1);
    auto key = percentDecode(k, true);
    auto value = percentDecode(v, true);
    if (key && value) out.emplace(std::move(*key), std::move(*value));
  }
}

// Fills path and queryParams from the target. False when the path cannot be
// decoded.
bool decodeTarget(std::string_view target, Request& r) {
  // An absolute-form target ("http://host/path") names the path after the
  // authority.
  if (!target.empty() && target[0] != '/') {
    size_t scheme = target.find("://");
    if (scheme != std::string_view::npos) {
      size_t slash = target.find_first_of("/?", scheme + 3);
      target = slash == std::string_view::npos ? std::string_view{} : target.substr(slash);
    }
  }
  size_t qm = target.find('?');
  std::string_view rawPath = target.substr(0, qm);
  auto path = percentDecode(rawPath, false);
  if (!path) return false;
  r.path = path->empty() ? "/" : std::move(*path);
  if (qm != std::string_view::npos) parseQuery(target.substr(qm + 1), r.queryParams);
  return true;
}

// A header that would break the framing of the answer (a line break smuggled
// in through a value taken from input) is left out rather than sent.
bool safeHeader(std::string_view name, std::string_view value) {
  auto bad = [](char c) { return c == '\r' || c == '\n' || c == '\0'; };
  if (name.empty() || std::any_of(name.begin(), name.end(), [&](char c) { return bad(c) || c == ':' || c == ' '; }))
    return false;
  return std::none_of(value.begin(), value.end(), bad);
}

std::string peerText(const tcp::endpoint& ep) {
  auto a = ep.address();
  if (a.is_v6() && a.to_v6().is_v4_mapped())
    return asio::ip::make_address_v4(asio::ip::v4_mapped, a.to_v6()).to_string();
  return a.to_string();
}

}  // namespace

std::string Request::header(std::string_view name) const {
  for (const auto& [k, v] : headers)
    if (beast::iequals(k, name)) return v;
  return {};
}

std::string Request::query(const std::string& name) const {
  auto it = queryParams.find(name);
  return it == queryParams.end() ? std::string{} : it->second;
}

void Response::setHeader(std::string name, std::string value) {
  for (auto& [k, v] : headers) {
    if (beast::iequals(k, name)) {
      v = std::move(value);
      return;
    }
  }
  headers.emplace_back(std::move(name), std::move(value));
}

// ---------------------------------------------------------------------------
// The connection machinery.

namespace {

class Conn;

// What every connection shares with the server.
struct Core {
  Core(Handler h, ServerOptions o) : handler(std::move(h)), opts(o) {}

  // Constant after construction.
  const Handler handler;
  const ServerOptions opts;
  asio::io_context ioc;

  // Lock order: SinkImpl::writeMu_, then mu, then SinkImpl::mu_. Nothing
  // that holds a lock posts work that takes one, and no Conn is released
  // while mu is held (its destructor takes mu).
  std::mutex mu;
  std::unordered_set<Conn*> conns;  // guarded by mu: live connections, for stop()
  bool stopping = false;            // guarded by mu
};

// How long a connection we are closing may still send before we stop reading;
// reading on lets the client see our last answer instead of a reset.
constexpr auto kLinger = std::chrono::seconds(2);
constexpr uint32_t kHeaderLimit = 64 * 1024;

std::string jsonError(std::string_view code, std::string_view message) {
  std::string s = "{\"error\":\"";
  s.append(code).append("\",\"message\":\"").append(message).append("\"}\n");
  return s;
}

Response errorResponse(int status, std::string_view code, std::string_view message) {
  Response r;
  r.status = status;
  r.headers = {{"Content-Type", "application/json; charset=utf-8"}, {"Cache-Control", "no-store"}};
  r.body = jsonError(code, message);
  return r;
}

// The sink a streaming handler writes to from its own thread. Writes are
// handed to the connection's strand and waited for; the connection notices a
// client that hung up through a read it keeps open meanwhile.
class SinkImpl final : public StreamSink {
 public:
  explicit SinkImpl(std::shared_ptr<Conn> conn) : conn_(std::move(conn)) {
    if (!conn_) closed_ = true;
  }

  bool write(std::string_view data) override;
  bool closed() const override { return closed_.load(); }

  void markGone() { closed_ = true; }

  // The stream function has returned: close the connection.
  void finish();

  // Cuts the sink off its connection: later writes fail at once without
  // touching the io_context. Answers the connection for the caller to close.
  std::shared_ptr<Conn> detach() {
    std::lock_guard<std::mutex> lk(mu_);
    closed_ = true;
    return std::move(conn_);
  }

 private:
  std::atomic<bool> closed_{false};
  // Keeps writes from several threads whole and in order; held while a write
  // waits, so never taken by the server side.
  std::mutex writeMu_;
  // Anything that posts to the connection does so under mu_ with conn_ set:
  // stop() detaches every sink before letting the pool end, so nothing is
  // posted to an io_context that no longer runs.
  std::mutex mu_;
  std::shared_ptr<Conn> conn_;  // guarded by mu_; null once detached
};

class Conn : public std::enable_shared_from_this<Conn> {
 public:
  Conn(Core& core, tcp::socket socket, std::string peer)
      : core_(core), stream_(std::move(socket)), peer_(std::move(peer)) {}

  ~Conn() {
    std::lock_guard<std::mutex> lk(core_.mu);
    core_.conns.erase(this);
  }

  // Runs on the connection's strand from here on.
  void start() {
    {
      std::lock_guard<std::mutex> lk(core_.mu);
      if (core_.stopping) return;  // dropping the last reference closes it
      core_.conns.insert(this);
    }
    asio::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readHeader(); });
  }

  // The sink of a running stream, if any. Caller holds core_.mu.
  std::shared_ptr<SinkImpl> sinkLocked() const { return sink_; }

  void postClose() {
    asio::post(stream_.get_executor(), [self = shared_from_this()] { self->closeNow(); });
  }

  // Called by SinkImpl::write (under its mutex): starts writing data on the
  // strand and reports the outcome through done.
  void postStreamWrite(std::string_view data, std::shared_ptr<std::promise<bool>> done) {
    asio::post(stream_.get_executor(), [self = shared_from_this(), data, done = std::move(done)] {
      self->streamWrite(asio::const_buffer(data.data(), data.size()), done);
    });
  }

 private:
  void closeNow() {
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_both, ec);
    stream_.close();
  }

  // --- reading a request ---

  void readHeader() {
    parser_.emplace();
    parser_->header_limit(kHeaderLimit);
    parser_->body_limit(std::uint64_t(core_.opts.bodyLimit));
    // Covers the whole header, so a client that trickles bytes is cut off too.
    stream_.expires_after(core_.opts.headerTimeout);
    bhttp::async_read_header(stream_, buf_, *parser_,
                             [self = shared_from_this()](error_code ec, size_t) { self->onHeader(ec); });
  }

  void onHeader(error_code ec) {
    if (ec) return onReadError(ec);
    auto& msg = parser_->get();
    if (!parser_->is_done() && msg.version() >= 11) {
      auto expect = msg[bhttp::field::expect];
      if (beast::iequals(expect, "100-continue")) {
        static constexpr std::string_view kContinue = "HTTP/1.1 100 Continue\r\n\r\n";
        stream_.expires_after(core_.opts.ioTimeout);
        asio::async_write(stream_, asio::const_buffer(kContinue.data(), kContinue.size()),
                          [self = shared_from_this()](error_code ec, size_t) {
                            if (ec) return self->closeNow();
                            self->readBody();
                          });
        return;
      }
    }
    readBody();
  }

  void readBody() {
    if (parser_->is_done()) return dispatch();
    // A body may be large; what counts is that it keeps coming.
    stream_.expires_after(core_.opts.ioTimeout);
    bhttp::async_read_some(stream_, buf_, *parser_, [self = shared_from_this()](error_code ec, size_t) {
      if (ec) return self->onReadError(ec);
      self->readBody();
    });
  }

  void onReadError(error_code ec) {
    if (ec == bhttp::error::body_limit)
      return answerAndClose(errorResponse(400, "bad", "request body too large"));
    if (ec == bhttp::error::header_limit)
      return answerAndClose(errorResponse(431, "bad", "request header too large"));
    // The client went away or ran out of time: nobody to answer.
    if (ec == bhttp::error::end_of_stream || ec == bhttp::error::partial_message ||
        ec.category() != bhttp::make_error_code(bhttp::error::bad_method).category())
      return closeNow();
    answerAndClose(errorResponse(400, "bad", "bad request"));
  }

  // --- running the handler ---

  void dispatch() {
    auto msg = parser_->release();
    parser_.reset();
    keepAlive_ = msg.keep_alive();
    version_ = msg.version();
    headOnly_ = msg.method() == bhttp::verb::head;

    Request req;
    req.target = std::string(msg.target());
    if (!decodeTarget(req.target, req)) return answerAndClose(errorResponse(400, "bad", "bad request"));
    req.method = std::string(msg.method_string());
    req.peer = peer_;
    req.headers.reserve(std::distance(msg.begin(), msg.end()));
    for (const auto& f : msg) req.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
    req.body = std::move(msg.body());

    Response res;
    try {
      res = core_.handler(req);
    } catch (const std::exception& e) {
      pv::log::logf("http: %s %s: handler failed: %s", req.method.c_str(), req.path.c_str(), e.what());
      res = errorResponse(500, "internal", "internal error");
    } catch (...) {
      pv::log::logf("http: %s %s: handler failed", req.method.c_str(), req.path.c_str());
      res = errorResponse(500, "internal", "internal error");
    }
    if (res.stream) return startStream(std::move(res));
    send(std::move(res));
  }

  // --- plain answers ---

  void answerAndClose(Response r) {
    keepAlive_ = false;
    headOnly_ = false;
    if (version_ == 0) version_ = 11;
    send(std::move(r));
  }

  void send(Response r) {
    res_.emplace();
    try {
      int status = (r.status >= 100 && r.status <= 999) ? r.status : 500;
      res_->result(unsigned(status));
      res_->version(version_ == 10 ? 10 : 11);
      for (auto& [k, v] : r.headers) {
        if (safeHeader(k, v))
          res_->insert(k, v);
        else
          pv::log::logf("http: header %s left out of an answer: bad characters", k.c_str());
      }
      res_->body() = std::move(r.body);
      res_->keep_alive(keepAlive_);
      res_->prepare_payload();
    } catch (const std::exception& e) {
      pv::log::logf("http: cannot build answer: %s", e.what());
      return closeNow();
    }
    if (headOnly_) {
      auto n = res_->body().size();
      res_->body().clear();
      res_->content_length(n);
    }
    sr_.emplace(*res_);
    writeSome();
  }

  void writeSome() {
    // A client that stops reading is dropped once no byte has moved for
    // ioTimeout, however long the whole answer takes.
    stream_.expires_after(core_.opts.ioTimeout);
    bhttp::async_write_some(stream_, *sr_, [self = shared_from_this()](error_code ec, size_t) {
      if (ec) return self->closeNow();
      if (!self->sr_->is_done()) return self->writeSome();
      self->sr_.reset();
      self->res_.reset();
      if (self->keepAlive_) return self->readHeader();
      self->lingerClose();
    });
  }

  void lingerClose() {
    error_code ec;
    stream_.socket().shutdown(tcp::socket::shutdown_send, ec);
    if (ec) return closeNow();
    buf_.clear();
    stream_.expires_after(kLinger);
    drain();
  }

  void drain() {
    stream_.async_read_some(buf_.prepare(4096), [self = shared_from_this()](error_code ec, size_t) {
      if (ec) return self->closeNow();
      self->drain();
    });
  }

  // --- streamed answers ---

  void startStream(Response r) {
    int status = (r.status >= 100 && r.status <= 999) ? r.status : 200;
    head_ = "HTTP/1.1 " + std::to_string(status) + " ";
    auto reason = bhttp::obsolete_reason(bhttp::int_to_status(unsigned(status)));
    if (bhttp::int_to_status(unsigned(status)) != bhttp::status::unknown) head_.append(reason);
    head_ += "\r\n";
    for (auto& [k, v] : r.headers) {
      if (beast::iequals(k, "Content-Length") || beast::iequals(k, "Connection")) continue;
      if (!safeHeader(k, v)) {
        pv::log::logf("http: header %s left out of a stream: bad characters", k.c_str());
        continue;
      }
      head_.append(k).append(": ").append(v).append("\r\n");
    }
    // No length: the body ends when we close.
    head_ += "Connection: close\r\n\r\n";
    streamFn_ = std::move(r.stream);
    stream_.expires_after(core_.opts.ioTimeout);
    asio::async_write(stream_, asio::buffer(head_), [self = shared_from_this()](error_code ec, size_t) {
      self->onStreamHead(ec);
    });
  }

  void onStreamHead(error_code ec) {
    head_.clear();
    std::shared_ptr<SinkImpl> sink;
    {
      std::lock_guard<std::mutex> lk(core_.mu);
      // After a failed head or once the server stops, the stream function
      // still runs (it may hold resources to release) but finds its sink closed.
      bool usable = !ec && !core_.stopping;
      sink = std::make_shared<SinkImpl>(usable ? shared_from_this() : nullptr);
      if (usable) sink_ = sink;
    }
    if (sink_) {
      stream_.expires_never();
      buf_.clear();
      watchPeer();
    } else {
      closeNow();
    }
    auto fn = std::move(streamFn_);
    streamFn_ = nullptr;
    try {
      // A thread per stream: a stream may block for as long as it likes
      // without taking a thread from the pool.
      std::thread([sink, fn = std::move(fn)]() mutable {
        try {
          fn(*sink);
        } catch (const std::exception& e) {
          pv::log::logf("http: stream failed: %s", e.what());
        } catch (...) {
          pv::log::logf("http: stream failed");
        }
        fn = nullptr;
        sink->finish();
      }).detach();
    } catch (const std::system_error& e) {
      pv::log::logf("http: cannot start a stream thread: %s", e.what());
      sink->detach();
      closeNow();
    }
  }

  // Keeps a read open while streaming, so a client that hangs up is noticed
  // even while the stream has nothing to say. Whatever it sends is ignored.
  void watchPeer() {
    stream_.async_read_some(buf_.prepare(512), [self = shared_from_this()](error_code ec, size_t) {
      if (ec) {
        self->sink_->markGone();
        return;
      }
      self->watchPeer();
    });
  }

  void streamWrite(asio::const_buffer rest, std::shared_ptr<std::promise<bool>> done) {
    if (rest.size() == 0) return done->set_value(true);
    stream_.expires_after(core_.opts.ioTimeout);
    stream_.async_write_some(rest, [self = shared_from_this(), rest, done](error_code ec, size_t n) {
      if (ec) {
        self->sink_->markGone();
        self->closeNow();
        return done->set_value(false);
      }
      self->streamWrite(rest + n, done);
    });
  }

  Core& core_;
  beast::tcp_stream stream_;
  const std::string peer_;
  beast::flat_buffer buf_;
  std::optional<bhttp::request_parser<bhttp::string_body>> parser_;
  std::optional<bhttp::response<bhttp::string_body>> res_;
  std::optional<bhttp::response_serializer<bhttp::string_body>> sr_;
  bool keepAlive_ = false;
  bool headOnly_ = false;
  unsigned version_ = 0;
  std::string head_;
  std::function<void(StreamSink&)> streamFn_;
  // Set once on the strand under core_.mu when a stream starts; read by
  // stop() under core_.mu and by this connection's strand.
  std::shared_ptr<SinkImpl> sink_;
};

void SinkImpl::finish() {
  std::shared_ptr<Conn> conn;
  {
    std::lock_guard<std::mutex> lk(mu_);
    closed_ = true;
    conn = std::move(conn_);
    if (conn) conn->postClose();
  }
}

bool SinkImpl::write(std::string_view data) {
  std::lock_guard<std::mutex> wl(writeMu_);
  if (closed_) return false;
  auto done = std::make_shared<std::promise<bool>>();
  auto result = done->get_future();
  {
    std::lock_guard<std::mutex> lk(mu_);
    if (!conn_ || closed_) return false;
    conn_->postStreamWrite(data, std::move(done));
  }
  bool ok = false;
  try {
    ok = result.get();
  } catch (const std::future_error&) {
    // The write was dropped unrun: the server is gone.
  }
  if (!ok) closed_ = true;
  return ok;
}

}  // namespace

// ---------------------------------------------------------------------------
// The server.

struct Server::Impl {
  Impl(Handler h, ServerOptions o) : core(std::move(h), o) {}

  void accept() {
    acceptor.async_accept(asio::make_strand(core.ioc), [this](error_code ec, tcp::socket socket) {
      if (ec == asio::error::operation_aborted || !acceptor.is_open()) return;
      if (ec) {
        // Out of descriptors or similar: wait a little instead of spinning.
        pv::log::logf("http: accept: %s", ec.message().c_str());
        retry.expires_after(std::chrono::milliseconds(100));
        retry.async_wait([this](error_code ec) {
          if (!ec) accept();
        });
        return;
      }
      error_code ignored;
      socket.set_option(tcp::no_delay(true), ignored);
      auto ep = socket.remote_endpoint(ignored);
      std::make_shared<Conn>(core, std::move(socket), ignored ? std::string{} : peerText(ep))->start();
      accept();
    });
  }

  Core core;
  tcp::acceptor acceptor{asio::make_strand(core.ioc)};
  asio::steady_timer retry{acceptor.get_executor()};
  std::optional<asio::executor_work_guard<asio::io_context::executor_type>> work;
  std::vector<std::thread> threads;
  int port = 0;
  bool started = false;
  bool stopped = false;
};

Server::Server(Handler handler, ServerOptions opts)
    : impl_(std::make_unique<Impl>(std::move(handler), opts)) {}

Server::~Server() { stop(); }

Status Server::listen(const std::string& address, int port) {
  auto& a = impl_->acceptor;
  error_code ec;
  std::string host = address.empty() ? "0.0.0.0" : address;
  std::string where = "listen tcp " + (host.find(':') != std::string::npos ? "[" + host + "]" : host) + ":" +
                      std::to_string(port) + ": ";
  if (a.is_open()) return makeError(where + "already listening");
  if (port < 0 || port > 65535) return makeError(where + "invalid port");
  auto addr = asio::ip::make_address(host, ec);
  if (ec) return makeError(where + "invalid address");
  tcp::endpoint ep(addr, static_cast<unsigned short>(port));
  a.open(ep.protocol(), ec);
  // Lets a restarted program bind at once while old connections linger.
  if (!ec) a.set_option(asio::socket_base::reuse_address(true), ec);
  if (!ec) a.bind(ep, ec);
  if (!ec) a.listen(asio::socket_base::max_listen_connections, ec);
  if (!ec) impl_->port = a.local_endpoint(ec).port();
  if (ec) {
    error_code ignored;
    a.close(ignored);
    return makeError(where + ec.message());
  }
  return Status::Ok();
}

int Server::port() const { return impl_->port; }

void Server::start() {
  auto& im = *impl_;
  if (im.started || im.stopped) return;
  im.started = true;
  im.work.emplace(im.core.ioc.get_executor());
  int n = im.core.opts.threads;
  if (n <= 0) n = std::max(8, 4 * int(std::max(1u, std::thread::hardware_concurrency())));
  asio::post(im.acceptor.get_executor(), [&im] {
    if (im.acceptor.is_open()) im.accept();
  });
  for (int i = 0; i < n; ++i) {
    im.threads.emplace_back([&im] {
      for (;;) {
        try {
          im.core.ioc.run();
          return;
        } catch (const std::exception& e) {
          pv::log::logf("http: worker: %s", e.what());
        }
      }
    });
  }
}

void Server::stop() {
  auto& im = *impl_;
  if (im.stopped) return;
  im.stopped = true;

  std::vector<std::shared_ptr<Conn>> live;
  {
    std::lock_guard<std::mutex> lk(im.core.mu);
    im.core.stopping = true;
    for (Conn* c : im.core.conns) {
      auto sp = c->weak_from_this().lock();
      if (!sp) continue;  // already on its way out
      // From now on the stream threads write into a closed sink and never
      // touch the io_context again.
      if (auto sink = sp->sinkLocked()) live.push_back(sink->detach());
      live.push_back(std::move(sp));
    }
  }
  if (!im.started) {
    error_code ignored;
    im.acceptor.close(ignored);
    return;
  }
  asio::post(im.acceptor.get_executor(), [&im] {
    error_code ignored;
    im.acceptor.close(ignored);
    im.retry.cancel();
  });
  for (auto& c : live)
    if (c) c->postClose();
  live.clear();
  im.work.reset();
  for (auto& t : im.threads) {
    // A handler that stops the server must not wait for itself.
    if (t.get_id() == std::this_thread::get_id())
      t.detach();
    else
      t.join();
  }
  im.threads.clear();
}

}  // namespace pv::http
