/*
 * Finds the http links other computers on the network can use to reach this one. lanURLs reads the
 * system's interface list with getifaddrs into InterfaceAddress records and hands them to
 * lanURLsFrom. lanURLsFrom orders, filters and formats the records, so tests can feed it lists
 * they build themselves.
 */
#include "server/lan.h"

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstring>

namespace pv::server {

namespace {
// The dotted IPv4 form of ip, or "" when ip is not IPv4 in either form.
std::string ipv4Of(const std::string& ip) {
  in_addr v4{};
  if (inet_pton(AF_INET, ip.c_str(), &v4) == 1) return ip;
  in6_addr v6{};
  // IPv6 text counts only when it is an IPv4-mapped address; the IPv4 address sits in its last
  // four bytes.
  if (inet_pton(AF_INET6, ip.c_str(), &v6) != 1 || !IN6_IS_ADDR_V4MAPPED(&v6)) return {};
  std::memcpy(&v4, &v6.s6_addr[12], 4);
  char buf[INET_ADDRSTRLEN];
  return inet_ntop(AF_INET, &v4, buf, sizeof buf) ? std::string(buf) : std::string();
}
}  // namespace

std::vector<std::string> lanURLsFrom(const std::vector<InterfaceAddress>& addrs, int port) {
  std::vector<const InterfaceAddress*> order;
  for (auto& a : addrs) order.push_back(&a);
  // stable_sort keeps addresses that share an interface index in their input order, which gives
  // the order within each interface.
  std::stable_sort(order.begin(), order.end(), [](auto* a, auto* b) { return a->index < b->index; });
  std::vector<std::string> out;
  for (auto* a : order) {
    if (!a->up || a->loopback) continue;
    std::string v4 = ipv4Of(a->ip);
    if (v4.empty() || v4.rfind("169.254.", 0) == 0) continue;
    out.push_back("http://" + v4 + ":" + std::to_string(port) + "/");
  }
  return out;
}

std::vector<std::string> lanURLs(int port) {
  std::vector<InterfaceAddress> addrs;
  ifaddrs* list = nullptr;
  if (getifaddrs(&list) != 0) return {};
  for (ifaddrs* p = list; p; p = p->ifa_next) {
    // Some entries carry no address, and only IPv4 and IPv6 addresses can be turned into text
    // here.
    if (!p->ifa_addr) continue;
    int fam = p->ifa_addr->sa_family;
    if (fam != AF_INET && fam != AF_INET6) continue;
    char buf[INET6_ADDRSTRLEN] = {};
    const void* src = fam == AF_INET ? static_cast<const void*>(&reinterpret_cast<sockaddr_in*>(p->ifa_addr)->sin_addr)
                                     : static_cast<const void*>(&reinterpret_cast<sockaddr_in6*>(p->ifa_addr)->sin6_addr);
    if (!inet_ntop(fam, src, buf, sizeof buf)) continue;
    InterfaceAddress a;
    // if_nametoindex gives 0 for a name it cannot find, so such an entry sorts ahead of all the
    // others.
    a.index = if_nametoindex(p->ifa_name);
    a.up = (p->ifa_flags & IFF_UP) != 0;
    a.loopback = (p->ifa_flags & IFF_LOOPBACK) != 0;
    a.ip = buf;
    addrs.push_back(std::move(a));
  }
  // Every address has already been copied into a string, so the list can be freed before
  // filtering.
  freeifaddrs(list);
  return lanURLsFrom(addrs, port);
}

}  // namespace pv::server
