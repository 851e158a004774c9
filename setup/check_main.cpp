#include <chrono>

#include "base/http_client.h"
#include "setup/main_url.h"

namespace pv::platform {

Result<std::string> checkMain(std::string_view text) {
  auto base = normMainURL(text);
  if (!base) return base;
  const std::string& address = base.value();

  auto res = http::get(address, std::chrono::seconds(4));
  if (!res) {
    return makeError("Parvelok is not answering at " + address +
                         " \u2014 is Parvelok open on the main computer, and are both on the same Wi-Fi?",
                     "unreachable");
  }
  // The page's title carries the product's name; 1 MiB is far more than the
  // page needs to show it.
  constexpr size_t kLimit = 1u << 20;
  std::string_view body(res->body);
  if (body.size() > kLimit) body = body.substr(0, kLimit);
  if (res->status != 200 || body.find("Parvelok") == std::string_view::npos) {
    return makeError("Something answered at " + address + ", but it is not Parvelok", "notparvelok");
  }
  return address;
}

}  // namespace pv::platform
