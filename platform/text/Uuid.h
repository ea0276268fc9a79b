#pragma once

#include <string>

namespace platform {

// A random (version 4, RFC 4122 variant) UUID in its 36-character text form with upper-case hexadecimal
// digits, "E621E1F8-C36C-495A-93FC-0C247A3E6E5F", from the system's cryptographic random source. "" only
// when that source fails. Any thread.
std::string makeUuid();

} // namespace platform
