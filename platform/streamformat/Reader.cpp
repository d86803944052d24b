#include "streamformat/Reader.h"

#include "streamformat/Layout.h"
#include "streamformat/Stamp.h"

#include <utility>

namespace streamformat {
namespace {

using namespace layout;

// What the bytes at a position turn out to be.
enum class Found
{
    Frame,
    TooFewBytes,
    Garbage,
};

// Whether `bytes` begin with `prefix` as far as they go.
bool MayStartWith(Bytes bytes, Bytes prefix)
{
    return StartsWith(bytes, prefix.first(std::min(bytes.size(), prefix.size())));
}

uint64_t ReadTimeStamp(Bytes fields)
{
    const uint64_t bits = ReadBigEndian(fields.first(kTimeStampSize));
    return (bits >> 33 & 7) << 30 | (bits >> 17 & 0x7FFF) << 15 | (bits >> 1 & 0x7FFF);
}

// Walks the pack at the front of `bytes`. Calls `visit(flags, optionalFields, payload)` for each PES packet,
// and sets `size` to that of the pack.
template <typename Visitor>
Found WalkPack(Bytes bytes, size_t& size, Visitor visit)
{
    if (!MayStartWith(bytes, kPackStart))
        return Found::Garbage;

    // Without the count, bytes full of false starts would each be followed for megabytes.
    size = kPackHeaderSize;
    for (size_t count = 0; count < kMaxPackets && size <= kMaxFrameSize; ++count)
    {
        if (bytes.size() < size + kEndMark.size())
            return Found::TooFewBytes;
        const Bytes packet = bytes.subspan(size);
        if (StartsWith(packet, kEndMark))
        {
            size += kEndMark.size();
            return Found::Frame;
        }

        const uint8_t id = packet[kStartPrefix.size()];
        const bool isPes = id == kVideoId || id == kAudioId;
        if (!StartsWith(packet, kStartPrefix) || !(isPes || id == kSystemHeaderId || id == kStreamMapId))
            return Found::Garbage;

        const size_t length = ReadBigEndian(packet.subspan(kPacketHeadSize - 2, 2));
        size += kPacketHeadSize + length;
        if (bytes.size() < size)
            return Found::TooFewBytes;
        if (!isPes)
            continue;

        const Bytes body = packet.subspan(kPacketHeadSize, length);
        if (body.size() < kPesFlagsSize || body.size() < kPesFlagsSize + body[2] ||
            !visit(body[1], body.subspan(kPesFlagsSize, body[2]), body.subspan(kPesFlagsSize + body[2])))
            return Found::Garbage;
    }
    return Found::Garbage;
}

bool ReadFirstPes(uint8_t flags, Bytes fields, Bytes payload, Packet& packet)
{
    const bool reordered = (flags & kHasDts) != 0;
    const size_t labelOffset = kTimeStampSize * (reordered ? 2 : 1) + 1;
    if (fields.size() != labelOffset + sizeof(Label) ||
        !ReadLabel(fields.subspan(labelOffset), packet.frame, packet.keyCheck))
        return false;

    if (reordered)
    {
        const uint64_t ticks = ReadTimeStamp(fields) - ReadTimeStamp(fields.subspan(kTimeStampSize));
        packet.frame.displayDelay = Millis((ticks & kTimeStampMask) / kTicksPerMilli);
    }
    return payload.size() > (packet.frame.IsVideo() ? Stamp::kSize : 0);
}

Found FindPack(Bytes bytes, Packet& packet)
{
    bool labelled = false;
    const auto readLabel = [&](uint8_t flags, Bytes fields, Bytes payload) {
        labelled = labelled || ReadFirstPes(flags, fields, payload, packet);
        return labelled;
    };
    const Found found = WalkPack(bytes, packet.inputSize, readLabel);
    if (found != Found::Frame)
        return found;
    packet.bytes = bytes.first(packet.inputSize);
    return labelled ? Found::Frame : Found::Garbage;
}

bool StartsWithPackHeader(Bytes bytes)
{
    return bytes.size() >= kPackHeaderSize && StartsWith(bytes, kPackStart) &&
           ReadBigEndian(bytes.first(kPackHeaderSize).last(sizeof(kPackHeaderTail))) == kPackHeaderTail;
}

// Walks the RTP packets of the frame at the front of `bytes`. Calls `visit(payload)` for each, and sets
// `size` to that of them all. It gives up at a short packet and at the start of another frame, so that no two
// walks go over the same packets.
template <typename Visitor>
Found WalkRtp(Bytes bytes, size_t& size, Visitor visit)
{
    for (size = 0; size <= kMaxFrameSize;)
    {
        const Bytes packet = bytes.subspan(size);
        if (packet.size() < kRtpHeaderSize)
            return Found::TooFewBytes;

        const size_t length = ReadBigEndian(packet.first(kRtpHeaderSize).subspan(kRtpLengthOffset));
        const Bytes payload = packet.subspan(kRtpHeaderSize);
        if (packet[0] != kRtpFirstByte || !StartsWith(packet.subspan(kRtpExtensionOffset), kRtpExtension) ||
            length > kRtpMaxPayload || (size == 0 && !MayStartWith(payload, kPackStart)))
            return Found::Garbage;
        if (payload.size() < length)
            return Found::TooFewBytes;
        const bool isLast = (packet[1] & kRtpMarker) != 0;
        if (StartsWithPackHeader(payload.first(length)) != (size == 0) ||
            (!isLast && length < kRtpMaxPayload))
            return Found::Garbage;

        visit(payload.first(length));
        size += kRtpHeaderSize + length;
        if (isLast)
            return Found::Frame;
    }
    return Found::Garbage;
}

Found FindWrappedPack(Bytes bytes, Buffer& unwrapped, Packet& packet)
{
    size_t size = 0;
    if (const Found found = WalkRtp(bytes, size, [](Bytes) {}); found != Found::Frame)
        return found;

    unwrapped.clear();
    WalkRtp(bytes, size, [&](Bytes payload) { Append(unwrapped, payload); });
    if (FindPack(unwrapped, packet) != Found::Frame || packet.bytes.size() != unwrapped.size())
        return Found::Garbage;
    packet.inputSize = size;
    return Found::Frame;
}

} // namespace

std::optional<Frame> Packet::Unpack(Cipher& cipher) const
{
    if (keyCheck != 0 && keyCheck != cipher.Check())
        return std::nullopt;

    auto payload = std::make_shared<Buffer>();
    payload->reserve(bytes.size());
    size_t stampSize = frame.IsVideo() ? Stamp::kSize : 0;
    size_t size = 0;
    WalkPack(bytes, size, [&](uint8_t, Bytes, Bytes piece) {
        Append(*payload, piece.subspan(std::exchange(stampSize, 0)));
        return true;
    });
    if (keyCheck != 0)
        cipher.Apply(frame, *payload);

    Frame whole = frame;
    whole.payload = std::move(payload);
    return whole;
}

void Reader::Feed(Bytes bytes)
{
    m_input.erase(m_input.begin(), m_input.begin() + static_cast<ptrdiff_t>(m_position));
    m_position = 0;
    Append(m_input, bytes);
}

std::optional<Packet> Reader::Next()
{
    for (; m_position < m_input.size(); ++m_position)
    {
        const Bytes rest = Bytes(m_input).subspan(m_position);
        Packet packet;
        const Found found =
            rest[0] == kRtpFirstByte ? FindWrappedPack(rest, m_unwrapped, packet) : FindPack(rest, packet);
        if (found == Found::TooFewBytes)
            break;
        if (found == Found::Frame)
        {
            m_position += packet.inputSize;
            return packet;
        }
    }
    return std::nullopt;
}

void Reader::Clear()
{
    m_input.clear();
    m_position = 0;
}

} // namespace streamformat
