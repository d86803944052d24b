/*
 * Turns a Header into the 40 bytes that open a stream, and back. Both ways go through Record,
 * whose layout in memory is the layout in the stream, so the bytes are copied whole. Parse()
 * checks the copied fields before it returns a Header.
 */
#include "streamformat/Header.h"

#include <bit>
#include <cstddef>
#include <cstring>

namespace streamformat {
namespace {

constexpr std::array<char, 4> kMagic = {'I', 'M', 'Z', 'W'};
constexpr uint32_t kVersion = 1;
constexpr uint16_t kCodecH264 = 0x0100;
constexpr uint16_t kCodecMpegAudio = 0x2000;

struct Record
{
    std::array<char, 4> magic;
    uint32_t version;
    uint16_t systemFormat;
    uint16_t videoCodec;
    uint16_t audioCodec;
    uint8_t channels;
    uint8_t unused;
    uint32_t sampleRate;
    uint32_t keyCheck;
    std::array<uint8_t, 16> reserved;
};
// The fields leave no gaps: 4 + 4 + 2 + 2 + 2 + 1 + 1 + 4 + 4 + 16 = 40. The copies in both
// directions rely on it.
static_assert(offsetof(Record, systemFormat) == 8 && offsetof(Record, videoCodec) == 10 &&
              offsetof(Record, audioCodec) == 12 && sizeof(Record) == kHeaderSize);
// Numbers are copied in the machine's own byte order, so version 1 is written as 01 00 00 00.
static_assert(std::endian::native == std::endian::little);

} // namespace

HeaderBytes Header::Serialize() const
{
    // The braces zero the record, so the unused and reserved bytes go out as 0.
    Record record{};
    record.magic = kMagic;
    record.version = kVersion;
    record.systemFormat = static_cast<uint16_t>(packaging);
    record.videoCodec = kCodecH264;
    record.audioCodec = audio.Present() ? kCodecMpegAudio : 0;
    record.channels = audio.channels;
    record.sampleRate = audio.sampleRate;
    record.keyCheck = keyCheck;
    return std::bit_cast<HeaderBytes>(record);
}

std::optional<Header> Header::Parse(Bytes bytes)
{
    if (bytes.size() < kHeaderSize)
        return std::nullopt;

    Record record{};
    std::memcpy(&record, bytes.data(), sizeof record);
    const auto packaging = static_cast<Packaging>(record.systemFormat);
    if (record.magic != kMagic || record.version != kVersion || record.videoCodec != kCodecH264 ||
        (packaging != Packaging::Ps && packaging != Packaging::Rtp))
        return std::nullopt;

    Header header{.packaging = packaging, .audio = {}, .keyCheck = record.keyCheck};
    // Without a sound codec the rate and channels are ignored, and the audio stays not present.
    if (record.audioCodec == 0)
        return header;

    header.audio = {record.sampleRate, record.channels};
    if (record.audioCodec != kCodecMpegAudio || !header.audio.IsValid())
        return std::nullopt;
    return header;
}

} // namespace streamformat
