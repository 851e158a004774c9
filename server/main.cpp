#include <cstdio>
#include <cstdlib>

#include "server/run.h"

int main(int argc, char** argv) {
  int rc = pv::server::run(argc, argv);
  // Request tasks and streams may still be running: end without tearing down
  // objects they use. Every file that matters is already flushed.
  std::fflush(nullptr);
  std::_Exit(rc);
}
