#pragma once

#include <optional>
#include <string>

// The first IPv4 address of a host, or an empty text when it has only IPv6 addresses. None, with
// QV_ERROR_RESOLVE as the last error, when the name does not resolve.
std::optional<std::string> ResolveIpv4(const char* host);

// The same for an address that the library is given, with an empty text for every failure. A null or empty
// text sets no error.
std::string GetIpAddress(const char* ipOrDomain);
