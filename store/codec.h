#pragma once
// The two on-disk forms of the store, as pure functions of text:
//  - ops.log lines: {"o":"put"|"del","c":...,"i":...,"d":{...}} and a line feed;
//  - data.json: {"collection":{"id":{document}}} with sorted keys, no white space.

#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "store/store.h"
#include "store/store_files.h"

namespace pv::store {

enum class Op { put, del };

// One log line with its line feed. d is left out when null or empty, and
// always for a deletion.
std::string encodeLine(Op o, const std::string& c, const std::string& i, const Doc* d);

struct LogLine {
  std::string o;  // "put", "del", or anything else (which changes nothing)
  std::string c;
  std::string i;
  Doc d;
};

// A line without its line feed. nullopt when it is not a log line (a line cut
// short by a power failure, a stray fragment).
std::optional<LogLine> parseLine(std::string_view line);

// Reads data.json. JSON null is an empty store; anything that is not an
// object of objects of objects fails with "data.json is damaged: ...", and a
// failing read with "data.json cannot be read: ...". bytes receives the
// file's length.
Result<Collections> decodeData(FileReader& src, uint64_t* bytes = nullptr);

// The whole store in data.json form. sizeHint reserves room up front.
std::string encodeData(const Collections& cols, size_t sizeHint = 0);

}  // namespace pv::store
