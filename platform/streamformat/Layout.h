#pragma once

#include "streamformat/Frame.h"

#include <algorithm>
#include <array>
#include <optional>

// The bytes of a frame, for the writer and the reader alone. A frame is one MPEG-PS pack:
//
//   pack header
//   system header, stream map   only for a key frame
//   PES packets                 the first holds the time stamps, and the label as its private data
//   end mark                    a padding packet, so that nobody waits for the next frame
//
// The payload of a picture begins with its stamp (Stamp.h). Encryption covers what follows the stamp, so a
// stream can be split and timed without its key.
//
// In RTP a pack is cut into packets, all full but the last, which has the marker bit. A header extension
// gives each packet's length, which lets packets be told apart in a stream that was cut at any byte.
namespace streamformat::layout {

constexpr size_t kMaxFrameSize = size_t{8} << 20;
constexpr size_t kMaxPesPayload = 65000;
// In one pack: its PES packets, of which all but the last are full, and the three others.
constexpr size_t kMaxPackets = kMaxFrameSize / kMaxPesPayload + 4;

constexpr std::array<uint8_t, 3> kStartPrefix = {0, 0, 1};
constexpr std::array<uint8_t, 4> kUnitStart = {0, 0, 0, 1}; // of a NAL unit
constexpr uint8_t kPackId = 0xBA;
constexpr uint8_t kSystemHeaderId = 0xBB;
constexpr uint8_t kStreamMapId = 0xBC;
constexpr uint8_t kPaddingId = 0xBE;
constexpr uint8_t kAudioId = 0xC0;
constexpr uint8_t kVideoId = 0xE0;

constexpr std::array<uint8_t, 4> kPackStart = {0, 0, 1, kPackId};
constexpr std::array<uint8_t, 8> kEndMark = {0, 0, 1, kPaddingId, 0, 2, 0xFF, 0xFF};
constexpr size_t kPackHeaderSize = 14;
constexpr uint32_t kMuxRate = 250000; // in units of 50 bytes a second
// The last four bytes of every pack header: the rate, its markers, and no stuffing.
constexpr uint32_t kPackHeaderTail = (kMuxRate << 2 | 3) << 8 | 0xF8;

// Every packet in a pack begins with the prefix, its id and the length of the rest. A PES packet goes on
// with two bytes of flags and the length of its optional fields.
constexpr size_t kPacketHeadSize = 6;
constexpr size_t kPesFlagsSize = 3;
constexpr size_t kTimeStampSize = 5;
constexpr uint8_t kHasPts = 0x80;
constexpr uint8_t kHasDts = 0x40;
constexpr uint8_t kHasExtension = 0x01;
constexpr int64_t kTicksPerMilli = 90;
constexpr uint64_t kTimeStampMask = (uint64_t{1} << 33) - 1;

constexpr uint8_t kRtpFirstByte = 0x90; // version 2, with an extension
constexpr uint8_t kRtpMarker = 0x80;
constexpr uint8_t kRtpPayloadType = 96;
constexpr size_t kRtpExtensionOffset = 12;
constexpr std::array<uint8_t, 4> kRtpExtension = {'V', 'T', 0, 1}; // one word follows: the payload's length
constexpr size_t kRtpLengthOffset = 16;
constexpr size_t kRtpHeaderSize = 20;
constexpr size_t kRtpMaxPayload = 1400;

// A frame's time, number and kind (together its identity), then the key check: seven bits to a byte with
// the top bit set, so that a label never looks like a start code.
using Label = std::array<uint8_t, 16>;
constexpr size_t kLabelIdentitySize = 12;
constexpr uint32_t kKeyCheckMask = (1U << 28) - 1;

Label MakeLabel(const Frame& frame, uint32_t keyCheck);
bool ReadLabel(Bytes label, Frame& frame, uint32_t& keyCheck);

inline uint64_t ReadBigEndian(Bytes bytes)
{
    uint64_t value = 0;
    for (const uint8_t byte : bytes)
        value = value << 8 | byte;
    return value;
}

inline void AppendBigEndian(Buffer& out, uint64_t value, size_t size)
{
    while (size-- > 0)
        out.push_back(static_cast<uint8_t>(value >> (8 * size)));
}

inline void Append(Buffer& out, Bytes bytes)
{
    out.insert(out.end(), bytes.begin(), bytes.end());
}

inline bool StartsWith(Bytes bytes, Bytes prefix)
{
    return bytes.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), bytes.begin());
}

} // namespace streamformat::layout
