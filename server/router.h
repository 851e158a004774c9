#pragma once
// The route table: exact paths, plus subtrees ("/" for the page's files,
// later "/render/") that answer every path below them. The longest matching
// subtree wins.

#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

#include "base/http_server.h"

namespace pv::server {

class Router {
 public:
  void handle(std::string path, http::Handler h);
  void handleTree(std::string prefix, http::Handler h);  // prefix ends in "/"
  bool has(const std::string& path) const;

  http::Response serve(const http::Request& r) const;

 private:
  std::unordered_map<std::string, http::Handler> exact_;
  std::vector<std::pair<std::string, http::Handler>> trees_;  // longest prefix first
};

}  // namespace pv::server
