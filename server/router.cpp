#include "server/router.h"

#include <algorithm>
#include <exception>

#include "base/log.h"
#include "server/replies.h"

namespace pv::server {

void Router::handle(std::string path, http::Handler h) { exact_[std::move(path)] = std::move(h); }

void Router::handleTree(std::string prefix, http::Handler h) {
  trees_.emplace_back(std::move(prefix), std::move(h));
  std::stable_sort(trees_.begin(), trees_.end(),
                   [](auto& a, auto& b) { return a.first.size() > b.first.size(); });
}

bool Router::has(const std::string& path) const { return exact_.count(path) > 0; }

http::Response Router::serve(const http::Request& r) const {
  const http::Handler* h = nullptr;
  if (auto it = exact_.find(r.path); it != exact_.end()) {
    h = &it->second;
  } else {
    for (auto& [prefix, th] : trees_) {
      if (r.path.compare(0, prefix.size(), prefix) == 0) {
        h = &th;
        break;
      }
    }
  }
  if (!h) return errJSON(404, "notfound", "Not found");
  // Handlers answer every refusal themselves; reaching a catch here is a bug,
  // and the client still gets an answer rather than a dropped connection.
  try {
    return (*h)(r);
  } catch (const std::exception& e) {
    log::logf("%s %s: %s", r.method.c_str(), r.path.c_str(), e.what());
  } catch (...) {
    log::logf("%s %s: unknown failure", r.method.c_str(), r.path.c_str());
  }
  return errJSON(500, "internal", "Something went wrong");
}

}  // namespace pv::server
