/*
 * A small blocking HTTP/1.1 client on Boost.Asio and Beast. fetch parses the URL, builds one
 * request with keep-alive off, and runs the exchange coroutine (resolve, connect, write, read) on
 * its own io_context for at most the time-out. The coroutine reports through an Outcome that fetch
 * reads once the context stops. On a time-out, pending operations are cancelled and the context is
 * run dry before returning, so no handler outlives the locals it refers to. canConnect follows the
 * same run, cancel and drain pattern with plain callbacks.
 */
#include "base/http_client.h"

#include <algorithm>
#include <exception>

#include <boost/asio.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>

namespace pv::http {

namespace asio = boost::asio;
namespace beast = boost::beast;
namespace bhttp = boost::beast::http;
using tcp = asio::ip::tcp;
using boost::system::error_code;

namespace {

// The most of an answer we hold in memory.
constexpr uint64_t kAnswerLimit = 256u << 20;

struct Url {
  std::string host;        // without brackets
  std::string port;        // digits
  std::string hostHeader;  // as written in the URL
  std::string target;      // path and query
};

Result<Url> parseUrl(std::string_view url) {
  constexpr std::string_view kScheme = "http://";
  // The scheme is matched without regard to case.
  if (url.size() < kScheme.size() || !beast::iequals(url.substr(0, kScheme.size()), kScheme))
    return makeError("unsupported URL \"" + std::string(url) + "\": only http:// is supported", "url");
  // Spaces and control characters would break the request line.
  if (std::any_of(url.begin(), url.end(), [](char c) { return (unsigned char)c <= 0x20 || c == 0x7f; }))
    return makeError("bad URL \"" + std::string(url) + "\": spaces or control characters", "url");
  std::string_view rest = url.substr(kScheme.size());
  size_t end = rest.find_first_of("/?#");
  std::string_view authority = rest.substr(0, end);
  std::string_view tail = end == std::string_view::npos ? std::string_view{} : rest.substr(end);
  tail = tail.substr(0, tail.find('#'));
  if (size_t at = authority.rfind('@'); at != std::string_view::npos) authority = authority.substr(at + 1);

  Url u;
  u.hostHeader = std::string(authority);
  u.target = tail.empty() ? "/" : tail[0] == '?' ? "/" + std::string(tail) : std::string(tail);
  std::string_view host = authority, port;
  if (!authority.empty() && authority[0] == '[') {
    size_t close = authority.find(']');
    if (close == std::string_view::npos) return makeError("bad URL \"" + std::string(url) + "\"", "url");
    host = authority.substr(1, close - 1);
    std::string_view after = authority.substr(close + 1);
    if (!after.empty()) {
      if (after[0] != ':') return makeError("bad URL \"" + std::string(url) + "\"", "url");
      port = after.substr(1);
    }
  } else if (size_t colon = authority.rfind(':'); colon != std::string_view::npos) {
    host = authority.substr(0, colon);
    port = authority.substr(colon + 1);
  }
  if (host.empty()) return makeError("bad URL \"" + std::string(url) + "\": no host", "url");
  if (port.empty()) port = "80";
  // At most five digits, so stoi cannot overflow; "0" and "70000" fail the range check.
  bool digits = port.size() <= 5 && port.find_first_not_of("0123456789") == std::string_view::npos;
  if (!digits || std::stoi(std::string(port)) < 1 || std::stoi(std::string(port)) > 65535)
    return makeError("bad URL \"" + std::string(url) + "\": bad port", "url");
  u.host = std::string(host);
  u.port = std::string(port);
  return u;
}

// What one exchange came to: finished, and if it failed, where and why.
struct Outcome {
  bool finished = false;
  std::string failure;
};

// Every await uses as_tuple, so errors come back as values; the first one ends the exchange with
// the name of its step.
asio::awaitable<void> exchange(tcp::resolver& resolver, beast::tcp_stream& stream, const Url& u,
                               bhttp::request<bhttp::string_body>& req,
                               bhttp::response_parser<bhttp::string_body>& parser, Outcome& out) {
  auto tok = asio::as_tuple(asio::use_awaitable);
  auto fail = [&](const char* step, error_code ec) {
    out.failure = std::string(step) + ": " + ec.message();
    out.finished = true;
  };
  auto [rec, endpoints] = co_await resolver.async_resolve(u.host, u.port, tok);
  if (rec) co_return fail("lookup", rec);
  auto [cec, ep] = co_await stream.async_connect(endpoints, tok);
  if (cec) co_return fail("connect", cec);
  auto [wec, wn] = co_await bhttp::async_write(stream, req, tok);
  if (wec) co_return fail("sending the request", wec);
  // The buffer is local, so any bytes after the answer are discarded.
  beast::flat_buffer buf;
  auto [rdec, rn] = co_await bhttp::async_read(stream, buf, parser, tok);
  if (rdec) co_return fail("reading the answer", rdec);
  error_code ignored;
  // The answer is already complete, so a failed shutdown does not matter.
  stream.socket().shutdown(tcp::socket::shutdown_both, ignored);
  out.finished = true;
}

std::string msText(std::chrono::milliseconds ms) { return std::to_string(ms.count()) + " ms"; }

}  // namespace

Result<ClientResponse> fetch(const ClientRequest& r) {
  // An empty method means GET.
  const std::string method = r.method.empty() ? "GET" : r.method;
  const std::string what = method + " " + r.url;
  auto url = parseUrl(r.url);
  if (!url) return url.error();

  bhttp::request<bhttp::string_body> req;
  req.method_string(method);
  req.target(url->target);
  req.version(11);
  req.set(bhttp::field::host, url->hostHeader);
  req.set(bhttp::field::user_agent, "Parvelok");
  // One exchange per connection: the server may close as soon as it answered.
  req.keep_alive(false);
  for (const auto& [k, v] : r.headers) {
    // The explicit lengths of 5 and 3 make the NUL character part of each search set. Names with
    // CR, LF, NUL, ':' or a space, and values with CR, LF or NUL, are refused.
    bool bad = k.empty() || k.find_first_of("\r\n\0: ", 0, 5) != std::string::npos ||
               v.find_first_of("\r\n\0", 0, 3) != std::string::npos;
    if (bad) return makeError(what + ": bad header \"" + k + "\"", "header");
    req.set(k, v);
  }
  req.body() = r.body;
  // Sets the Content-Length from the body.
  req.prepare_payload();

  bhttp::response_parser<bhttp::string_body> parser;
  parser.header_limit(64 * 1024);
  parser.body_limit(kAnswerLimit);
  // An answer to HEAD carries a length but no body.
  parser.skip(req.method() == bhttp::verb::head);

  asio::io_context ioc;
  tcp::resolver resolver(ioc);
  beast::tcp_stream stream(ioc);
  Outcome out;
  // Runs if the coroutine throws. An Outcome already marked finished keeps its own result.
  asio::co_spawn(ioc, exchange(resolver, stream, *url, req, parser, out), [&](std::exception_ptr e) {
    if (!e || out.finished) return;
    out.finished = true;
    out.failure = "unexpected failure";
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      out.failure += std::string(": ") + x.what();
    } catch (...) {
    }
  });
  // Returns when the exchange ends or the time-out passes, whichever comes first.
  ioc.run_for(r.timeout);
  if (!out.finished) {
    // Unwind what is still pending; only a name lookup in progress can keep
    // us a little longer, as the system resolver cannot be interrupted.
    resolver.cancel();
    // The cancelled handlers still refer to resolver, stream and out on this stack, so the context
    // is run until they have all completed.
    stream.close();
    ioc.restart();
    ioc.run();
    return makeError(what + ": timed out after " + msText(r.timeout), "timeout");
  }
  if (!out.failure.empty()) return makeError(what + ": " + out.failure);

  auto msg = parser.release();
  ClientResponse res;
  res.status = int(msg.result_int());
  // Headers are kept in the order received, duplicates included.
  for (const auto& f : msg) res.headers.emplace_back(std::string(f.name_string()), std::string(f.value()));
  res.body = std::move(msg.body());
  return res;
}

Result<ClientResponse> get(const std::string& url, std::chrono::milliseconds timeout) {
  ClientRequest r;
  r.url = url;
  r.timeout = timeout;
  return fetch(r);
}

bool canConnect(const std::string& host, int port, std::chrono::milliseconds timeout) {
  if (port < 1 || port > 65535) return false;
  std::string h = host;
  // A bracketed IPv6 literal loses its brackets, since the resolver takes the bare address.
  if (h.size() > 1 && h.front() == '[' && h.back() == ']') h = h.substr(1, h.size() - 2);
  asio::io_context ioc;
  tcp::resolver resolver(ioc);
  tcp::socket socket(ioc);
  bool connected = false;
  resolver.async_resolve(h, std::to_string(port), [&](error_code ec, tcp::resolver::results_type eps) {
    if (ec) return;
    // connected is set only when a connection succeeds; a failed lookup or connect leaves it
    // false.
    asio::async_connect(socket, eps, [&](error_code ec, const tcp::endpoint&) { connected = !ec; });
  });
  ioc.run_for(timeout);
  if (!connected) {
    resolver.cancel();
    error_code ignored;
    socket.close(ignored);
    ioc.restart();
    // Drains the cancelled handlers, which capture locals of this function.
    ioc.run();
    return false;
  }
  error_code ignored;
  socket.shutdown(tcp::socket::shutdown_both, ignored);
  socket.close(ignored);
  return true;
}

}  // namespace pv::http
