#pragma once
// Recent failed attempts, by key. Two kinds of key share the table: a user
// identifier counts wrong login PINs over one minute; "#" and an attempt key
// ("approve:<user>", "pinreset") count wrong approval PINs and reset codes
// over ten minutes. Five failures inside the window lock the key until the
// oldest ages out. The table lives in memory only.

#include <chrono>
#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

namespace pv::server {

class FailTable {
 public:
  using Clock = std::chrono::steady_clock;
  using Now = std::function<Clock::time_point()>;

  static constexpr int kMaxFailures = 5;
  static constexpr std::chrono::seconds kLoginWindow{60};
  static constexpr std::chrono::minutes kAttemptWindow{10};

  explicit FailTable(Now now = &Clock::now) : now_(std::move(now)) {}

  // Login keys: whether this user may try a PIN now, and a wrong PIN.
  bool loginAllowed(const std::string& userId);
  void loginFailed(const std::string& userId);

  // Limiter keys.
  bool allowAttempt(const std::string& key);
  void failAttempt(const std::string& key);

 private:
  bool allowedLocked(const std::string& key, Clock::duration window);

  const Now now_;

  std::mutex failMu;
  std::unordered_map<std::string, std::vector<Clock::time_point>> fails;  // guarded by failMu
};

}  // namespace pv::server
