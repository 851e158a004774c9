/*
 * POSIX file helpers. readFile reads a whole file. atomicWrite replaces a file by writing a
 * temporary beside it, flushing it, renaming it over the target and flushing the folder through
 * syncDir. A failed system call becomes an error naming the step and path, coded "notfound" for
 * ENOENT and "io" for everything else. Descriptors are closed before every return.
 */
#include "base/files.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace pv::files {

namespace {
// Callers save errno before close, so close cannot overwrite the error being reported.
Error sysError(const std::string& what, const std::string& path, int err) {
  return makeError(what + " " + path + ": " + std::strerror(err), err == ENOENT ? "notfound" : "io");
}

// A bare name such as "config.json" has no parent and maps to ".", so the folder sync still has a
// folder to open.
std::string parentOf(const std::string& path) {
  auto p = std::filesystem::path(path).parent_path().string();
  return p.empty() ? "." : p;
}
}  // namespace

Result<std::string> readFile(const std::string& path) {
  int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return sysError("open", path, errno);
  std::string out;
  struct stat st {};
  // The size only sizes the buffer; reading goes on to end of file, so a file reporting size 0 is
  // still read fully.
  if (::fstat(fd, &st) == 0 && st.st_size > 0) out.reserve(size_t(st.st_size));
  char buf[1 << 16];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      return sysError("read", path, e);
    }
    if (n == 0) break;
    out.append(buf, size_t(n));
  }
  ::close(fd);
  return out;
}

Status syncDir(const std::string& dir) {
  int fd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return sysError("open folder", dir, errno);
  int rc = ::fsync(fd);
  int e = errno;
  ::close(fd);
  if (rc != 0) return sysError("flush folder", dir, e);
  return {};
}

Status atomicWrite(const std::string& path, std::string_view data, mode_t mode) {
  const std::string tmp = path + ".tmp";
  // O_TRUNC discards whatever a stale .tmp held.
  int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
  if (fd < 0) return sysError("create", tmp, errno);
  ::fchmod(fd, mode);  // an old .tmp may carry other bits
  size_t off = 0;
  while (off < data.size()) {
    ssize_t n = ::write(fd, data.data() + off, data.size() - off);
    if (n < 0) {
      if (errno == EINTR) continue;
      int e = errno;
      ::close(fd);
      ::unlink(tmp.c_str());
      return sysError("write", tmp, e);
    }
    off += size_t(n);
  }
  // The data must be on disk before the rename, or a power cut could leave the new name on an
  // empty or partial file.
  if (::fsync(fd) != 0) {
    int e = errno;
    ::close(fd);
    ::unlink(tmp.c_str());
    return sysError("flush", tmp, e);
  }
  ::close(fd);
  // The temporary sits in the same folder, so the rename replaces path in one step.
  if (::rename(tmp.c_str(), path.c_str()) != 0) {
    int e = errno;
    ::unlink(tmp.c_str());
    return sysError("rename", tmp, e);
  }
  // If this fails, the file has already been replaced; only the durability of the rename is in
  // doubt.
  return syncDir(parentOf(path));
}

Status makeDirs(const std::string& dir, mode_t mode) {
  std::error_code ec;
  // An existing folder is not an error for create_directories.
  std::filesystem::create_directories(dir, ec);
  if (ec) return makeError("create folder " + dir + ": " + ec.message(), "io");
  return {};
}

// False on any stat failure, permission errors included, not only when the path is missing.
bool exists(const std::string& path) {
  struct stat st {};
  return ::stat(path.c_str(), &st) == 0;
}

}  // namespace pv::files
