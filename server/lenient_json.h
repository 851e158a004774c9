#pragma once
// Reading a JSON object that may be damaged part-way (a file cut short by a
// power cut, a hand edit gone wrong): the members read before the damage are
// kept, the rest is dropped.

#include <string_view>

#include "base/json.h"

namespace pv::server {

// The members of the object in text, in order, up to the first point where
// the text stops being valid JSON. Numbers become doubles, as everywhere. A
// text that does not start with an object gives an empty object.
json::Object leadingMembers(std::string_view text);

}  // namespace pv::server
