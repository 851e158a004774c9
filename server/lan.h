#pragma once
// The addresses under which other computers on the shop's network reach this
// one, shown to staff so they can open the page on a second counter.

#include <string>
#include <vector>

namespace pv::server {

struct InterfaceAddress {
  unsigned index = 0;  // the system's interface order
  bool up = false;
  bool loopback = false;
  std::string ip;  // IPv4 dotted, or IPv6 text (possibly IPv4-in-IPv6)
};

// "http://<ipv4>:<port>/" for every IPv4 address (plain or IPv4-in-IPv6) of an
// interface that is up and not loopback, leaving out link-local 169.254/16;
// interfaces in the system's order, addresses in their order within each.
std::vector<std::string> lanURLsFrom(const std::vector<InterfaceAddress>& addrs, int port);

// The same for this computer's interfaces.
std::vector<std::string> lanURLs(int port);

}  // namespace pv::server
