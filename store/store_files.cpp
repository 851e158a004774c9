/*
 * Implements StoreFiles on the real disk with POSIX calls. DiskFiles opens paths and hands out a
 * DiskLog for appending to the operation log or a DiskReader for reading a file in pieces; each of
 * these owns its descriptor and closes it when destroyed, and the caller owns them through
 * unique_ptr. Every failure becomes an Error that names the step, the path and the system message,
 * with code "notfound" for ENOENT and "io" for anything else.
 */
#include "store/store_files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/files.h"

namespace pv::store {

namespace {

Error ioError(const std::string& what, const std::string& path, int err) {
  return makeError(what + " " + path + ": " + std::strerror(err), err == ENOENT ? "notfound" : "io");
}

// Writes all of data at fd's position; EINTR and short writes are retried.
bool writeAll(int fd, std::string_view data, int& err) {
  // off moves forward by each partial count, so a short write resumes at the first byte not yet
  // written instead of writing the whole buffer again.
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      err = errno;
      return false;
    }
    off += size_t(n);
  }
  return true;
}

class DiskLog final : public LogFile {
 public:
  DiskLog(int fd, std::string path) : fd_(fd), path_(std::move(path)) {}
  ~DiskLog() override { ::close(fd_); }

  // When writeAll fails partway, a prefix of data is already in the file; append only reports the
  // error and leaves cutting that prefix to the caller through truncate.
  Status append(std::string_view data) override {
    int err = 0;
    if (!writeAll(fd_, data, err)) return ioError("append to", path_, err);
    return {};
  }

  Status flush() override {
    // fdatasync makes the data and the file length durable, which is what a log reader needs,
    // without forcing out every other metadata change.
    if (::fdatasync(fd_) != 0) return ioError("flush", path_, errno);
    return {};
  }

  Status truncate(uint64_t size) override {
    if (::ftruncate(fd_, off_t(size)) != 0) return ioError("truncate", path_, errno);
    return {};
  }

  Result<uint64_t> size() override {
    struct stat st {};
    if (::fstat(fd_, &st) != 0) return ioError("stat", path_, errno);
    return uint64_t(st.st_size);
  }

 private:
  const int fd_;  // opened with O_APPEND, so a truncate moves the next write too
  const std::string path_;
};

class DiskReader final : public FileReader {
 public:
  DiskReader(int fd, std::string path, uint64_t size) : fd_(fd), path_(std::move(path)), size_(size) {}
  ~DiskReader() override { ::close(fd_); }

  // A short count is not an error and 0 means end of file; only EINTR is retried, and any other
  // errno ends the read with an error.
  Result<size_t> read(char* buf, size_t n) override {
    for (;;) {
      ssize_t got = ::read(fd_, buf, n);
      if (got >= 0) return size_t(got);
      if (errno != EINTR) return ioError("read", path_, errno);
    }
  }
  // This is the length fstat reported at open time; growth after that is not seen here.
  uint64_t size() const override { return size_; }

 private:
  const int fd_;
  const std::string path_;
  const uint64_t size_;
};

class DiskFiles final : public StoreFiles {
 public:
  Status makeDirs(const std::string& dir) override { return files::makeDirs(dir); }

  Result<std::string> read(const std::string& path) override { return files::readFile(path); }

  Result<std::unique_ptr<FileReader>> openRead(const std::string& path) override {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return ioError("open", path, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
      int err = errno;
      ::close(fd);
      return ioError("stat", path, err);
    }
    if (S_ISDIR(st.st_mode)) {  // open() lets a folder through; read() would fail later
      ::close(fd);
      return ioError("read", path, EISDIR);
    }
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<FileReader>(new DiskReader(fd, path, uint64_t(st.st_size)));
  }

  Result<std::unique_ptr<LogFile>> openLog(const std::string& path) override {
    // O_APPEND sends every write to the current end, which is what lets DiskLog::truncate also
    // move the position of the next append; 0644 applies only when the file is created.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (fd < 0) return ioError("open", path, errno);
    return std::unique_ptr<LogFile>(new DiskLog(fd, path));
  }

  Status writeSynced(const std::string& path, std::string_view data) override {
    // O_TRUNC empties an existing file first, so once this open succeeds the old contents are gone
    // even if the write below fails.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) return ioError("create", path, errno);
    // A file that could not be written whole is no use to anyone.
    auto fail = [&](const char* what, int err) {
      ::close(fd);
      ::unlink(path.c_str());
      return ioError(what, path, err);
    };
    int err = 0;
    if (!writeAll(fd, data, err)) return fail("write", err);
    // fsync makes the file's data and metadata durable but not its entry in the folder; that takes
    // syncDir on the containing folder.
    if (::fsync(fd) != 0) return fail("flush", errno);
    // close can report a write error that surfaced late, so its failure also removes the file.
    if (::close(fd) != 0) {
      err = errno;
      ::unlink(path.c_str());
      return ioError("close", path, err);
    }
    return {};
  }

  Status rename(const std::string& from, const std::string& to) override {
    // std::rename replaces an existing target; the error names the source path only.
    if (std::rename(from.c_str(), to.c_str()) != 0) return ioError("rename", from, errno);
    return {};
  }

  Status syncDir(const std::string& dir) override { return files::syncDir(dir); }
};

}  // namespace

// Each call returns a new DiskFiles; it holds no state, so copies are interchangeable.
std::shared_ptr<StoreFiles> diskFiles() { return std::make_shared<DiskFiles>(); }

}  // namespace pv::store
