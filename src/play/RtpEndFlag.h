#pragma once

#include <cstdint>
#include <span>

// Whether the header extension of an RTP packet says that it is the last of a playback.
bool HasRtpEndFlag(std::span<const uint8_t> packet);
