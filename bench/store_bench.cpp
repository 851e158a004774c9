// Store benchmark: durable puts against SQLite and the disk's own flush rate,
// opening a store of 200,000 invoices, and a one-condition query over them.
//
//   store_bench <scratch folder on the disk under test> [slices]
//
// Write figures come from alternating half-second slices of each contender,
// so a neighbour's burst of disk work hurts every contender alike.

#include <fcntl.h>
#include <sqlite3.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/json.h"
#include "store/store.h"

namespace {

using pv::store::Doc;
using Clock = std::chrono::steady_clock;

// Seconds on the steady clock, as a fraction, so changes to the wall clock do not skew the slices.
double secondsSince(Clock::time_point t) {
  return std::chrono::duration<double>(Clock::now() - t).count();
}

// ---- invoice-shaped documents of about 1 KB

const char* kProducts[] = {"Basmati Rice 5kg", "Toor Dal 1kg",     "Sunflower Oil 1L",
                           "Sugar 1kg",        "Tea Premium 250g", "Atta Whole Wheat 10kg",
                           "Detergent 1kg",    "Biscuits Family Pack"};

// Builds invoice n deterministically: the same n always gives the same document, so every
// contender and the large store see identical data.
Doc invoice(int n) {
  unsigned r = unsigned(n) * 2654435761u;
  // Each pick advances r and returns a value in 0..m-1. The sequence depends on call order, so
  // adding, removing or reordering a pick changes every later field of every invoice.
  auto pick = [&](unsigned m) {
    r = r * 1103515245u + 12345u;
    return (r >> 8) % m;
  };
  char buf[64];
  Doc d;
  std::snprintf(buf, sizeof buf, "INV/25-26/%06d", n);
  d["no"] = buf;
  d["series"] = "INV";
  d["fy"] = "fy2526";
  // Months 4 to 12 and days 1 to 28, so every generated date exists.
  std::snprintf(buf, sizeof buf, "2025-%02u-%02u", 4 + pick(9), 1 + pick(28));
  d["date"] = buf;
  d["createdAt"] = 1743465600000.0 + n * 61000.0;
  // The second pick runs only when the first is non-zero, so a cancelled invoice uses one pick
  // fewer. Roughly one in 50 invoices is cancelled, and about a fifth of the rest are due.
  const char* status = pick(50) == 0 ? "cancelled" : (pick(5) == 0 ? "due" : "paid");
  d["status"] = status;
  // At most 500 distinct customers, C00000 to C00499; the one-customer query picks one of them.
  std::snprintf(buf, sizeof buf, "C%05u", pick(500));
  d["custId"] = buf;
  pv::json::Object cust;
  std::snprintf(buf, sizeof buf, "Customer %s Traders", d["custId"].as_string().c_str());
  cust["name"] = buf;
  std::snprintf(buf, sizeof buf, "98%08u", pick(100000000));
  cust["phone"] = buf;
  cust["gstin"] = "24ABCDE1234F1Z5";
  cust["state"] = "Gujarat";
  cust["address"] = "12, MG Road, Navrangpura, Ahmedabad";
  d["customer"] = std::move(cust);
  pv::json::Array items;
  double sub = 0, tax = 0;
  for (int k = 0; k < 4; k++) {
    pv::json::Object it;
    unsigned p = pick(8);
    // Product ids follow the product index, from P00100 for index 0 up to P00359 for index 7.
    std::snprintf(buf, sizeof buf, "P%05u", p * 37 + 100);
    it["pid"] = buf;
    it["name"] = kProducts[p];
    it["hsn"] = "1006";
    double qty = 1 + pick(5), rate = 40 + pick(900);
    double gst = pick(2) ? 5 : 12;
    it["qty"] = qty;
    it["unit"] = "pcs";
    it["rate"] = rate;
    it["mrp"] = rate + 20;
    it["disc"] = 0.0;
    it["gst"] = gst;
    // Rates include tax. For qty 2, rate 100 and 5%, the amount is 200, the tax is
    // round2(200*5/105) = 9.52 and the taxable part is 190.48.
    double amt = qty * rate, t = pv::store::round2(amt * gst / (100 + gst));
    it["taxable"] = pv::store::round2(amt - t);
    it["tax"] = t;
    it["amt"] = amt;
    sub += amt - t;
    tax += t;
    items.push_back(std::move(it));
  }
  d["items"] = std::move(items);
  d["sub"] = pv::store::round2(sub);
  d["cgst"] = pv::store::round2(tax / 2);
  d["sgst"] = pv::store::round2(tax / 2);
  d["igst"] = 0.0;
  d["roundOff"] = 0.0;
  d["total"] = pv::store::round2(sub + tax);
  d["paid"] = std::strcmp(status, "due") == 0 ? 0.0 : pv::store::round2(sub + tax);
  d["mode"] = pick(3) ? "cash" : "upi";
  d["by"] = pv::json::Object{{"uid", "u1"}, {"name", "Cashier One"}};
  d["loc"] = "main";
  d["points"] = double(pick(50));
  return d;
}

// Zero-padded to seven digits, e.g. inv0000042, so ids below ten million sort as text in numeric
// order.
std::string docId(int n) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "inv%07d", n);
  return buf;
}

// ---- contenders for durable writes
//
// Each one stays open and is run in short slices, alternating with the
// others, so a neighbour's burst of disk work falls on all of them alike.

struct Tally {
  long ops = 0;
  double seconds = 0;
  double rate() const { return seconds > 0 ? ops / seconds : 0; }
};

// The disk's own rate: 1 KB written and fdatasync'ed, appended like a log or
// overwritten in place like a database page.
class RawDisk {
 public:
  RawDisk(const std::string& path, bool overwrite) : path_(path), overwrite_(overwrite) {
    // Append mode is used only for the log-like case. The file is truncated either way, so each
    // run starts empty.
    fd_ = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | (overwrite ? 0 : O_APPEND), 0644);
    line_.assign(1023, 'x');
    line_.push_back('\n');
    // The in-place case first fills 1024 lines (1 MiB) and syncs them, so later writes overwrite
    // existing blocks instead of growing the file.
    if (overwrite) {
      for (int k = 0; k < 1024; k++) (void)!::write(fd_, line_.data(), line_.size());
      ::fsync(fd_);
    }
  }
  ~RawDisk() {
    ::close(fd_);
    ::unlink(path_.c_str());
  }
  void run(double seconds, Tally& t) {
    auto start = Clock::now();
    while (secondsSince(start) < seconds) {
      // Offsets cycle over the 1024 prefilled lines: the 1025th write lands at offset 0 again.
      if (overwrite_) {
        (void)!::pwrite(fd_, line_.data(), line_.size(), off_t((n_++ % 1024) * line_.size()));
      } else {
        (void)!::write(fd_, line_.data(), line_.size());
      }
      ::fdatasync(fd_);
      t.ops++;
    }
    // Time is added rather than set, so repeated slices build up into one rate.
    t.seconds += secondsSince(start);
  }

 private:
  std::string path_;
  bool overwrite_;
  int fd_ = -1;
  long n_ = 0;
  std::string line_;
};

// Runs fn(worker) on `writers` threads for `seconds`; fn returns whether one
// write succeeded.
template <class Fn>
void runWriters(int writers, double seconds, Tally& t, Fn&& fn) {
  std::atomic<long> total{0};
  auto start = Clock::now();
  std::vector<std::thread> ts;
  for (int w = 0; w < writers; w++)
    ts.emplace_back([&, w] {
      // Every thread stops at the same deadline and counts only the writes fn reports as
      // succeeded. Each thread touches the shared atomic once, at the end.
      long n = 0;
      while (secondsSince(start) < seconds)
        if (fn(w)) n++;
      total += n;
    });
  for (auto& th : ts) th.join();
  t.ops += total;
  // Taken after the joins, so each thread's last write in flight falls inside the measured time.
  t.seconds += secondsSince(start);
}

// SQLite in WAL mode with synchronous=FULL, one transaction per insert, one
// connection per writer.
class SqliteWriters {
 public:
  SqliteWriters(const std::string& path, int writers, const std::vector<std::string>& docs)
      : path_(path), docs_(docs) {
    // Removes the database, -wal and -shm files first, so each writer count starts from an empty
    // table.
    removeFiles();
    for (int w = 0; w < writers; w++) {
      Conn c;
      sqlite3_open(path.c_str(), &c.db);
      sqlite3_busy_timeout(c.db, 10000);
      sqlite3_exec(c.db, "PRAGMA journal_mode=WAL; PRAGMA synchronous=FULL;", nullptr, nullptr,
                   nullptr);
      // Only the first connection creates the table; the others open the file after the table
      // exists.
      if (w == 0)
        sqlite3_exec(c.db,
                     "CREATE TABLE docs(c TEXT NOT NULL, i TEXT NOT NULL, d TEXT, "
                     "PRIMARY KEY(c, i));",
                     nullptr, nullptr, nullptr);
      // Each connection keeps its own prepared insert, because a statement belongs to the
      // connection it was prepared on.
      sqlite3_prepare_v2(c.db, "INSERT OR REPLACE INTO docs(c, i, d) VALUES('invoices', ?, ?)",
                         -1, &c.st, nullptr);
      conns_.push_back(c);
    }
  }
  ~SqliteWriters() {
    for (auto& c : conns_) {
      sqlite3_finalize(c.st);
      sqlite3_close(c.db);
    }
    removeFiles();
  }
  void run(double seconds, Tally& t) {
    runWriters(int(conns_.size()), seconds, t, [&](int w) {
      // The shared counter gives every insert a distinct id across threads and slices, while the
      // 1000 texts are reused in turn.
      int k = next_++;
      std::string id = docId(k);
      const std::string& d = docs_[size_t(k) % docs_.size()];
      sqlite3_stmt* st = conns_[size_t(w)].st;
      // The id string dies with this call, so SQLite is told to copy it. The document text stays
      // alive in docs_ for the whole run and is bound without a copy.
      sqlite3_bind_text(st, 1, id.data(), int(id.size()), SQLITE_TRANSIENT);
      sqlite3_bind_text(st, 2, d.data(), int(d.size()), SQLITE_STATIC);
      bool ok = sqlite3_step(st) == SQLITE_DONE;
      sqlite3_reset(st);
      return ok;
    });
  }

 private:
  struct Conn {
    sqlite3* db = nullptr;
    sqlite3_stmt* st = nullptr;
  };
  void removeFiles() {
    for (const char* ext : {"", "-wal", "-shm"}) ::unlink((path_ + ext).c_str());
  }
  std::string path_;
  // Borrowed: the vector must outlive this object, as texts does in main.
  const std::vector<std::string>& docs_;
  std::vector<Conn> conns_;
  std::atomic<int> next_{0};
};

// The store's put, each one appended to ops.log and flushed before it returns.
class StoreWriters {
 public:
  StoreWriters(const std::string& dir, int writers, const std::vector<Doc>& docs)
      : dir_(dir), writers_(writers), docs_(docs) {
    // Starts from an empty store folder; a failed open ends the benchmark.
    std::filesystem::remove_all(dir);
    auto s = pv::store::Store::OpenStore(dir);
    if (!s.ok()) {
      std::fprintf(stderr, "open: %s\n", s.error().message.c_str());
      std::exit(1);
    }
    store_ = std::move(*s);
  }
  ~StoreWriters() {
    // The store is closed before its folder is deleted.
    store_.reset();
    std::filesystem::remove_all(dir_);
  }
  void run(double seconds, Tally& t) {
    runWriters(writers_, seconds, t, [&](int) {
      int k = next_++;
      return store_->put("invoices", docId(k), docs_[size_t(k) % docs_.size()]).ok();
    });
  }

 private:
  std::string dir_;
  int writers_;
  const std::vector<Doc>& docs_;
  std::unique_ptr<pv::store::Store> store_;
  std::atomic<int> next_{0};
};

// Sorts a copy and takes the element at size/2: for 11 timings that is v[5], the sixth smallest.
double median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// Reads a kB figure from the process status file; a line "VmRSS:   51200 kB" gives 51200. Returns
// -1 when no line starts with the key.
long procStatusKb(const char* key) {
  std::ifstream in("/proc/self/status");
  std::string line;
  while (std::getline(in, line))
    if (line.rfind(key, 0) == 0) return std::atol(line.c_str() + std::strlen(key));
  return -1;
}

// ---- opening 200,000 invoices and querying them, in a fresh process

struct OpenFigures {
  double openSeconds = 0;
  double openCpuSeconds = 0;  // tells a busy machine from a slow open
  long rssKb = 0;
  long peakKb = 0;
  long baseKb = 0;
  double queryMs = 0;     // custId == one customer
  size_t queryHits = 0;
  double wideQueryMs = 0;  // status == "paid": thousands of hits, cut to 5000
  size_t wideHits = 0;
};

// Runs in a fresh process (see openAndQuery), so resident memory is the
// store's and not what this benchmark built before.
void measureOpen(const std::string& dir, int fd) {
  OpenFigures f;
  // Taken before the open, so baseKb shows what the bare process already holds.
  f.baseKb = procStatusKb("VmRSS:");
  auto cpu = [] {
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_utime.tv_sec + u.ru_stime.tv_sec + (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
  };
  const double cpu0 = cpu();
  auto t = Clock::now();
  auto s = pv::store::Store::OpenStore(dir);
  f.openSeconds = secondsSince(t);
  f.openCpuSeconds = cpu() - cpu0;
  if (!s.ok()) {
    std::fprintf(stderr, "open: %s\n", s.error().message.c_str());
    std::exit(1);
  }
  f.rssKb = procStatusKb("VmRSS:");
  f.peakKb = procStatusKb("VmHWM:");
  auto timeQuery = [&](const char* field, const char* value, size_t& hits) {
    std::vector<double> ms;
    // Eleven runs per query, so one slow run cannot set the figure. The hit count is taken from
    // the last run.
    for (int k = 0; k < 11; k++) {
      auto q = Clock::now();
      auto res = (*s)->Query("invoices", {{field, "==", pv::json::Value(value)}}, "", false, 0);
      ms.push_back(secondsSince(q) * 1000);
      hits = res.size();
    }
    return median(ms);
  };
  f.queryMs = timeQuery("custId", "C00042", f.queryHits);
  f.wideQueryMs = timeQuery("status", "paid", f.wideHits);
  (void)!::write(fd, &f, sizeof f);
}

// Re-runs this same program with --open in a child, so its memory figures start fresh. The child
// sends one OpenFigures back through a pipe as raw bytes, which works because both sides are the
// same binary.
OpenFigures openAndQuery(const std::string& dir) {
  int fds[2];
  if (::pipe(fds) != 0) std::exit(1);
  pid_t pid = ::fork();
  if (pid == 0) {
    ::close(fds[0]);
    // The write end's number is passed as text. pipe() sets no close-on-exec, so the descriptor
    // survives execl.
    const std::string fd = std::to_string(fds[1]);
    ::execl("/proc/self/exe", "store_bench", "--open", dir.c_str(), fd.c_str(), nullptr);
    ::_exit(127);
  }
  ::close(fds[1]);
  OpenFigures f;
  // The parent closed its own write end first, so a child that dies early gives a short read
  // instead of a hang.
  bool ok = ::read(fds[0], &f, sizeof f) == ssize_t(sizeof f);
  ::close(fds[0]);
  int status = 0;
  ::waitpid(pid, &status, 0);
  if (!ok) {
    std::fprintf(stderr, "opening the large store failed\n");
    std::exit(1);
  }
  return f;
}

// Prints one goal line. An at-least goal uses got/want and an at-most goal uses want/got, so 1 or
// more means met either way: an open of 1.5 s against 3 s gives 2.00 ok.
void goal(const char* what, double got, double want, bool atLeast, const char* unit) {
  double ratio = atLeast ? got / want : want / got;
  std::printf("GOAL %-44s %10.1f %-5s goal %s %.1f %-5s ratio %.2f  %s\n", what, got, unit,
              atLeast ? ">=" : "<=", want, unit, ratio, ratio >= 1 ? "ok" : "MISSED");
}

}  // namespace

int main(int argc, char** argv) {
  // The child form started by openAndQuery: --open <folder> <pipe fd>.
  if (argc == 4 && std::string(argv[1]) == "--open") {
    measureOpen(argv[2], std::atoi(argv[3]));
    return 0;
  }
  if (argc < 2) {
    std::fprintf(stderr, "usage: store_bench <scratch folder> [slices]\n");
    return 2;
  }
  const std::string dir = argv[1];
  // Slices per contender; 0 skips the writes.
  const int rounds = argc > 2 ? std::max(0, std::atoi(argv[2])) : 12;
  std::filesystem::create_directories(dir);
  // Line-buffered, so each result line appears at once even when output goes to a pipe or file.
  setvbuf(stdout, nullptr, _IOLBF, 0);

  std::vector<Doc> docs;
  std::vector<std::string> texts;
  for (int n = 0; n < 1000; n++) {
    docs.push_back(invoice(n));
    texts.push_back(pv::json::write(pv::json::Value(docs.back())));
  }
  size_t avg = 0;
  for (auto& t : texts) avg += t.size();
  avg /= texts.size();
  std::printf("store benchmark: scratch %s, %d slices each, invoices of %zu bytes on average\n",
              dir.c_str(), rounds, avg);

  // Durable writes: 1 writer, then 8, each contender in alternating slices.
  Tally rawAppend, rawOver, sql1, st1, sql8, st8;
  if (rounds > 0) {
    // The raw files live through both writer counts but run only in the one-writer rounds.
    RawDisk append(dir + "/raw-append", false), over(dir + "/raw-over", true);
    for (int writers : {1, 8}) {
      // Built inside the loop, so each writer count begins with a fresh, empty database and store,
      // and the previous ones are deleted at the end of each pass.
      SqliteWriters sql(dir + "/bench.db", writers, texts);
      StoreWriters st(dir + "/store", writers, docs);
      Tally& s = writers == 1 ? st1 : st8;
      Tally& q = writers == 1 ? sql1 : sql8;
      // Each round gives the store and SQLite half a second each, plus a quarter second to each
      // raw case when there is one writer. The default of 12 rounds gives each 6 s in total.
      for (int r = 0; r < rounds; r++) {
        st.run(0.5, s);
        sql.run(0.5, q);
        if (writers == 1) {
          append.run(0.25, rawAppend);
          over.run(0.25, rawOver);
        }
      }
      std::printf("%d writer%s: store %ld puts in %.1f s, SQLite %ld inserts in %.1f s\n", writers,
                  writers == 1 ? "" : "s", s.ops, s.seconds, q.ops, q.seconds);
    }
    std::printf("disk: 1 KB + fdatasync, appending %.0f/s, overwriting in place %.0f/s\n",
                rawAppend.rate(), rawOver.rate());
  }

  // A data.json of 200,000 invoices in the store's own form.
  const int kDocs = 200000;
  const std::string big = dir + "/big";
  std::filesystem::create_directories(big);
  {
    std::string text = "{\"invoices\":{";
    // Reserves room for one average document plus its quoted id and separators per invoice.
    text.reserve(size_t(kDocs) * (avg + 32));
    for (int n = 0; n < kDocs; n++) {
      if (n) text.push_back(',');
      pv::json::quoteTo(text, docId(n));
      text.push_back(':');
      pv::json::writeSortedTo(text, pv::json::Value(invoice(n)));
    }
    text += "}}";
    std::ofstream(big + "/data.json", std::ios::binary) << text;
  }
  const double dataMb = double(std::filesystem::file_size(big + "/data.json")) / (1 << 20);
  // The open and the queries run in a child process, and the folder is deleted right after.
  OpenFigures f = openAndQuery(big);
  std::filesystem::remove_all(big);
  std::printf("open: %d invoices, data.json %.1f MB, %.2f s (%.2f s of processor time), "
              "resident %.1f MB (%.1f MB before), peak %.1f MB\n",
              kDocs, dataMb, f.openSeconds, f.openCpuSeconds, f.rssKb / 1024.0, f.baseKb / 1024.0,
              f.peakKb / 1024.0);
  std::printf("query custId == one customer: %zu hits, %.1f ms; status == \"paid\": %zu hits "
              "(cut to 5000), %.1f ms\n",
              f.queryHits, f.queryMs, f.wideHits, f.wideQueryMs);

  std::printf("\n");
  if (rounds > 0) {
    // The faster of the two raw figures, so the goal is the harder one.
    const double raw = std::max(rawAppend.rate(), rawOver.rate());
    goal("durable put, 1 writer, vs SQLite WAL FULL (/s)", st1.rate(), sql1.rate(), true, "/s");
    // Half the faster raw rate: with 1200 and 800 syncs/s, the store must reach 600 puts/s.
    goal("durable put, 1 writer, vs half raw fdatasync", st1.rate(), raw / 2, true, "/s");
    std::printf("INFO %-44s %10.1f /s    SQLite %.1f /s, ratio %.2f\n", "durable put, 8 writers",
                st8.rate(), sql8.rate(), st8.rate() / sql8.rate());
  }
  goal("open 200,000 invoices (s)", f.openSeconds, 3, false, "s");
  goal("resident memory after open (MB, 3x data.json)", f.rssKb / 1024.0, 3 * dataMb, false, "MB");
  goal("query, one \"==\" over 200,000 (ms)", f.queryMs, 50, false, "ms");
  return 0;
}
