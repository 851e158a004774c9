#pragma once
// Request bodies into plain records. Members are matched to fields without
// regard to letter case (the page writes "c", older callers "C"), unknown
// members are ignored, and null leaves a field as it was. A member of the
// wrong type, or a body that is not a JSON object, is a decoding error.

#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "base/http_server.h"
#include "base/json.h"
#include "base/result.h"

namespace pv::server {

// The most a request body may hold; a longer one fails like a cut-off one.
inline constexpr size_t kBodyLimit = 64u << 20;

struct BodyField {
  using Target = std::variant<std::string*,                // text
                              double*,                     // number
                              int*,                        // whole number
                              bool*,                       // true/false
                              std::optional<json::Object>*,  // object
                              std::optional<json::Value>*,   // anything
                              std::vector<std::string>*>;    // list of text
  std::string_view name;
  Target into;
};

Status decodeObject(const json::Object& o, std::initializer_list<BodyField> fields);
// The member called name, matched as decodeObject matches it (an exact name
// first, then any letter case); null when absent or null.
const json::Value* findMember(const json::Object& o, std::string_view name);
Status decodeText(std::string_view text, std::initializer_list<BodyField> fields);
Status readBody(const http::Request& r, std::initializer_list<BodyField> fields);

}  // namespace pv::server
