#pragma once

#include "params/CloudPlayParam.h"
#include "params/PreviewParamV17.h"
#include "stream/StreamTypes.h"

#include <string>
#include <variant>

// The version of the P2P protocol that needs no operation code.
constexpr int32_t kP2PVersion3 = 3;

// The kind of link that the cloud access client is asked for.
enum class LinkType : int32_t
{
    None = 0,
    Direct = 1,
    P2P = 2,
    Demo = 3,
    ReverseDirect = 5,
};

// Why a stream is fetched through the relay: its report's "SwitchType".
enum class SwitchCause : int32_t
{
    None = 0,
    Forced = 3,
    Punching = 4,
    NoPreConnection = 5, // one was started and does not stand; or the device has no stream resources
    Fallback = 6,
    NothingElse = 7, // the forced method failed, or no other route was tried
};

// What was known about the other routes when a preview went to the relay; -1 before any did.
struct RouteStatus
{
    int32_t preConnection = -1;
    int32_t lan = -1;
    int32_t upnp = -1;
    int32_t reverse = -1;
};

struct UrlStreamParam
{
    std::string url;
    std::string authentication;
    std::string startTime;
    std::string stopTime;
};

// What a transport needs to open a device's stream. Built for each open, and changed by its retries.
struct StreamOpenParam
{
    StreamOpenParam(const PreviewParamV17& task, StreamMethod streamMethod);

    bool IsPlayback() const { return !startTime.empty() && !stopTime.empty(); }
    bool IsProxyOnly() const { return method == StreamMethod::Proxy; }
    bool SupportsEcdh() const; // for this kind of stream
    LinkType GetLinkType() const;

    // The address and ports that `directKind` chooses.
    const std::string& DeviceAddress() const;
    uint32_t CommandPort() const;
    uint32_t StreamPort() const;

    // The channel's own serial where it has one, else the device's.
    const std::string& LinkSerial() const;

    // The digest of an encrypted device's key, else "NULL".
    std::string KeyDigest() const;

    StreamMethod method;
    DevInfoV17 device;
    ServerInfoV17 server; // the retries replace its relay address and its list of them
    std::string clientId;
    uint32_t playStreamType;
    DirectKind directKind;
    int32_t clientNatType;
    SwitchCause switchCause = SwitchCause::None;
    RouteStatus routeStatus;
    bool retry = false;

    // Set for a recorded stream only.
    BusinessClass businessClass = BusinessClass::None;
    std::string startTime;
    std::string stopTime;

    // Filled by the transport.
    std::string operationCode;
    std::string operationKey;
    std::string streamToken;
    std::string proxyToken;
};

// A cloud-storage stream needs nothing beyond the session's own request.
using CloudStreamParam = CloudPlayParam;

// What the stream front hands to a transport. A transport refuses a kind that is not its own.
struct StreamRequest
{
    std::variant<UrlStreamParam, StreamOpenParam, CloudStreamParam> param;
    std::string sessionId;

    StreamOpenParam* DeviceParam() { return std::get_if<StreamOpenParam>(&param); }
    const CloudStreamParam* CloudParam() const { return std::get_if<CloudStreamParam>(&param); }
};

// The serial under which a device's routes and operation code are known: that of its recorder, if any.
const std::string& DeviceKey(const DevInfoV17& device);
