#include "play/RtpEndFlag.h"

namespace {
constexpr size_t kFixedHeaderSize = 12;
constexpr size_t kWordSize = 4;
constexpr uint8_t kExtensionBit = 0x10;
constexpr uint8_t kSourceCountMask = 0x0F;

// The extension begins with its profile and its length in words, 16 bits each.
constexpr size_t kLengthOffset = 2;
constexpr size_t kFlagsOffset = 12;
constexpr int kReplayProfile = 0xABAC;
constexpr int kReplayWords = 3;
constexpr uint8_t kEndBit = 0x80;

int BigEndian16(std::span<const uint8_t> bytes)
{
    return bytes[0] << 8 | bytes[1];
}
} // namespace

bool HasRtpEndFlag(std::span<const uint8_t> packet)
{
    if (packet.empty() || !(packet[0] & kExtensionBit))
        return false;
    const size_t start = kFixedHeaderSize + kWordSize * (packet[0] & kSourceCountMask);
    if (packet.size() <= start + kFlagsOffset)
        return false;

    const auto extension = packet.subspan(start);
    return BigEndian16(extension) == kReplayProfile &&
           BigEndian16(extension.subspan(kLengthOffset)) >= kReplayWords &&
           (extension[kFlagsOffset] & kEndBit);
}
