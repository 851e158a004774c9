#pragma once
// Session tokens and PIN hashes.

#include <string>
#include <string_view>

#include "base/json.h"

namespace pv::server {

// Every stored PIN hash depends on this label: changing it locks everyone out.
inline constexpr std::string_view kPinLabel = "pvpin1|";

// 24 random bytes as 48 lowercase hex digits.
std::string randToken();

// SHA-256 over label, salt, "|" and PIN, as 64 lowercase hex digits.
std::string hashPin(std::string_view salt, std::string_view pin);

// Whether pin is the PIN of this users document: its pinHash must be text and
// equal hashPin of its salt (an absent salt counts as empty). A user without
// a pinHash never matches.
bool pinMatches(const json::Object& user, std::string_view pin);

// Sets a fresh salt and the hash of pin on a users document (or a patch of one).
void setPin(json::Object& user, std::string_view pin);

}  // namespace pv::server
