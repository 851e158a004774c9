#pragma once
// This computer's own settings, kept in config.json in the data folder.
// Shop-wide settings live in the store; only what belongs to this one
// computer (its printers, silent printing, an extra backup folder) is here.

#include <optional>
#include <string>
#include <vector>

#include "base/json.h"
#include "base/result.h"

namespace pv::server {

struct Config {
  bool silentPrint = false;
  std::string backupFolder;
  std::string billPrinter;
  std::string a4Printer;
  std::string labelPrinter;
  int billWidth = 0;   // 58 or 80 once set
  int a4Copies = 0;    // 1 to 5 once set
  bool noCut = false;
  bool direct = false;
  std::optional<std::vector<std::string>> knownPrinters;  // null until the page sends a list
};

// The members of a Config (and "autoStart") that a JSON object gives with the
// right type. Names match without regard to letter case; a member that is
// absent, null or of another type stays unset.
struct ConfigMembers {
  std::optional<bool> silentPrint;
  std::optional<std::string> backupFolder;
  std::optional<std::string> billPrinter;
  std::optional<std::string> a4Printer;
  std::optional<std::string> labelPrinter;
  std::optional<int> billWidth;
  std::optional<int> a4Copies;
  std::optional<bool> noCut;
  std::optional<bool> direct;
  std::optional<std::vector<std::string>> knownPrinters;
  std::optional<bool> autoStart;
};
ConfigMembers configMembers(const json::Object& o);

// Reads config.json of dir. A missing file gives the defaults; a damaged one
// keeps the members read before the damage; a member of the wrong type keeps
// its default.
Config loadConfig(const std::string& dir);

// config.json's text: every member, indented by one space per level.
std::string configFileText(const Config& c);
// Writes config.json of dir (atomically).
Status writeConfigFile(const std::string& dir, const Config& c);

json::Object configJson(const Config& c);

}  // namespace pv::server
