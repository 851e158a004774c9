/*
 * Table-driven tests of the command-line parser. Each case gives arguments and either the expected
 * options or a telling part of the error message. A last test checks that the usage text shows
 * every flag, in table order, with its kind and default.
 */
#include "server/cli.h"

#include <gtest/gtest.h>

namespace pv::server {
namespace {

// Passed as the data default in every call. It is expected in the options whenever -data is
// absent, and quoted in the usage text.
const std::string kDefault = "/home/me/.local/share/Parvelok";

TEST(CommandLine, ReadsEachFlagInBothForms) {
  struct Case {
    std::vector<std::string> args;
    int port;
    std::string data;
    bool nowindow, background, uninstall;
    std::string counter, setupTest;
  };
  // The empty case shows every default at once; later cases change one or two fields and expect
  // the rest to stay default.
  const Case cases[] = {
      {{}, 8770, kDefault, false, false, false, "", ""},
      {{"-port", "9000"}, 9000, kDefault, false, false, false, "", ""},
      {{"-port=9001", "-data=/x"}, 9001, "/x", false, false, false, "", ""},
      {{"--port", "9002", "--nowindow"}, 9002, kDefault, true, false, false, "", ""},
      {{"-nowindow=false", "-background"}, 8770, kDefault, false, true, false, "", ""},
      {{"-uninstall"}, 8770, kDefault, false, false, true, "", ""},
      {{"-counter", "192.168.1.5:8770"}, 8770, kDefault, false, false, false, "192.168.1.5:8770", ""},
      {{"-setup-test", "rec.txt"}, 8770, kDefault, false, false, false, "", "rec.txt"},
      // Flags end at the first other argument or at "--".
      {{"-port", "1", "extra", "-port", "2"}, 1, kDefault, false, false, false, "", ""},
      {{"--", "-port", "2"}, 8770, kDefault, false, false, false, "", ""},
  };
  for (const auto& c : cases) {
    auto p = parseCommandLine(c.args, kDefault);
    SCOPED_TRACE(testing::PrintToString(c.args));
    ASSERT_EQ(p.outcome, ParsedCommandLine::Run) << p.message;
    EXPECT_EQ(p.opts.port, c.port);
    EXPECT_EQ(p.opts.data, c.data);
    EXPECT_EQ(p.opts.nowindow, c.nowindow);
    EXPECT_EQ(p.opts.background, c.background);
    EXPECT_EQ(p.opts.uninstall, c.uninstall);
    EXPECT_EQ(p.opts.counter, c.counter);
    EXPECT_EQ(p.opts.setupTest, c.setupTest);
  }
}

TEST(CommandLine, RefusesWhatItDoesNotKnow) {
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  const Case cases[] = {
      {{"-bogus"}, "flag provided but not defined: -bogus"},
      {{"-port"}, "flag needs an argument: -port"},
      {{"-port", "abc"}, "invalid value \"abc\" for flag -port"},
      {{"-port=12x"}, "invalid value \"12x\" for flag -port"},
      {{"-nowindow=maybe"}, "invalid boolean value"},
      {{"---port", "1"}, "bad flag syntax"},
  };
  for (const auto& c : cases) {
    auto p = parseCommandLine(c.args, kDefault);
    EXPECT_EQ(p.outcome, ParsedCommandLine::Bad) << testing::PrintToString(c.args);
    // The message is matched as a substring, so each case names only the part that tells the
    // errors apart.
    EXPECT_NE(p.message.find(c.message), std::string::npos) << p.message;
  }
}

// -port 1 comes first and the unknown -bogus last, so Help must win even with flags around it in
// either direction.
TEST(CommandLine, HelpInEveryUsualSpelling) {
  for (std::string h : {"-h", "-help", "--help", "--h"})
    EXPECT_EQ(parseCommandLine({"-port", "1", h, "-bogus"}, kDefault).outcome, ParsedCommandLine::Help) << h;
}

TEST(CommandLine, UsageListsEveryOptionWithItsHelpText) {
  std::string u = usageText(kDefault);
  const char* lines[] = {
      "  -background\n    \tstart without a window (used at Windows start-up)\n",
      "  -counter string\n    \tthis computer is another counter: open Parvelok from the main computer at "
      "this address\n",
      "  -data string\n    \tdata folder (default \"/home/me/.local/share/Parvelok\")\n",
      "  -nowindow\n    \tdo not open the app window\n",
      "  -port int\n    \tport (default 8770)\n",
      "  -setup-test string\n    \ttesting only: run the Setup wizard and record what it would do in this file\n",
      "  -uninstall\n    \tremove the program from this computer\n",
  };
  // at holds the previous match position. Each line must be found at or after it, which proves the
  // table order reaches the output.
  size_t at = 0;
  for (const char* l : lines) {
    size_t found = u.find(l);
    ASSERT_NE(found, std::string::npos) << l;
    EXPECT_GE(found, at) << "options are listed by name";
    at = found;
  }
}

}  // namespace
}  // namespace pv::server
