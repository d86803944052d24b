// In a fuzz target the library has no network: these programs define the runtime's look-up, connect, send and
// receive themselves. A host that begins with a digit resolves, and no other does.
#pragma once

#include <string_view>
#include <vector>

// Every later connection receives these pieces, one at a time, and is then closed by its peer. They must
// outlive the connections. For one thread.
void SetPeerAnswer(std::vector<std::string_view> pieces);
