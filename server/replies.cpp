/*
 * Builds JSON responses that all pass through writeJSONText, which sets the JSON content type,
 * forbids caching and ends the body with a newline.
 */
#include "server/replies.h"

namespace pv::server {

http::Response writeJSONText(int status, std::string text) {
  http::Response w;
  w.status = status;
  w.setHeader("Content-Type", "application/json; charset=utf-8");
  w.setHeader("Cache-Control", "no-store");
  text.push_back('\n');
  w.body = std::move(text);
  return w;
}

http::Response writeJSON(int status, const json::Value& v) { return writeJSONText(status, json::write(v)); }

// Built by hand so the key order is fixed: error first, then message.
http::Response errJSON(int status, std::string_view code, std::string_view message) {
  std::string text = "{\"error\":";
  json::quoteTo(text, code);
  text += ",\"message\":";
  json::quoteTo(text, message);
  text += "}";
  return writeJSONText(status, std::move(text));
}

http::Response okJSON() { return writeJSONText(200, "{\"ok\":true}"); }

}  // namespace pv::server
