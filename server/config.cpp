#include "server/config.h"

#include "base/files.h"
#include "server/json_body.h"

namespace pv::server {

Config loadConfig(const std::string& dir) {
  Config c;
  auto text = files::readFile(dir + "/config.json");
  if (!text) return c;
  auto v = json::parse(*text);
  if (!v || !v->is_object()) return c;
  Config read;
  if (decodeObject(v->get_object(), {{"silentPrint", &read.silentPrint}})) c.silentPrint = read.silentPrint;
  return c;
}

json::Object configJson(const Config& c) {
  json::Object o;
  o["silentPrint"] = c.silentPrint;
  o["backupFolder"] = c.backupFolder;
  o["billPrinter"] = c.billPrinter;
  o["a4Printer"] = c.a4Printer;
  o["labelPrinter"] = c.labelPrinter;
  o["billWidth"] = double(c.billWidth);
  o["a4Copies"] = double(c.a4Copies);
  o["noCut"] = c.noCut;
  o["direct"] = c.direct;
  if (c.knownPrinters.empty()) {
    o["knownPrinters"] = nullptr;
  } else {
    json::Array a;
    for (auto& p : c.knownPrinters) a.emplace_back(p);
    o["knownPrinters"] = std::move(a);
  }
  return o;
}

}  // namespace pv::server
