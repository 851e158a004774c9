#pragma once
// A plain HTTP/1.1 client for short calls (http:// URLs; TLS comes with the
// services that need it).

#include <chrono>
#include <string>
#include <utility>
#include <vector>

#include "base/result.h"

namespace pv::http {

struct ClientResponse {
  int status = 0;
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
};

struct ClientRequest {
  std::string method = "GET";
  std::string url;  // "http://host:port/path?query"
  std::string body;
  std::vector<std::pair<std::string, std::string>> headers;
  std::chrono::milliseconds timeout{5000};  // the whole exchange
};

Result<ClientResponse> fetch(const ClientRequest& req);
Result<ClientResponse> get(const std::string& url, std::chrono::milliseconds timeout);

// Tries a TCP connection to host:port within the time-out; true when it
// connected (the connection is closed at once).
bool canConnect(const std::string& host, int port, std::chrono::milliseconds timeout);

}  // namespace pv::http
