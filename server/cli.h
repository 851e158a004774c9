#pragma once
// The command line: flags with one leading dash ("-port 8770",
// "-port=8770"; two dashes are accepted too). Parsing stops at the first
// argument that is not a flag, or after "--".

#include <string>
#include <vector>

namespace pv::server {

struct Options {
  int port = 8770;
  std::string data;
  bool nowindow = false;
  bool background = false;
  bool uninstall = false;
  std::string counter;
  std::string setupTest;
};

struct ParsedCommandLine {
  enum Outcome { Run, Help, Bad };
  Outcome outcome = Run;
  Options opts;
  std::string message;  // what went wrong, for Bad
};

// args excludes the program name. defaultData is the -data default.
ParsedCommandLine parseCommandLine(const std::vector<std::string>& args,
                                   const std::string& defaultData);

// The help text shown for -h and after a bad flag.
std::string usageText(const std::string& defaultData);

}  // namespace pv::server
