#pragma once
// Small text helpers shared by the routes.

#include <string>
#include <string_view>

namespace pv::server {

// s without the blanks, tabs and line ends around it.
std::string trimSpace(std::string_view s);

}  // namespace pv::server
