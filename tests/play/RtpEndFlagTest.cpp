#include "play/RtpEndFlag.h"

#include <gtest/gtest.h>

#include <vector>

namespace {
// A packet with one contributing source, which ends with the byte that holds the flag.
std::vector<uint8_t> LastPacket()
{
    std::vector<uint8_t> packet(16);
    packet[0] = 0x91;
    packet.insert(packet.end(), {0xAB, 0xAC, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0x80});
    return packet;
}

TEST(RtpEndFlag, NeedsTheExtensionItsProfileItsLengthAndTheFlag)
{
    EXPECT_TRUE(HasRtpEndFlag(LastPacket()));
    for (const auto& [offset, value] : {std::pair{0, 0x81}, {0, 0x9F}, {17, 0xAD}, {19, 2}, {28, 0x7F}})
    {
        std::vector<uint8_t> packet = LastPacket();
        packet[offset] = value;
        EXPECT_FALSE(HasRtpEndFlag(packet)) << offset;
    }
}

TEST(RtpEndFlag, IsNotReadFromBeyondThePacket)
{
    const std::vector<uint8_t> packet = LastPacket();
    for (size_t length = 0; length < packet.size(); ++length)
        EXPECT_FALSE(HasRtpEndFlag(std::span(packet).first(length))) << length;
}
} // namespace
