#pragma once

#include <cstdint>

// What a session plays. The numbers reach the host's authentication callback and the reports.
enum class BusinessType : int32_t
{
    Preview = 0,
    Playback = 1, // from the device or from cloud storage
    Audio = 2,    // the two-way audio of the URL road
    LocalFile = 3,
    OtherPlayback = 4, // accepted by the speed control; no request of the host leads to it
    CachePlayback = 5,
    Download = 6,
    P2PDownload = 7,
    Unknown = 8, // of a URL that names none of the others
};

// How a recorded stream is asked of a transport.
enum class BusinessClass : int32_t
{
    None = 0, // what the transports get for a live stream
    Playback = 1,
    RelayCacheDownload = 2,
    Download = 3,    // of BusinessType::Download
    P2PDownload = 4, // of BusinessType::P2PDownload
};

// Which address of a device a direct stream uses.
enum class DirectKind : int32_t
{
    Lan = 0,
    Upnp = 1,
};

// Where a recording lies.
enum class RecordKind : int32_t
{
    Device = 1,
    Cloud = 2,
};

// The routes to which a running preview can move.
enum class SwitchType : int32_t
{
    None = 0,
    PreConnection = 1,
    OldP2P = 2,
    Direct = 3,
    Proxy = 4,
    ProxyStop = 5,
};
