#pragma once
// A running shop for black-box tests: the program on a free port with its own
// data folder, the first owner set up, and helpers to add staff.

#include <string>
#include <vector>

#include "server/testing/program.h"
#include "server/testing/temp_dir.h"

namespace pv::testing {

struct Shop {
  TempDir dir;
  Program prog;
  std::string dataDir = dir / "data";
  std::string ownerToken;
  std::string ownerId;

  // Starts the program and creates the owner "Asha" with PIN 1111. False
  // (with the reason in error) when either step failed.
  bool open(const std::vector<std::string>& env = {});
  std::string error;

  // A users document written by the owner, its PIN set through /api/pin,
  // then logged in: answers the new session's token ("" on failure).
  std::string addUser(const std::string& id, const std::string& name, const std::string& role,
                      const std::string& pin);
  // /api/login; answers the token or "" (status in *status).
  std::string login(const std::string& id, const std::string& pin, int* status = nullptr);

  // The body of /api/put: collection c, identifier i, a document as JSON text.
  static std::string put(const std::string& c, const std::string& i, const std::string& docJSON);
};

}  // namespace pv::testing
