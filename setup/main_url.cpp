#include "setup/main_url.h"

#include <optional>

namespace pv::platform {

namespace {

constexpr int kDefaultPort = 8770;
constexpr std::string_view kBlank = " \t\r\n\v\f";

std::string_view trim(std::string_view s) {
  size_t b = s.find_first_not_of(kBlank);
  if (b == std::string_view::npos) return {};
  size_t e = s.find_last_not_of(kBlank);
  return s.substr(b, e - b + 1);
}

bool dropPrefix(std::string_view& s, std::string_view prefix) {
  if (!s.starts_with(prefix)) return false;
  s.remove_prefix(prefix.size());
  return true;
}

bool isPort(std::string_view p) {
  if (p.empty() || p.size() > 5) return false;
  int n = 0;
  for (char c : p) {
    if (c < '0' || c > '9') return false;
    n = n * 10 + (c - '0');
  }
  return n >= 1 && n <= 65535;
}

struct HostPort {
  std::string_view host, port;
};

// "host:port" or "[v6]:port". Anything else (no port, a bare IPv6 address,
// stray brackets) does not split, and the caller takes the whole as the host.
std::optional<HostPort> splitHostPort(std::string_view s) {
  if (s.starts_with('[')) {
    size_t close = s.find(']');
    if (close == std::string_view::npos || close + 1 >= s.size() || s[close + 1] != ':') return {};
    std::string_view host = s.substr(1, close - 1);
    if (host.find_first_of("[]") != std::string_view::npos) return {};
    return HostPort{host, s.substr(close + 2)};
  }
  size_t colon = s.rfind(':');
  if (colon == std::string_view::npos) return {};
  std::string_view host = s.substr(0, colon);
  if (host.find_first_of(":[]") != std::string_view::npos) return {};
  return HostPort{host, s.substr(colon + 1)};
}

Error badAddress() {
  return makeError("That address does not look right \u2014 it is like 192.168.1.20", "address");
}

}  // namespace

Result<std::string> normMainURL(std::string_view text) {
  std::string_view s = trim(text);
  // Whatever scheme was typed, the main computer speaks plain http.
  dropPrefix(s, "http://");
  dropPrefix(s, "https://");
  while (s.ends_with('/')) s.remove_suffix(1);
  if (s.empty()) return makeError("Enter the address of the main computer", "address");

  std::string_view host = s;
  std::string port = std::to_string(kDefaultPort);
  if (auto hp = splitHostPort(s)) {
    // A port that is not a number would only give an address nothing answers.
    if (!isPort(hp->port)) return badAddress();
    host = hp->host;
    port = std::string(hp->port);
  } else if (s.size() > 2 && s.front() == '[' && s.back() == ']') {
    host = s.substr(1, s.size() - 2);  // "[fe80::1]" without a port
  }
  if (host.empty() || host.find_first_of(" \t\r\n\v\f/\\?#@[]") != std::string_view::npos) {
    return badAddress();
  }
  std::string out = "http://";
  if (host.find(':') != std::string_view::npos) {
    out += '[';
    out += host;
    out += ']';
  } else {
    out += host;
  }
  out += ':' + port + '/';
  return out;
}

}  // namespace pv::platform
