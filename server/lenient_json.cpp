#include "server/lenient_json.h"

#include <optional>

namespace pv::server {

namespace {

// Walks the text by hand between members and lets Boost.JSON read each key
// and value: it stops right after one complete value, so a damaged member
// further on never spoils the ones before it.
class MemberReader {
 public:
  explicit MemberReader(std::string_view text) : s_(text) {
    boost::json::parse_options opt;
    opt.max_depth = 512;
    p_.emplace(boost::json::storage_ptr(), opt);
  }

  bool take(char ch) {
    skipBlank();
    if (at_ >= s_.size() || s_[at_] != ch) return false;
    at_++;
    return true;
  }

  bool peek(char ch) {
    skipBlank();
    return at_ < s_.size() && s_[at_] == ch;
  }

  // One complete JSON value; nullopt when it is cut short or damaged.
  std::optional<json::Value> value() {
    skipBlank();
    p_->reset();
    boost::system::error_code ec;
    size_t n = p_->write_some(s_.data() + at_, s_.size() - at_, ec);
    if (ec) return std::nullopt;
    json::Value v = p_->release();
    // A number that runs into the end of the text may have lost digits
    // ("80" cut to "8"): only what is followed by something counts.
    if (v.is_number() && at_ + n == s_.size()) return std::nullopt;
    at_ += n;
    json::normaliseNumbers(v);
    return v;
  }

 private:
  void skipBlank() {
    while (at_ < s_.size() && (s_[at_] == ' ' || s_[at_] == '\t' || s_[at_] == '\r' || s_[at_] == '\n')) at_++;
  }

  std::string_view s_;
  size_t at_ = 0;
  std::optional<boost::json::parser> p_;
};

}  // namespace

json::Object leadingMembers(std::string_view text) {
  json::Object out;
  MemberReader rd(text);
  if (!rd.take('{')) return out;
  if (rd.peek('}')) return out;
  for (;;) {
    if (!rd.peek('"')) return out;
    auto key = rd.value();
    if (!key || !key->is_string() || !rd.take(':')) return out;
    auto v = rd.value();
    if (!v) return out;
    out[key->get_string()] = std::move(*v);  // a repeated member: the last one counts
    if (rd.take(',')) continue;
    return out;  // "}" ends it; anything else is damage, and what was read stands
  }
}

}  // namespace pv::server
