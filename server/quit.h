#pragma once
// The channel that stops the server: closed once, waited on by the entry point.

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace pv::server {

class QuitChannel {
 public:
  // Closes the channel; a second close is harmless. True for the call that
  // closed it.
  bool close();
  bool closed();
  void wait();
  // Waits up to d; true when the channel is closed.
  bool waitFor(std::chrono::milliseconds d);

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool closed_ = false;  // guarded by mu_
};

}  // namespace pv::server
