/*
 * Builds test inputs from JSON text, prints documents back as text for comparison, gives each test
 * a scratch folder removed when it goes out of scope, and wraps opening a store and emptying a
 * channel. The parse and open helpers record bad input as a test failure and return an empty or
 * null result instead of stopping the test.
 */
#pragma once
// Small helpers shared by the store's tests.

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "base/json.h"
#include "store/store.h"

namespace pv::store::testing {

// A document from JSON text; fails the test on bad text.
inline Doc D(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok() && v->is_object()) << text;
  return v.ok() && v->is_object() ? v->get_object() : Doc();
}

inline json::Value V(std::string_view text) {
  auto v = json::parse(text);
  EXPECT_TRUE(v.ok()) << text;
  return v.ok() ? *v : json::Value();
}

inline std::string J(const Doc& d) { return json::writeSorted(json::Value(d)); }
// An empty optional prints as <missing>, so a failed lookup still gives readable comparison text.
inline std::string J(const std::optional<Doc>& d) { return d ? J(*d) : "<missing>"; }

// A fresh folder under the system's temporary folder, removed afterwards.
class TempDir {
 public:
  TempDir() {
    // mkdtemp replaces the trailing XXXXXX in place, so it needs this writable copy of the
    // template.
    std::string tmpl = (std::filesystem::temp_directory_path() / "pvstore-XXXXXX").string();
    path_ = ::mkdtemp(tmpl.data());
  }
  ~TempDir() {
    std::error_code ec;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    std::filesystem::remove_all(path_, ec);
  }
  const std::string& path() const { return path_; }
  std::string file(const std::string& name) const { return path_ + "/" + name; }

 private:
  std::string path_;
};

inline std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream ss;
  ss << in.rdbuf();
  return ss.str();
}

inline void spit(const std::string& path, const std::string& data) {
  std::ofstream(path, std::ios::binary) << data;
}

inline std::unique_ptr<Store> mustOpen(const std::string& dir,
                                       std::shared_ptr<StoreFiles> files = nullptr) {
  auto s = Store::OpenStore(dir, std::move(files));
  EXPECT_TRUE(s.ok()) << (s.ok() ? "" : s.error().message);
  return s.ok() ? std::move(*s) : nullptr;
}

inline std::vector<std::string> drain(const ChannelPtr& ch) {
  std::vector<std::string> out;
  while (auto m = ch->tryPop()) out.push_back(*m);
  return out;
}

}  // namespace pv::store::testing
