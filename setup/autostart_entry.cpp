/*
 * Builds the text of a desktop autostart entry that runs a given program path with -background,
 * with the path quoted for the Exec key.
 */
#include "setup/autostart_entry.h"

namespace pv::platform {

std::string desktopExecQuote(const std::string& arg) {
  std::string out = "\"";
  for (char c : arg) {
    switch (c) {
      // Each of these comes out as two backslashes followed by the character itself, and a lone
      // backslash comes out as four.
      case '"':
      case '`':
      case '$':
        out += "\\\\";  // the quoting backslash, itself escaped for the string value
        out += c;
        break;
      case '\\':
        out += "\\\\\\\\";
        break;
      case '%':
        out += "%%";
        break;
      default:
        out += c;
    }
  }
  out += '"';
  return out;
}

Result<std::string> autoStartEntry(const std::string& exePath) {
  // Bytes are read as unsigned, so UTF-8 bytes of 0x80 and above pass; only ASCII control bytes
  // and DEL are refused.
  for (unsigned char c : exePath) {
    if (c < 0x20 || c == 0x7f) {
      return makeError("the program path " + exePath + " cannot be written in an autostart entry");
    }
  }
  return std::string(
      "[Desktop Entry]\n"
      "Type=Application\n"
      "Name=Parvelok\n"
      "Comment=Start Parvelok in the background when you log in\n"
      "Exec=" + desktopExecQuote(exePath) + " -background\n"
      "Terminal=false\n"
      "X-GNOME-Autostart-enabled=true\n");
}

}  // namespace pv::platform
