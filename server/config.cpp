/*
 * Reads and writes the settings file config.json in a given folder. configMembers picks out each
 * known member only when it has the right type, so a damaged or partial file still loads.
 * loadConfig copies the members that are present over a default Config. configFileText writes the
 * settings in a fixed order and layout. configJson gives the same values as a JSON object.
 */
#include "server/config.h"

#include <cmath>
#include <limits>

#include "base/files.h"
#include "server/json_body.h"
#include "server/lenient_json.h"

namespace pv::server {

namespace {

// Sets out only when the member exists and is a boolean; a missing or wrongly typed member leaves
// it empty.
void readBool(const json::Object& o, std::string_view name, std::optional<bool>& out) {
  if (auto* v = findMember(o, name); v && v->is_bool()) out = v->get_bool();
}

void readText(const json::Object& o, std::string_view name, std::optional<std::string>& out) {
  if (auto* v = findMember(o, name); v && v->is_string()) out = std::string(v->get_string());
}

// Accepts only whole numbers inside int's range: 3.5 or 1e12 leave out empty rather than being cut
// down.
void readInt(const json::Object& o, std::string_view name, std::optional<int>& out) {
  double d;
  auto* v = findMember(o, name);
  if (!v || !json::asNumber(v, d) || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
      d > std::numeric_limits<int>::max())
    return;
  out = int(d);
}

// All or nothing: a string list replaces out only if every item is a string, so ["a",1] sets
// nothing.
void readList(const json::Object& o, std::string_view name, std::optional<std::vector<std::string>>& out) {
  auto* v = findMember(o, name);
  if (!v || !v->is_array()) return;
  std::vector<std::string> list;
  for (auto& e : v->get_array()) {
    if (!e.is_string()) return;  // one wrong item spoils the member, not the record
    list.emplace_back(e.get_string());
  }
  out = std::move(list);
}

// Writes "name": "text", quoting both through quoteTo.
void quoted(std::string& out, std::string_view name, std::string_view text) {
  json::quoteTo(out, name);
  out += ": ";
  json::quoteTo(out, text);
}

}  // namespace

ConfigMembers configMembers(const json::Object& o) {
  ConfigMembers m;
  readBool(o, "silentPrint", m.silentPrint);
  readText(o, "backupFolder", m.backupFolder);
  readText(o, "billPrinter", m.billPrinter);
  readText(o, "a4Printer", m.a4Printer);
  readText(o, "labelPrinter", m.labelPrinter);
  readInt(o, "billWidth", m.billWidth);
  readInt(o, "a4Copies", m.a4Copies);
  readBool(o, "noCut", m.noCut);
  readBool(o, "direct", m.direct);
  readList(o, "knownPrinters", m.knownPrinters);
  readBool(o, "autoStart", m.autoStart);
  return m;
}

// A missing or unreadable file gives the defaults unchanged; otherwise each present member
// overrides its default.
Config loadConfig(const std::string& dir) {
  Config c;
  auto text = files::readFile(dir + "/config.json");
  if (!text) return c;
  ConfigMembers m = configMembers(leadingMembers(*text));
  if (m.silentPrint) c.silentPrint = *m.silentPrint;
  if (m.backupFolder) c.backupFolder = *m.backupFolder;
  if (m.billPrinter) c.billPrinter = *m.billPrinter;
  if (m.a4Printer) c.a4Printer = *m.a4Printer;
  if (m.labelPrinter) c.labelPrinter = *m.labelPrinter;
  if (m.billWidth) c.billWidth = *m.billWidth;
  if (m.a4Copies) c.a4Copies = *m.a4Copies;
  if (m.noCut) c.noCut = *m.noCut;
  if (m.direct) c.direct = *m.direct;
  if (m.knownPrinters) c.knownPrinters = std::move(*m.knownPrinters);
  return c;
}

// Writes booleans as literals and integers in decimal. knownPrinters is null when unset, [] when
// empty, and otherwise one name per line indented two spaces, so unset and empty stay distinct
// after a reload.
std::string configFileText(const Config& c) {
  auto flag = [](bool b) { return b ? "true" : "false"; };
  std::string out = "{\n \"silentPrint\": ";
  out += flag(c.silentPrint);
  out += ",\n ";
  quoted(out, "backupFolder", c.backupFolder);
  out += ",\n ";
  quoted(out, "billPrinter", c.billPrinter);
  out += ",\n ";
  quoted(out, "a4Printer", c.a4Printer);
  out += ",\n ";
  quoted(out, "labelPrinter", c.labelPrinter);
  out += ",\n \"billWidth\": " + std::to_string(c.billWidth);
  out += ",\n \"a4Copies\": " + std::to_string(c.a4Copies);
  out += ",\n \"noCut\": ";
  out += flag(c.noCut);
  out += ",\n \"direct\": ";
  out += flag(c.direct);
  out += ",\n \"knownPrinters\": ";
  if (!c.knownPrinters) {
    out += "null";
  } else if (c.knownPrinters->empty()) {
    out += "[]";
  } else {
    out += "[";
    for (size_t k = 0; k < c.knownPrinters->size(); k++) {
      out += k ? ",\n  " : "\n  ";
      json::quoteTo(out, (*c.knownPrinters)[k]);
    }
    out += "\n ]";
  }
  out += "\n}";
  return out;
}

Status writeConfigFile(const std::string& dir, const Config& c) {
  return files::atomicWrite(dir + "/config.json", configFileText(c));
}

json::Object configJson(const Config& c) {
  json::Object o;
  o["silentPrint"] = c.silentPrint;
  o["backupFolder"] = c.backupFolder;
  o["billPrinter"] = c.billPrinter;
  o["a4Printer"] = c.a4Printer;
  o["labelPrinter"] = c.labelPrinter;
  // JSON numbers are doubles, so the integers are converted; an int always fits a double exactly.
  o["billWidth"] = double(c.billWidth);
  o["a4Copies"] = double(c.a4Copies);
  o["noCut"] = c.noCut;
  o["direct"] = c.direct;
  // null versus an array mirrors the file, keeping "never set" apart from "set to no printers".
  if (!c.knownPrinters) {
    o["knownPrinters"] = nullptr;
  } else {
    json::Array a;
    for (auto& p : *c.knownPrinters) a.emplace_back(p);
    o["knownPrinters"] = std::move(a);
  }
  return o;
}

}  // namespace pv::server
