/*
 * Stamps each line with the local time and writes it to standard error and, after openLogFile, to
 * the open file. One mutex guards the file pointer and every write, so lines from different
 * threads stay whole.
 */
#include "base/log.h"

#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <mutex>

namespace pv::log {

namespace {
std::mutex mu;
FILE* file = nullptr;  // guarded by mu

std::string stamp(const char* fmt) {
  std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[32];
  std::strftime(buf, sizeof buf, fmt, &tm);
  return buf;
}

// The length is measured on a copy because a va_list can be walked only once. s.size() + 1 lets
// vsnprintf put its terminating NUL in the slot the string keeps past its end.
std::string vformat(const char* fmt, va_list ap) {
  va_list ap2;
  va_copy(ap2, ap);
  int n = std::vsnprintf(nullptr, 0, fmt, ap2);
  va_end(ap2);
  std::string s(n > 0 ? size_t(n) : 0, '\0');
  if (n > 0) std::vsnprintf(s.data(), s.size() + 1, fmt, ap);
  return s;
}
}  // namespace

bool openLogFile(const std::string& path) {
  // The file is opened before the lock is taken, and an old file is swapped out only once the new
  // one has opened.
  FILE* f = std::fopen(path.c_str(), "ae");
  if (!f) return false;
  std::lock_guard<std::mutex> lk(mu);
  if (file) std::fclose(file);
  file = f;
  return true;
}

void line(const std::string& text) {
  std::string l = stamp("%Y/%m/%d %H:%M:%S") + " " + text + "\n";
  std::lock_guard<std::mutex> lk(mu);
  std::fwrite(l.data(), 1, l.size(), stderr);
  if (file) {
    std::fwrite(l.data(), 1, l.size(), file);
    // Flushed after each line, so the file holds every line written so far.
    std::fflush(file);
  }
}

void logf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  line(s);
}

void plainf(const char* fmt, ...) {
  va_list ap;
  va_start(ap, fmt);
  std::string s = vformat(fmt, ap);
  va_end(ap);
  std::string l = stamp("%Y-%m-%d %H:%M:%S") + " " + s + "\n";
  std::lock_guard<std::mutex> lk(mu);
  std::fwrite(l.data(), 1, l.size(), stderr);
}

}  // namespace pv::log
