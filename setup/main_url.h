#pragma once
// The main computer's address as a person types it on a counter.

#include <string>
#include <string_view>

#include "base/result.h"

namespace pv::platform {

// Turns what a person types ("192.168.1.20", "https://shop:9000/") into the
// main computer's base address "http://host:port/" (port 8770 unless given,
// IPv6 hosts in brackets), or an error whose message is for that person.
Result<std::string> normMainURL(std::string_view text);

// normMainURL, then checks that Parvelok answers there (4 s time-out).
// Returns the base address.
Result<std::string> checkMain(std::string_view text);

}  // namespace pv::platform
