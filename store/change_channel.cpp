/*
 * A bounded, closable message queue: offer never blocks and wakes one waiting pop plus an optional
 * waker callback, while pop waits up to a timeout.
 */
#include <chrono>

#include "store/store.h"

namespace pv::store {

bool ChangeChannel::offer(std::string msg) {
  std::function<void()> wake;
  {
    std::lock_guard lk(mu_);
    if (closed_ || q_.size() >= kCapacity) return false;
    q_.push_back(std::move(msg));
    // Copied under the lock but called after the lock is released, so a waker that calls back into
    // the channel does not deadlock on mu_.
    wake = waker_;
  }
  cv_.notify_one();
  if (wake) wake();
  return true;
}

std::optional<std::string> ChangeChannel::pop(int timeoutMs) {
  std::unique_lock lk(mu_);
  cv_.wait_for(lk, std::chrono::milliseconds(timeoutMs < 0 ? 0 : timeoutMs),
               [&] { return closed_ || !q_.empty(); });
  // Once the channel is closed, messages still queued are never returned.
  if (closed_ || q_.empty()) return std::nullopt;
  std::string msg = std::move(q_.front());
  q_.pop_front();
  return msg;
}

std::optional<std::string> ChangeChannel::tryPop() { return pop(0); }

void ChangeChannel::close() {
  {
    std::lock_guard lk(mu_);
    closed_ = true;
  }
  cv_.notify_all();
}

void ChangeChannel::setWaker(std::function<void()> fn) {
  std::lock_guard lk(mu_);
  waker_ = std::move(fn);
}

size_t ChangeChannel::size() {
  std::lock_guard lk(mu_);
  return q_.size();
}

}  // namespace pv::store
