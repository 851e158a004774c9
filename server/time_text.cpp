/*
 * Converts between system-clock time points and text: local RFC 3339 stamps with milliseconds and
 * an offset, local calendar days and Unix milliseconds, and parses RFC 3339 back to a time point.
 * The writers share localTm, which splits a time into whole seconds and a non-negative nanosecond
 * remainder before taking local fields. The parser reads each fixed-width number with digits and
 * builds the instant in UTC with timegm.
 */
#include "server/time_text.h"

#include <cstdio>
#include <ctime>

namespace pv::server {

namespace {
std::tm localTm(SysTime t, long& nanos) {
  auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(t.time_since_epoch()).count();
  std::time_t secs = std::time_t(ns / 1'000'000'000);
  nanos = long(ns % 1'000'000'000);
  // Division truncates toward zero, so a time 1 ns before the epoch gives secs 0 and nanos -1.
  // This turns it into secs -1 and nanos 999999999, so the local fields show the second that time
  // lies in.
  if (nanos < 0) {
    nanos += 1'000'000'000;
    secs -= 1;
  }
  std::tm tm{};
  localtime_r(&secs, &tm);
  return tm;
}

bool digits(std::string_view s, size_t at, size_t n, int& out) {
  if (at + n > s.size()) return false;
  out = 0;
  for (size_t k = at; k < at + n; k++) {
    if (s[k] < '0' || s[k] > '9') return false;
    out = out * 10 + (s[k] - '0');
  }
  return true;
}
}  // namespace

std::string rfc3339Local(SysTime t) {
  long nanos = 0;
  std::tm tm = localTm(t, nanos);
  long off = tm.tm_gmtoff;
  // tm_gmtoff is seconds east of UTC, so -19800 prints as -05:30.
  char sign = off < 0 ? '-' : '+';
  if (off < 0) off = -off;
  char buf[64];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03ld%c%02ld:%02ld", tm.tm_year + 1900,
                tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, nanos / 1'000'000, sign,
                off / 3600, (off % 3600) / 60);
  return buf;
}

std::optional<SysTime> parseRfc3339(std::string_view s) {
  int y, mo, d, h, mi, se;
  if (!digits(s, 0, 4, y) || s.size() < 19 || s[4] != '-' || !digits(s, 5, 2, mo) || s[7] != '-' ||
      !digits(s, 8, 2, d) || (s[10] != 'T' && s[10] != 't') || !digits(s, 11, 2, h) || s[13] != ':' ||
      !digits(s, 14, 2, mi) || s[16] != ':' || !digits(s, 17, 2, se))
    return std::nullopt;
  if (mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || se > 60) return std::nullopt;
  size_t k = 19;
  long nanos = 0;
  if (k < s.size() && s[k] == '.') {
    k++;
    // The first fraction digit counts tenths: ".25" adds 2*100000000, then 5*10000000. After nine
    // digits scale is 0, so any further digits are read but add nothing.
    long scale = 100'000'000;
    size_t start = k;
    while (k < s.size() && s[k] >= '0' && s[k] <= '9') {
      nanos += (s[k] - '0') * scale;
      scale /= 10;
      k++;
    }
    if (k == start) return std::nullopt;
  }
  long off = 0;
  if (k < s.size() && (s[k] == 'Z' || s[k] == 'z')) {
    k++;
  } else if (k < s.size() && (s[k] == '+' || s[k] == '-')) {
    int oh, om;
    if (!digits(s, k + 1, 2, oh) || k + 3 >= s.size() || s[k + 3] != ':' || !digits(s, k + 4, 2, om))
      return std::nullopt;
    off = (oh * 3600L + om * 60L) * (s[k] == '-' ? -1 : 1);
    k += 6;
  } else {
    return std::nullopt;
  }
  if (k != s.size()) return std::nullopt;
  std::tm tm{};
  tm.tm_year = y - 1900;
  tm.tm_mon = mo - 1;
  tm.tm_mday = d;
  tm.tm_hour = h;
  tm.tm_min = mi;
  tm.tm_sec = se;
  // timegm reads the fields as UTC, so subtracting the offset gives the instant: 12:00:00+05:30
  // becomes 06:30:00 UTC.
  std::time_t secs = timegm(&tm) - off;
  return SysTime(std::chrono::duration_cast<SysTime::duration>(std::chrono::seconds(secs) +
                                                                std::chrono::nanoseconds(nanos)));
}

std::string localDay(SysTime t) {
  long nanos = 0;
  std::tm tm = localTm(t, nanos);
  char buf[40];
  std::snprintf(buf, sizeof buf, "%04d-%02d-%02d", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday);
  return buf;
}

int64_t unixMillis(SysTime t) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(t.time_since_epoch()).count();
}

}  // namespace pv::server
