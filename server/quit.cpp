/*
 * Keeps one flag under a mutex, set once by close and awaited through a condition variable. close
 * notifies after releasing the lock, and waiters recheck the flag, so spurious wakeups do no harm.
 */
#include "server/quit.h"

namespace pv::server {

bool QuitChannel::close() {
  {
    std::lock_guard<std::mutex> lk(mu_);
    if (closed_) return false;
    closed_ = true;
  }
  cv_.notify_all();
  return true;
}

bool QuitChannel::closed() {
  std::lock_guard<std::mutex> lk(mu_);
  return closed_;
}

void QuitChannel::wait() {
  std::unique_lock<std::mutex> lk(mu_);
  cv_.wait(lk, [&] { return closed_; });
}

bool QuitChannel::waitFor(std::chrono::milliseconds d) {
  std::unique_lock<std::mutex> lk(mu_);
  return cv_.wait_for(lk, d, [&] { return closed_; });
}

}  // namespace pv::server
