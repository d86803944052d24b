// What a simulated camera is, and the things that can be asked of it.
#pragma once

#include <map>
#include <set>
#include <string>
#include <variant>
#include <vector>

namespace cameras {
// The kinds of link to a camera. Every camera has the last three; it has PreConnected when it has P2P.
enum class Route
{
    Relay,
    Proxy,
    Direct,
    P2P,          // punched when the stream is opened
    PreConnected, // a stream over a pre-connection
    Cloud,        // plays and downloads from cloud storage
    Talk,
    Cover // the data link for record covers
};

// The requests other than the opening of a link, each with the arguments that a Request keeps of it.
// Commands (from Search on) also keep clientId, server ("address:port"), operationCode and viaServer.
enum class Call
{
    OperationCode, // clientId, server, machineSignature
    PreConnect,    // clientId, channel, p2pVersion, operationCode, userId, serverGroup, keyVersion
    Pause,
    Resume,
    Seek,         // begin, end, seekId
    Speed,        // speed; from cloud storage also osdTime, mode
    CoverRequest, // text
    TalkAudio,    // length

    Search,      // begin, end, channel, recordType
    SearchMonth, // year, month, channel
    BasicInfo,
    Format, // disk
    StorageStatus,
    Defence,    // type, status, actor, channel
    Upgrade,    // channel
    AlarmSound, // enable, soundType
    SetLight,   // count
    QueryLight,
    Ptz,     // command, action, channel, speed, index
    Preset,  // as Ptz
    Display, // command, channel
    Switch,  // channel, enable, operateType

    // These concern no camera.
    UploadStart, // server, session, fileId, fileName, fileType
    UploadData,  // length
    UploadStop,
    NatType,      // localIp, firstServer, secondServer
    PublicAddress // server
};

// A route stands for the opening of a link on it. That keeps, as far as they are given:
//   every stream      kind ("live", "playback" or "download"), channel, begin, end
//   Relay, Proxy      server, token, streamType, clientType, extension, pds, proxyCount, forceProxy,
//                     playbackSerial, streamTag, publicKey, keyVersion
//   Direct, P2P       serial, clientId, server, device ("address:port:port"), linkType, streamType,
//                     operationCode, keyMd5, superSerial, ecdh, endFlag
//   PreConnected      clientId, streamType, operationCode, keyMd5, superSerial, ecdh, serverGroup, keyVersion
//   Cloud             server, ticket, session, fileId, cameraId, fileType, businessType
//   Talk              url, token, uuid, publicKey, keyVersion
//   Cover             server, ticket, channel, publicKey
using Target = std::variant<Route, Call>;

struct Request
{
    Target target;
    std::map<std::string, std::string> arguments;

    // Numbers are decimal texts; an argument that was not given is empty.
    std::string operator[](const std::string& name) const
    {
        const auto found = arguments.find(name);
        return found == arguments.end() ? std::string() : found->second;
    }
};

// Both are time texts such as 20240105T100000Z, in local time.
struct Recording
{
    std::string start;
    std::string stop;
};

// What the relay client reports that its steps towards the proxy took, in milliseconds. A negative cost
// stands for a step that it did not take.
struct ProxyCosts
{
    int dns = 0;
    int connect = 0;
    int proxy = 0;
};

struct Description
{
    std::string serial;
    // Any H.264 input that libavformat opens. Empty for the generated pattern.
    std::string source;
    // Not empty: the streams and the cloud pictures are encrypted with it.
    std::string key;
    std::set<Route> routes = {Route::Relay, Route::P2P};
    std::vector<Recording> recordings;
    // Wraps the streams in RTP.
    bool rtp = false;
    // How many times faster than real time the camera delivers a playback; 0 for as fast as it is taken.
    double playbackPace = 1;
};
} // namespace cameras
