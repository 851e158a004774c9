#pragma once
// JSON answers. Every refusal is an object with exactly "error" (a short
// code) and "message" (a sentence for the person at the counter).

#include <string>
#include <string_view>

#include "base/http_server.h"
#include "base/json.h"

namespace pv::server {

http::Response writeJSON(int status, const json::Value& v);
// An answer whose JSON text is already written.
http::Response writeJSONText(int status, std::string text);
http::Response errJSON(int status, std::string_view code, std::string_view message);
http::Response okJSON();  // {"ok":true}

}  // namespace pv::server
