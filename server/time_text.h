#pragma once
// Times as text: the forms this program writes and reads.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace pv::server {

using SysTime = std::chrono::system_clock::time_point;

// "2006-01-02T15:04:05.000+05:30" in local time.
std::string rfc3339Local(SysTime t);
// Reads the RFC 3339 form ("Z" or an offset; fractions optional).
std::optional<SysTime> parseRfc3339(std::string_view s);
// The local date as "2006-01-02".
std::string localDay(SysTime t);
int64_t unixMillis(SysTime t);

}  // namespace pv::server
