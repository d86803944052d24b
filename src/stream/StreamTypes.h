#pragma once

#include <vantrel/vantrel.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The route by which a stream is fetched.
enum class StreamMethod : int32_t
{
    None = -1,
    PsiaV16 = 0, // "VTDU_PSIA". The two routes of the older devices have no transport: an open fails
    P2PV16 = 3,
    Relay = 2,          // "VTDU_V30"
    Direct = 6,         // "DIRECT_V17": in the LAN, or through ports mapped by UPnP
    P2P = 7,            // "P2P_V17": punched when the stream is opened
    Demo = 8,           // "DEMO_V17": carried by the relay
    Cloud = 9,          // "CLOUD_V17"
    PreP2P = 10,        // "PRE_P2P": over a link punched beforehand
    ReverseDirect = 11, // "Direct_Reverse"
    Proxy = 12,         // "PROXY_TOVIN"
};

// What a call of the data callback says.
enum class StreamStatus : int32_t
{
    Data = 0,
    Silence = 1, // no data, or no picture, for too long; QV_DATA_STREAM, no bytes
    Failure = 2, // the transport has lost the stream; QV_DATA_HEADER, no bytes
    EndMark = 3,
    FinalEndMark = 4,
};

// Which transport a packet came through.
enum class StreamWay : int32_t
{
    None = -1, // a notice of the stream front
    Relay = 0,
    Direct = 1,
    P2P = 2,
    Cloud = 3,
};

// Beside the QV_DATA types: a message of the relay stream client, which never leaves the stream front.
constexpr int32_t kDataRelayMessage = 507;

constexpr size_t kStreamHeaderSize = 40;
constexpr size_t kStreamHeaderCapacity = 100;

// Valid during the callback only. A header with StreamStatus::Data has at least kStreamHeaderSize bytes.
struct StreamPacket
{
    StreamStatus status = StreamStatus::Data;
    StreamWay way = StreamWay::None;
    int32_t dataType = QV_DATA_STREAM;
    std::span<const uint8_t> data;
};

using StreamDataCallback = void (*)(const StreamPacket& packet, void* user);

// The text in a packet: up to its first NUL, if it has one.
inline std::string_view AsText(std::span<const uint8_t> data)
{
    const auto length = std::find(data.begin(), data.end(), 0) - data.begin();
    return {reinterpret_cast<const char*>(data.data()), static_cast<size_t>(length)};
}
