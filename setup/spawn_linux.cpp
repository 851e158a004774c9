#include "setup/spawn_linux.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace pv::platform {

namespace {

// Only async-signal-safe calls from here on: the parent may have other
// threads, and a lock one of them held is never released in the child.
[[noreturn]] void runGrandchild(char* const* argv, int devNull, int errPipe, long maxFd) {
  setsid();
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  struct sigaction dfl {};
  dfl.sa_handler = SIG_DFL;
  for (int s = 1; s < NSIG; ++s) sigaction(s, &dfl, nullptr);

  // Move both descriptors above the ones about to be replaced first.
  int nul = fcntl(devNull, F_DUPFD, 10);
  int err = fcntl(errPipe, F_DUPFD, 10);
  if (nul < 0 || err < 0) _exit(127);
  dup2(nul, 0);
  dup2(nul, 1);
  dup2(nul, 2);
  dup2(err, 3);
  fcntl(3, F_SETFD, FD_CLOEXEC);  // closes by itself when exec succeeds
  if (close_range(4, ~0U, 0) != 0) {
    for (long fd = 4; fd < maxFd; ++fd) close(int(fd));
  }

  execv(argv[0], argv);
  int e = errno;
  (void)!write(3, &e, sizeof e);
  _exit(127);
}

}  // namespace

Status startDetached(const std::string& program, const std::vector<std::string>& args) {
  std::vector<char*> argv;
  argv.reserve(args.size() + 2);
  argv.push_back(const_cast<char*>(program.c_str()));
  for (const auto& a : args) argv.push_back(const_cast<char*>(a.c_str()));
  argv.push_back(nullptr);
  long maxFd = sysconf(_SC_OPEN_MAX);
  if (maxFd <= 0) maxFd = 1024;

  int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
  if (devNull < 0) return makeError(std::string("open /dev/null: ") + std::strerror(errno));
  int pipeFd[2];
  if (pipe2(pipeFd, O_CLOEXEC) != 0) {
    int e = errno;
    close(devNull);
    return makeError(std::string("pipe: ") + std::strerror(e));
  }

  pid_t mid = fork();
  if (mid == 0) {
    pid_t child = fork();
    if (child == 0) runGrandchild(argv.data(), devNull, pipeFd[1], maxFd);
    if (child < 0) {
      int e = errno;
      (void)!write(pipeFd[1], &e, sizeof e);
    }
    _exit(0);  // the grandchild is handed to init, which reaps it
  }
  int forkErr = errno;
  close(pipeFd[1]);
  close(devNull);
  if (mid < 0) {
    close(pipeFd[0]);
    return makeError(std::string("fork: ") + std::strerror(forkErr));
  }
  while (waitpid(mid, nullptr, 0) < 0 && errno == EINTR) {
  }

  // The pipe closes without a word when exec succeeded; otherwise it carries
  // the errno of the failed fork or exec.
  int e = 0;
  ssize_t n;
  while ((n = read(pipeFd[0], &e, sizeof e)) < 0 && errno == EINTR) {
  }
  close(pipeFd[0]);
  if (n == ssize_t(sizeof e)) return makeError("start " + program + ": " + std::strerror(e));
  return {};
}

}  // namespace pv::platform
