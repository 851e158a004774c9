#pragma once
// The program's one log: every line goes to standard error and, once
// openLogFile() succeeded, to log.txt too, prefixed with the local date and
// time as "2006/01/02 15:04:05". There are no levels.

#include <string>

namespace pv::log {

// Appends to the file at path from now on. False when it cannot be opened;
// logging then carries on to standard error alone.
bool openLogFile(const std::string& path);

// printf-style; a line end is added.
void logf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
void line(const std::string& text);

// The updater's plain lines: "2006-01-02 15:04:05 message", standard error only.
void plainf(const char* fmt, ...) __attribute__((format(printf, 1, 2)));

}  // namespace pv::log
