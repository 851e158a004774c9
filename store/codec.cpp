#include "store/codec.h"

#include <boost/json/parser.hpp>

#include <algorithm>
#include <cstring>
#include <vector>

#include "store/doc_arena.h"
#include "store/huge_pages.h"
#include "store/values.h"

namespace pv::store {

namespace {
// The writer in base takes whole values; wrapping a document in one would
// copy it, so its members are written here.
void writeDoc(std::string& out, const Doc& d, bool sorted) {
  out.push_back('{');
  auto one = [&](const boost::json::key_value_pair& kv, bool first) {
    if (!first) out.push_back(',');
    json::quoteTo(out, kv.key());
    out.push_back(':');
    if (sorted) {
      json::writeSortedTo(out, kv.value());
    } else {
      json::writeTo(out, kv.value());
    }
  };
  if (sorted && d.size() > 1) {
    std::vector<const boost::json::key_value_pair*> kvs;
    kvs.reserve(d.size());
    for (auto& kv : d) kvs.push_back(&kv);
    std::sort(kvs.begin(), kvs.end(), [](auto* a, auto* b) { return a->key() < b->key(); });
    for (size_t n = 0; n < kvs.size(); n++) one(*kvs[n], n == 0);
  } else {
    bool first = true;
    for (auto& kv : d) {
      one(kv, first);
      first = false;
    }
  }
  out.push_back('}');
}
}  // namespace

std::string encodeLine(Op o, const std::string& c, const std::string& i, const Doc* d) {
  std::string out;
  out.reserve(32 + c.size() + i.size());
  out += o == Op::put ? "{\"o\":\"put\",\"c\":" : "{\"o\":\"del\",\"c\":";
  json::quoteTo(out, c);
  out += ",\"i\":";
  json::quoteTo(out, i);
  if (o == Op::put && d && !d->empty()) {
    out += ",\"d\":";
    writeDoc(out, *d, false);
  }
  out += "}\n";
  return out;
}

std::optional<LogLine> parseLine(std::string_view line) {
  auto v = json::parse(line);
  if (!v.ok() || !v->is_object()) return std::nullopt;
  auto& obj = v->get_object();
  LogLine out;
  for (auto& kv : obj) {
    auto& val = kv.value();
    std::string_view k = kv.key();
    if (k == "o" || k == "c" || k == "i") {
      if (!val.is_string()) return std::nullopt;
      std::string& dst = k == "o" ? out.o : (k == "c" ? out.c : out.i);
      dst = std::string(val.get_string());
    } else if (k == "d") {
      if (val.is_object()) {
        out.d = std::move(val.get_object());
      } else if (!val.is_null()) {
        return std::nullopt;
      }
    }
  }
  return out;
}

namespace {

// Reads data.json one document at a time through a window of a few
// megabytes: each document is parsed into scratch memory and stored in an
// arena of its own, and the file is never held whole in memory.
class DataReader {
 public:
  explicit DataReader(FileReader& src) : src_(src), huge_(src.size() * 4) {
    boost::json::parse_options opt;
    opt.max_depth = 512;
    parser_.emplace(boost::json::storage_ptr(), opt);
    buf_.resize(kWindow);
  }

  Result<Collections> read() {
    Collections cols;
    if (auto st = ws(); !st) return st.error();
    if (auto n = literalNull(); !n.ok()) {
      return n.error();
    } else if (*n) {
      if (auto st = ws(); !st) return st.error();
      if (!atEnd()) return damaged(where("text after the end"));
      return cols;
    }
    if (auto t = take('{'); !t.ok() || !*t) return t.ok() ? damaged("not a JSON object") : t.error();
    bool first = true;
    for (;;) {
      if (auto st = ws(); !st) return st.error();
      if (auto t = take('}'); !t.ok() || *t) {
        if (!t.ok()) return t.error();
        break;
      }
      if (!first) {
        if (auto t = take(','); !t.ok() || !*t) return t.ok() ? damaged(where("expected ',' or '}'")) : t.error();
      }
      first = false;
      std::string name;
      if (auto st = key(name); !st) return st.error();
      Collection& col = cols[name];
      if (auto n = literalNull(); !n.ok() || *n) {
        if (!n.ok()) return n.error();
        continue;
      }
      if (auto t = take('{'); !t.ok() || !*t)
        return t.ok() ? damaged("collection " + name + " is not an object") : t.error();
      if (auto st = documents(name, col); !st) return st.error();
    }
    if (auto st = ws(); !st) return st.error();
    if (!atEnd()) return damaged(where("text after the end"));
    return cols;
  }

  uint64_t bytesRead() const { return base_ + end_; }

 private:
  static constexpr size_t kWindow = 4 << 20;

  Status documents(const std::string& name, Collection& col) {
    // Nodes of the map are made in one run at the end, so they lie side by
    // side in memory and a query walks them without a cache miss each.
    std::vector<std::pair<std::string, Doc>> batch;
    bool first = true;
    for (;;) {
      if (auto st = ws(); !st) return st;
      if (auto t = take('}'); !t.ok() || *t) {
        if (!t.ok()) return t.error();
        break;
      }
      if (!first) {
        if (auto t = take(','); !t.ok() || !*t) return t.ok() ? damaged(where("expected ',' or '}'")) : t.error();
      }
      first = false;
      std::string id;
      if (auto st = key(id); !st) return st;
      if (auto n = literalNull(); !n.ok() || *n) {  // null reads as an empty document
        if (!n.ok()) return n.error();
        batch.emplace_back(std::move(id), storedCopy(Doc()));
        continue;
      }
      if (pos_ == end_ || buf_[pos_] != '{')
        return damaged("document " + name + "/" + id + " is not an object");
      auto v = value();
      if (!v.ok()) return v.error();
      normaliseValue(*v);
      // A copy takes what the parse took, give or take the padding between
      // pieces, which a few bytes more cover.
      batch.emplace_back(std::move(id), storedCopy(v->get_object(), scratch_.used() + 32));
      if (++loaded_ % 256 == 0) huge_.advise();
    }
    col.reserve(col.size() + batch.size());
    for (auto& [id, doc] : batch) placeDoc(col, id, std::move(doc));
    return {};
  }

  // A member name and its colon, with the white space around them.
  Status key(std::string& out) {
    if (auto st = ws(); !st) return st;
    if (pos_ == end_ || buf_[pos_] != '"') return damaged(where("expected a member name"));
    auto v = value();
    if (!v.ok()) return v.error();
    out = std::string(v->get_string());
    if (auto st = ws(); !st) return st;
    if (auto t = take(':'); !t.ok() || !*t) return t.ok() ? damaged(where("expected ':'")) : t.error();
    return ws();
  }

  // One complete JSON value at the current position, in scratch memory. A
  // value cut by the end of the window is parsed again once the window holds
  // all of it.
  Result<json::Value> value() {
    for (;;) {
      scratch_.reset();
      parser_->reset(boost::json::storage_ptr(&scratch_));
      boost::system::error_code ec;
      size_t n = parser_->write_some(buf_.data() + pos_, end_ - pos_, ec);
      if (ec == boost::json::error::incomplete && !eof_) {
        if (auto st = fill(end_ - pos_ + kWindow); !st) return st.error();
        continue;
      }
      if (ec) return damaged(where(ec.message()));
      pos_ += n;
      return parser_->release();
    }
  }

  // Makes n bytes available at pos_ unless the file ends first.
  Status fill(size_t n) {
    if (end_ - pos_ >= n || eof_) return {};
    std::memmove(buf_.data(), buf_.data() + pos_, end_ - pos_);
    base_ += pos_;
    end_ -= pos_;
    pos_ = 0;
    if (buf_.size() < n) buf_.resize(std::max(n, buf_.size() * 2));
    while (end_ < buf_.size()) {
      auto got = src_.read(buf_.data() + end_, buf_.size() - end_);
      if (!got.ok()) return makeError("data.json cannot be read: " + got.error().message, "io");
      if (*got == 0) {
        eof_ = true;
        break;
      }
      end_ += *got;
    }
    return {};
  }

  Status ws() {
    for (;;) {
      if (pos_ == end_) {
        if (auto st = fill(1); !st) return st;
        if (pos_ == end_) return {};
      }
      char c = buf_[pos_];
      if (c != ' ' && c != '\n' && c != '\r' && c != '\t') return {};
      pos_++;
    }
  }

  Result<bool> take(char c) {
    if (auto st = fill(1); !st) return st.error();
    if (pos_ < end_ && buf_[pos_] == c) {
      pos_++;
      return true;
    }
    return false;
  }

  Result<bool> literalNull() {
    if (auto st = fill(4); !st) return st.error();
    if (end_ - pos_ >= 4 && std::memcmp(buf_.data() + pos_, "null", 4) == 0) {
      pos_ += 4;
      return true;
    }
    return false;
  }

  bool atEnd() const { return pos_ == end_ && eof_; }
  std::string where(const std::string& what) const {
    return what + " at byte " + std::to_string(base_ + pos_);
  }
  static Error damaged(const std::string& why) {
    return makeError("data.json is damaged: " + why, "damaged");
  }

  FileReader& src_;
  std::string buf_;
  size_t pos_ = 0, end_ = 0;  // the window's unread bytes
  uint64_t base_ = 0;         // file offset of buf_[0]
  bool eof_ = false;
  ScratchArena scratch_;
  HugeHeap huge_;
  size_t loaded_ = 0;
  std::optional<boost::json::parser> parser_;
};

}  // namespace

Result<Collections> decodeData(FileReader& src, uint64_t* bytes) {
  DataReader r(src);
  auto cols = r.read();
  if (bytes) *bytes = r.bytesRead();
  return cols;
}

std::string encodeData(const Collections& cols, size_t sizeHint) {
  std::string out;
  out.reserve(sizeHint);
  std::vector<const Collections::value_type*> cs;
  cs.reserve(cols.size());
  for (auto& c : cols) cs.push_back(&c);
  std::sort(cs.begin(), cs.end(), [](auto* a, auto* b) { return a->first < b->first; });
  std::vector<const Collection::value_type*> ds;
  out.push_back('{');
  for (size_t ci = 0; ci < cs.size(); ci++) {
    if (ci) out.push_back(',');
    json::quoteTo(out, cs[ci]->first);
    out += ":{";
    ds.clear();
    for (auto& d : cs[ci]->second) ds.push_back(&d);
    std::sort(ds.begin(), ds.end(), [](auto* a, auto* b) { return a->first < b->first; });
    for (size_t di = 0; di < ds.size(); di++) {
      if (di) out.push_back(',');
      json::quoteTo(out, ds[di]->first);
      out.push_back(':');
      writeDoc(out, ds[di]->second, true);
    }
    out.push_back('}');
  }
  out.push_back('}');
  return out;
}

}  // namespace pv::store
