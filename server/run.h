#pragma once

namespace pv::server {

// The whole life of the program for one command line; answers the exit status.
int run(int argc, char** argv);

}  // namespace pv::server
