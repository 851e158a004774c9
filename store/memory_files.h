#pragma once
// Test disk: files in memory that remember what a power cut would keep, and
// single steps that can be made to fail.
//
// Model: every file has its current bytes and its flushed bytes; a folder has
// its current entries and its flushed entries. A flush makes a file's bytes
// durable, syncDir makes a folder's entries durable. powerCut() keeps only
// what is durable. A truncate may reach the disk on its own at any moment, so
// it cuts the flushed bytes too: the worst case for anyone relying on order.

#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <cstdint>
#include <string>

#include "store/store_files.h"

namespace pv::store::testing {

class MemoryFiles final : public StoreFiles {
 public:
  // Armed faults; each counter fails that many of the next calls.
  struct Faults {
    int append = 0;
    size_t appendLands = 0;  // bytes of a failing append that reach the file anyway
    int flush = 0;
    int truncate = 0;
    int write = 0;  // writeSynced
    int rename = 0;
    int syncDir = 0;
    int size = 0;
    std::set<std::string> unreadable;  // read() and openRead() fail with "io"
    size_t readBreaksAt = SIZE_MAX;    // openRead()'s reads fail past this many bytes
  };

  Status makeDirs(const std::string& dir) override;
  Result<std::string> read(const std::string& path) override;
  Result<std::unique_ptr<FileReader>> openRead(const std::string& path) override;
  Result<std::unique_ptr<LogFile>> openLog(const std::string& path) override;
  Status writeSynced(const std::string& path, std::string_view data) override;
  Status rename(const std::string& from, const std::string& to) override;
  Status syncDir(const std::string& dir) override;

  // A file as it is now; nullopt when there is none.
  std::optional<std::string> file(const std::string& path);
  // Puts a file in place, flushed and durable, as if written long ago.
  void setFile(const std::string& path, const std::string& data);
  // Forgets everything that was not durable.
  void powerCut();
  // Arms faults under the files' lock.
  template <class Fn>
  void arm(Fn&& fn) {
    std::lock_guard lk(mu_);
    fn(faults_);
  }
  int syncDirCalls();

 private:
  struct Node {
    std::string data;
    std::string flushed;
    size_t dirtyFrom = SIZE_MAX;  // bytes of data before this match flushed
  };
  class Log;

  std::mutex mu_;
  std::map<std::string, std::shared_ptr<Node>> live_;     // guarded by mu_
  std::map<std::string, std::shared_ptr<Node>> durable_;  // guarded by mu_
  Faults faults_;                                         // guarded by mu_
  int syncDirCalls_ = 0;                                  // guarded by mu_
};

}  // namespace pv::store::testing
