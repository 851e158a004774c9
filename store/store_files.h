#pragma once
// Every byte the store reads or writes goes through StoreFiles, so tests can
// swap the disk for memory and make single steps fail (a short append, a lost
// flush, a failed rename, an unreadable file) without touching real disks.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "base/result.h"

namespace pv::store {

// The open operation log. Appends always land at the current end of the file.
class LogFile {
 public:
  virtual ~LogFile() = default;
  // Writes all of data at the end. A failure may leave a prefix of it written.
  virtual Status append(std::string_view data) = 0;
  // Makes everything appended so far durable (fdatasync).
  virtual Status flush() = 0;
  // Cuts the file to size bytes; the next append goes to the new end.
  virtual Status truncate(uint64_t size) = 0;
  // The file's length now.
  virtual Result<uint64_t> size() = 0;
};

// A file read from start to end in pieces.
class FileReader {
 public:
  virtual ~FileReader() = default;
  // Up to n bytes into buf; 0 at the end of the file.
  virtual Result<size_t> read(char* buf, size_t n) = 0;
  // The file's length when opened (a hint for buffers).
  virtual uint64_t size() const = 0;
};

class StoreFiles {
 public:
  virtual ~StoreFiles() = default;
  // Creates a folder and its parents; an existing folder is fine.
  virtual Status makeDirs(const std::string& dir) = 0;
  // The whole file. Error code "notfound" when it does not exist, "io" for
  // any other failure (no permission, a bad sector, a folder in its place).
  virtual Result<std::string> read(const std::string& path) = 0;
  // The same, in pieces, for files too large to hold twice (data.json).
  virtual Result<std::unique_ptr<FileReader>> openRead(const std::string& path) = 0;
  // Opens path for appending, creating it when missing.
  virtual Result<std::unique_ptr<LogFile>> openLog(const std::string& path) = 0;
  // Creates or truncates path, writes data and flushes the file to disk.
  virtual Status writeSynced(const std::string& path, std::string_view data) = 0;
  virtual Status rename(const std::string& from, const std::string& to) = 0;
  // Makes the folder's entries durable (after a create or rename in it).
  virtual Status syncDir(const std::string& dir) = 0;
};

// The real disk.
std::shared_ptr<StoreFiles> diskFiles();

}  // namespace pv::store
