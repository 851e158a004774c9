/*
 * Serves the web page's files under the root route. A request path is matched against a fixed list
 * of names, and the body comes either from the folder named by ZR_WEB_DIR or from the table
 * compiled into the program. Unknown names, and files missing from the chosen source, get a 404,
 * which is JSON under /api/ and plain text elsewhere. Each answer carries a content type picked by
 * extension and Cache-Control no-cache.
 */
#include "server/static_files.h"

#include <cstdlib>
#include <string>

#include "base/files.h"
#include "server/replies.h"
#include "server/routes.h"

namespace pv::server {

namespace {

// The only files ever served. A request path is compared with these names and
// never used to build a path of its own.
constexpr std::string_view kServed[] = {"index.html", "manifest.json", "icon-32.png", "icon-192.png",
                                        "icon-512.png", "zxing.min.js"};

// An empty tail always matches; a tail longer than s returns false before substr could be called.
bool endsWith(std::string_view s, std::string_view tail) {
  return s.size() >= tail.size() && s.substr(s.size() - tail.size()) == tail;
}

http::Response notFound(const http::Request& r) {
  // rfind at position 0 tests for the prefix, so API clients get a JSON error instead of text.
  if (r.path.rfind("/api/", 0) == 0) return errJSON(404, "notfound", "Not found");
  http::Response w;
  w.status = 404;
  w.setHeader("Content-Type", "text/plain; charset=utf-8");
  w.setHeader("Cache-Control", "no-cache");
  w.body = "404 page not found\n";
  return w;
}

}  // namespace

std::optional<std::string_view> embeddedFile(std::string_view name) {
  // Linear search in which the first equal name wins; the data has no terminating NUL, so the
  // length comes from size.
  for (size_t k = 0; k < kEmbeddedFileCount; k++)
    if (name == kEmbeddedFiles[k].name)
      return std::string_view(reinterpret_cast<const char*>(kEmbeddedFiles[k].data), kEmbeddedFiles[k].size);
  return std::nullopt;
}

// Tested in order, first match wins: "zxing.min.js" gives the JavaScript type, and a name with no
// known extension, such as "README", gives application/octet-stream.
std::string_view contentTypeOf(std::string_view name) {
  if (endsWith(name, ".html")) return "text/html; charset=utf-8";
  if (endsWith(name, ".json")) return "application/json";
  if (endsWith(name, ".png")) return "image/png";
  if (endsWith(name, ".js")) return "text/javascript; charset=utf-8";
  if (endsWith(name, ".css")) return "text/css; charset=utf-8";
  if (endsWith(name, ".svg")) return "image/svg+xml";
  return "application/octet-stream";
}

void registerStaticRoutes(Router& rt, App&) {
  // Read once at registration; changing the variable while the program runs has no effect.
  const char* dev = std::getenv("ZR_WEB_DIR");
  std::string webDir = dev ? dev : "";
  rt.handleTree("/", [webDir](const http::Request& r) {
    // Sends /index.html to / so the page is reached at one address only.
    if (r.path == "/index.html") {
      http::Response w;
      w.status = 301;
      w.setHeader("Location", "/");
      return w;
    }
    // "/" becomes "index.html" and any other path loses its leading slash, so "/icon-32.png"
    // becomes "icon-32.png" while "/x/index.html" becomes "x/index.html", which matches nothing.
    std::string_view want = r.path == "/" ? std::string_view("index.html") : std::string_view(r.path).substr(1);
    std::string_view name;
    for (auto n : kServed)
      if (want == n) name = n;
    if (name.empty()) return notFound(r);
    http::Response w;
    if (!webDir.empty()) {
      auto data = files::readFile(webDir + "/" + std::string(name));
      if (!data) return notFound(r);
      w.body = std::move(*data);
    } else {
      auto data = embeddedFile(name);
      if (!data) return notFound(r);
      w.body = std::string(*data);
    }
    w.setHeader("Content-Type", std::string(contentTypeOf(name)));
    w.setHeader("Cache-Control", "no-cache");
    return w;
  });
}

}  // namespace pv::server
