#pragma once

#include <string>

// A new GUID as a text; empty when the system cannot make one.
std::string CreateGUID();
