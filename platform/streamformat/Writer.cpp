#include "streamformat/Writer.h"

#include "streamformat/Layout.h"
#include "streamformat/Stamp.h"

namespace streamformat {
namespace {

using namespace layout;

constexpr uint8_t kStreamTypeH264 = 0x1B;
constexpr uint8_t kStreamTypeMpegAudio = 0x03;
constexpr uint8_t kPesMarker = 0x80;
constexpr uint8_t kPesScrambled = 0x10;
constexpr uint8_t kPesAligned = 0x04;
constexpr uint8_t kExtensionPrivateData = 0x8E;
constexpr uint32_t kRtpSource = 0x56414E54;

void AppendPacketHead(Buffer& out, uint8_t id, size_t length)
{
    Append(out, kStartPrefix);
    out.push_back(id);
    AppendBigEndian(out, length, 2);
}

// A 33-bit time in fields of 3, 15 and 15 bits, each closed by a marker bit.
uint64_t WithMarkers(uint64_t ticks)
{
    return (ticks >> 30 & 7) << 33 | (ticks >> 15 & 0x7FFF) << 17 | (ticks & 0x7FFF) << 1 | 0x100010001;
}

void AppendTimeStamp(Buffer& out, uint64_t tag, uint64_t ticks)
{
    AppendBigEndian(out, tag << 36 | WithMarkers(ticks), kTimeStampSize);
}

void AppendPackHeader(Buffer& out, uint64_t ticks)
{
    Append(out, kPackStart);
    AppendBigEndian(out, uint64_t{1} << 46 | WithMarkers(ticks) << 10 | 1, 6);
    AppendBigEndian(out, kPackHeaderTail, sizeof(kPackHeaderTail));
}

void AppendSystemHeader(Buffer& out, bool withAudio)
{
    AppendPacketHead(out, kSystemHeaderId, withAudio ? 12 : 9);
    AppendBigEndian(out, 1U << 23 | kMuxRate << 1 | 1, 3);
    out.push_back(withAudio ? 1 << 2 : 0);                       // the number of audio streams
    Append(out, std::to_array<uint8_t>({0xE1, 0x7F}));           // one video stream
    Append(out, std::to_array<uint8_t>({kVideoId, 0xFF, 0xFF})); // its buffer: 8 MiB
    if (withAudio)
        Append(out, std::to_array<uint8_t>({kAudioId, 0xC0, 0x20})); // 4 KiB
}

uint32_t MpegCrc(Bytes bytes)
{
    constexpr uint32_t kPolynomial = 0x04C11DB7;
    uint32_t crc = UINT32_MAX;
    for (const uint32_t byte : bytes)
    {
        crc ^= byte << 24;
        for (int bit = 0; bit < 8; ++bit)
            crc = crc << 1 ^ (crc >> 31 ? kPolynomial : 0);
    }
    return crc;
}

void AppendStreamMap(Buffer& out, bool withAudio)
{
    const size_t start = out.size();
    const size_t entriesSize = withAudio ? 8 : 4;
    AppendPacketHead(out, kStreamMapId, 10 + entriesSize);
    Append(out, std::to_array<uint8_t>({0xE0, 0xFF, 0, 0})); // current, version 0, no descriptors
    AppendBigEndian(out, entriesSize, 2);
    Append(out, std::to_array<uint8_t>({kStreamTypeH264, kVideoId, 0, 0}));
    if (withAudio)
        Append(out, std::to_array<uint8_t>({kStreamTypeMpegAudio, kAudioId, 0, 0}));
    AppendBigEndian(out, MpegCrc(Bytes(out).subspan(start)), 4);
}

uint64_t Ticks(Millis time)
{
    return static_cast<uint64_t>(time.count()) * kTicksPerMilli;
}

} // namespace

Writer::Writer(AudioFormat audio, Packaging packaging, std::string_view key)
    : m_cipher(key), m_header{packaging, audio, m_cipher.Check()}
{
    AppendSystemHeader(m_directory, audio.Present());
    AppendStreamMap(m_directory, audio.Present());
}

Bytes Writer::Write(const Frame& frame, Millis position)
{
    const uint64_t dts = Ticks(position);
    m_pack.clear();
    AppendPackHeader(m_pack, dts);
    if (frame.IsKey())
        Append(m_pack, m_directory);
    AppendPayload(frame, dts);
    Append(m_pack, kEndMark);
    if (m_header.packaging == Packaging::Ps)
        return m_pack;

    WrapInRtp(dts);
    return m_rtp;
}

Bytes Writer::WriteDamaged(const Frame& frame)
{
    m_damaged = true;
    const Bytes bytes = Write(frame);
    m_damaged = false;
    return bytes;
}

void Writer::AppendPayload(const Frame& frame, uint64_t dts)
{
    Bytes rest = *frame.payload;
    uint8_t flags = kPesMarker;
    if (m_header.keyCheck != 0)
    {
        m_encrypted = *frame.payload;
        m_cipher.Apply(frame, m_encrypted);
        rest = m_encrypted;
        flags |= kPesScrambled;
    }
    const auto takePiece = [&rest] {
        const Bytes piece = rest.first(std::min(rest.size(), kMaxPesPayload));
        rest = rest.subspan(piece.size());
        return piece;
    };

    const uint8_t id = frame.IsVideo() ? kVideoId : kAudioId;
    const bool reordered = frame.displayDelay != Millis::zero();
    Label label = MakeLabel(frame, m_header.keyCheck);
    if (m_damaged)
        label.back() ^= 1;
    const size_t fieldsSize = kTimeStampSize * (reordered ? 2 : 1) + 1 + label.size();
    const size_t stampSize = frame.IsVideo() ? Stamp::kSize : 0;

    Bytes piece = takePiece();
    AppendPacketHead(m_pack, id, kPesFlagsSize + fieldsSize + stampSize + piece.size());
    m_pack.push_back(flags | kPesAligned);
    m_pack.push_back(kHasPts | kHasExtension | (reordered ? kHasDts : 0));
    m_pack.push_back(static_cast<uint8_t>(fieldsSize));
    AppendTimeStamp(m_pack, reordered ? 3 : 2, dts + Ticks(frame.displayDelay));
    if (reordered)
        AppendTimeStamp(m_pack, 1, dts);
    m_pack.push_back(kExtensionPrivateData);
    Append(m_pack, label);
    if (frame.IsVideo())
        Stamp{frame.time, frame.number}.AppendTo(m_pack);
    Append(m_pack, piece);

    while (!rest.empty())
    {
        piece = takePiece();
        AppendPacketHead(m_pack, id, kPesFlagsSize + piece.size());
        Append(m_pack, std::to_array<uint8_t>({flags, 0, 0}));
        Append(m_pack, piece);
    }
}

void Writer::WrapInRtp(uint64_t dts)
{
    m_rtp.clear();
    for (Bytes rest = m_pack; !rest.empty();)
    {
        const Bytes piece = rest.first(std::min(rest.size(), kRtpMaxPayload));
        rest = rest.subspan(piece.size());
        m_rtp.push_back(kRtpFirstByte);
        m_rtp.push_back(kRtpPayloadType | (rest.empty() ? kRtpMarker : 0));
        AppendBigEndian(m_rtp, m_rtpSequence++, 2);
        AppendBigEndian(m_rtp, dts, 4);
        AppendBigEndian(m_rtp, kRtpSource, 4);
        Append(m_rtp, kRtpExtension);
        AppendBigEndian(m_rtp, piece.size(), kRtpHeaderSize - kRtpLengthOffset);
        Append(m_rtp, piece);
    }
}

} // namespace streamformat
