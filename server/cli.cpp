/*
 * Parses command-line flags against a fixed table in which each flag is a switch, an integer or
 * text. parseCommandLine walks the arguments left to right, filling Options that start from their
 * defaults. It stops at the first argument that is not a flag or at "--". A help flag returns at
 * once, and the first error returns a Bad result carrying a message. usageText prints the same
 * table, so the help lists flags in the table's order.
 */
#include "server/cli.h"

#include <charconv>
#include <string_view>

namespace pv::server {

namespace {

// Flag is a switch: naming it means true, and "=value" may set it explicitly; Int and Text need a
// value.
enum class Kind { Int, Text, Flag };

struct FlagDef {
  const char* name;
  Kind kind;
  const char* help;
};

// Sorted by name: the help lists them in this order.
constexpr FlagDef kFlags[] = {
    {"background", Kind::Flag, "start without a window (used at Windows start-up)"},
    {"counter", Kind::Text,
     "this computer is another counter: open Parvelok from the main computer at this address"},
    {"data", Kind::Text, "data folder"},
    {"nowindow", Kind::Flag, "do not open the app window"},
    {"port", Kind::Int, "port"},
    {"setup-test", Kind::Text,
     "testing only: run the Setup wizard and record what it would do in this file"},
    {"uninstall", Kind::Flag, "remove the program from this computer"},
};

// Linear search by exact, case-sensitive name; an unknown name gives null, which the parser
// reports as an undefined flag.
const FlagDef* findFlag(std::string_view name) {
  for (auto& f : kFlags)
    if (name == f.name) return &f;
  return nullptr;
}

// Accepts exactly these six spellings for each value; anything else fails and leaves out
// untouched.
bool parseBool(std::string_view s, bool& out) {
  if (s == "1" || s == "t" || s == "T" || s == "true" || s == "TRUE" || s == "True") {
    out = true;
    return true;
  }
  if (s == "0" || s == "f" || s == "F" || s == "false" || s == "FALSE" || s == "False") {
    out = false;
    return true;
  }
  return false;
}

// One leading "+" is dropped, and from_chars must consume the whole rest: "12x" fails on the
// leftover, "+" alone fails as empty, and a value beyond int range fails on its error code.
bool parseInt(std::string_view s, int& out) {
  if (!s.empty() && s[0] == '+') s.remove_prefix(1);
  auto r = std::from_chars(s.data(), s.data() + s.size(), out);
  return !s.empty() && r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// Maps a Text flag's name to its field; a name not listed here is silently ignored.
void assign(Options& o, const FlagDef& f, const std::string& v) {
  std::string_view n = f.name;
  if (n == "data") o.data = v;
  else if (n == "counter") o.counter = v;
  else if (n == "setup-test") o.setupTest = v;
}

void assignFlag(Options& o, const FlagDef& f, bool v) {
  std::string_view n = f.name;
  if (n == "background") o.background = v;
  else if (n == "nowindow") o.nowindow = v;
  else if (n == "uninstall") o.uninstall = v;
}

ParsedCommandLine bad(std::string msg) {
  ParsedCommandLine p;
  p.outcome = ParsedCommandLine::Bad;
  p.message = std::move(msg);
  return p;
}

}  // namespace

ParsedCommandLine parseCommandLine(const std::vector<std::string>& args,
                                   const std::string& defaultData) {
  ParsedCommandLine p;
  p.opts.data = defaultData;
  for (size_t k = 0; k < args.size(); k++) {
    std::string_view a = args[k];
    // A lone "-" or any argument not starting with a dash ends the flags, and the remaining
    // arguments are left unread.
    if (a.size() < 2 || a[0] != '-') break;  // first non-flag ends the flags
    if (a == "--") break;
    // Strips one or two dashes. With three dashes, a dash remains, and "-=x" leaves "=", so both
    // are refused as bad syntax.
    std::string_view body = a.substr(a[1] == '-' ? 2 : 1);
    if (body.empty() || body[0] == '-' || body[0] == '=') return bad("bad flag syntax: " + std::string(a));
    std::string_view name = body;
    bool hasValue = false;
    std::string value;
    // Splits at the first "=", so "-data=a=b" gives the value "a=b".
    if (auto eq = body.find('='); eq != std::string_view::npos) {
      name = body.substr(0, eq);
      value = std::string(body.substr(eq + 1));
      hasValue = true;
    }
    // Help is checked before the table lookup and returns at once, so flags after it, even unknown
    // ones, never matter.
    if (name == "h" || name == "help") {
      p.outcome = ParsedCommandLine::Help;
      return p;
    }
    const FlagDef* f = findFlag(name);
    if (!f) return bad("flag provided but not defined: -" + std::string(name));
    // A switch never takes the next argument: "-nowindow false" sets it true and then stops at
    // "false".
    if (f->kind == Kind::Flag) {
      bool v = true;
      if (hasValue && !parseBool(value, v))
        return bad("invalid boolean value \"" + value + "\" for -" + std::string(name));
      assignFlag(p.opts, *f, v);
      continue;
    }
    // Without "=", the next argument is the value even if it starts with a dash.
    if (!hasValue) {
      if (k + 1 >= args.size()) return bad("flag needs an argument: -" + std::string(name));
      value = args[++k];
    }
    // Int is port's kind only, so parsing writes straight into port; a bad value returns Bad at
    // once.
    if (f->kind == Kind::Int) {
      if (!parseInt(value, p.opts.port))
        return bad("invalid value \"" + value + "\" for flag -" + std::string(name) + ": parse error");
    } else {
      assign(p.opts, *f, value);
    }
  }
  return p;
}

// Each entry prints as "  -name", plus " int" or " string" for its kind, then the help on a
// tab-indented line. The port default is fixed text, and the data default is shown only when
// non-empty.
std::string usageText(const std::string& defaultData) {
  std::string out = "Usage of parvelok:\n";
  for (auto& f : kFlags) {
    out += "  -";
    out += f.name;
    if (f.kind == Kind::Int) out += " int";
    if (f.kind == Kind::Text) out += " string";
    out += "\n    \t";
    out += f.help;
    std::string_view n = f.name;
    if (n == "port") out += " (default 8770)";
    if (n == "data" && !defaultData.empty()) out += " (default \"" + defaultData + "\")";
    out += "\n";
  }
  return out;
}

}  // namespace pv::server
