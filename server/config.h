#pragma once
// This computer's own settings, kept in config.json in the data folder.

#include <string>
#include <vector>

#include "base/json.h"

namespace pv::server {

struct Config {
  bool silentPrint = false;
  std::string backupFolder;
  std::string billPrinter;
  std::string a4Printer;
  std::string labelPrinter;
  int billWidth = 0;
  int a4Copies = 0;
  bool noCut = false;
  bool direct = false;
  std::vector<std::string> knownPrinters;  // empty is written as null
};

// Reads config.json of dir; a missing or damaged file gives the defaults.
// For now only silentPrint is read: nothing writes the other members yet.
Config loadConfig(const std::string& dir);

json::Object configJson(const Config& c);

}  // namespace pv::server
