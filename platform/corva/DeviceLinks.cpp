// The links that lead to the device itself: streams, pre-connections, talk and raw data.
#include "corva/Client.h"

using namespace corva;

namespace {
constexpr int kP2PVersion3 = 3;

// How a request names its device and proves its right to it.
struct Claim
{
    const char* serial;
    const char* superSerial;
    CorvaAccess access;
    int p2pVersion = 0;
};

Claim ClaimOf(const DevConnInfo& device)
{
    Claim claim{device.serial, device.superSerial};
    claim.access.casPort = static_cast<int32_t>(device.casPort);
    claim.access.hasOperationCode = 1;
    Fill(claim.access.casIp, device.casIp);
    Fill(claim.access.operationCode, device.operationCode);
    Fill(claim.access.operationKey, device.operationKey);
    Fill(claim.access.permanentKeyMd5, device.permanentKeyMd5);
    return claim;
}

Arguments ArgumentsOf(const DevConnInfo& device)
{
    return {{"clientId", TextOf(device.clientId, device.clientIdLength)},
            {"device", Endpoint(device.deviceIp, device.cmdPort) + ':' + std::to_string(device.streamPort)},
            {"channel", device.channel},
            {"streamType", device.streamType},
            {"ecdh", device.supportEcdh},
            {"endFlag", device.playbackEndFlag}};
}

Arguments ArgumentsOf(const CorvaP2PV3Access& v3)
{
    return {{"serverGroup", v3.serverGroup}, {"keyVersion", v3.keyVersion}};
}

// A channel that is no camera of its own is served by the device that it is reached through.
std::shared_ptr<Camera> FindCamera(const Claim& claim)
{
    const Network& network = Network::Get();
    auto camera = network.Find(claim.serial);
    if (!camera)
        camera = network.Find(claim.superSerial);
    return camera ? camera : network.FindIssuer(claim.access.operationCode);
}

// 0 when the camera takes the request.
int Admit(Camera& camera, const Claim& claim, Target target, Route route, const Arguments& arguments)
{
    const CorvaAccess& access = claim.access;
    if (const int error =
            camera.Admit(target, arguments + Arguments{{"serial", claim.serial},
                                                       {"superSerial", claim.superSerial},
                                                       {"server", Endpoint(access.casIp, access.casPort)},
                                                       {"operationCode", access.operationCode},
                                                       {"keyMd5", access.permanentKeyMd5}}))
        return error;
    if (route == Route::PreConnected && camera.PreConnections().empty())
        return CORVA_ERROR_NO_PRECONNECTION;
    if (!camera.Has(route))
        return route == Route::Direct ? CORVA_ERROR_CONNECT_REFUSED : CORVA_ERROR_PUNCH_FAILED;
    if (claim.p2pVersion == kP2PVersion3)
        return CORVA_OK;
    const auto superior = Network::Get().Find(claim.superSerial);
    return CheckCredentials(superior ? *superior : camera, access.operationCode, access.operationKey);
}

// A talk has no content.
int Open(int handle, const Claim& claim, Route route, const std::optional<Content>& content,
         const Arguments& arguments)
{
    const auto open = [&](Session& session) -> int {
        const Session::Peer peer{FindCamera(claim), claim.access, claim.p2pVersion};
        if (!peer.camera)
            return CORVA_ERROR_OFFLINE;
        if (const int error = Admit(*peer.camera, claim, route, route,
                                    content ? arguments + content->Describe() : arguments))
            return error;
        return content ? session.StartStream(peer, route, *content) : session.StartChannel(peer, route);
    };
    return WithSession(handle, open);
}

int Seek(int session, const CorvaTimeRange* ranges, int rangeCount, const char* seekId)
{
    if (!ranges || rangeCount < 1)
        return Result(CORVA_ERROR_PARAMETER);
    return WithPlayback(session, [&](PlaybackLink& link) {
        return link.Seek(ranges->startTime, ranges->stopTime, TextOf(seekId));
    });
}

// Runs an action on the open link of a route, which returns a CorvaError.
template <class Action>
int WithChannel(int handle, Route route, Action action)
{
    return WithSession(handle, [&](Session& session) -> int {
        const auto link = session.Slot().Open();
        if (!link || link->GetRoute() != route)
            return CORVA_ERROR_SESSION;
        return action(*session.GetPeer().camera, *link);
    });
}

// Fills what the two kinds of statistics share, and then leaves the rest to `complete`.
template <class Statistic, class Complete>
int ReadStatistic(int handle, Statistic& statistic, Complete complete)
{
    const auto read = [&](Session& session) {
        const Session::Peer peer = session.GetPeer();
        if (!peer.camera)
            return CORVA_ERROR_SESSION;
        statistic = {};
        Fill(statistic.tid, peer.camera->Describe().serial + '-' + std::to_string(handle));
        Fill(statistic.casIp, peer.access.casIp);
        statistic.casPort = peer.access.casPort;
        Fill(statistic.description, "simulated link");
        complete(peer);
        return CORVA_OK;
    };
    return WithSession(handle, read);
}
} // namespace

int Corva_Start(int session, const DevConnInfo* device, int linkType)
{
    return Open(session, ClaimOf(*device), linkType == CORVA_LINK_P2P ? Route::P2P : Route::Direct, Content{},
                ArgumentsOf(*device) + Arguments{{"linkType", linkType}});
}

int Corva_PlaybackStart(int session, const DevConnInfo* device, const char* startTime, const char* stopTime)
{
    // No link type is given: a camera that cannot be reached directly is punched.
    const Claim claim = ClaimOf(*device);
    const auto camera = FindCamera(claim);
    const bool punch = camera && !camera->Has(Route::Direct) && camera->Has(Route::P2P);
    return Open(session, claim, punch ? Route::P2P : Route::Direct,
                Content{Content::Playback, TextOf(startTime), TextOf(stopTime)}, ArgumentsOf(*device));
}

int Corva_Stop(int session)
{
    return StopSession(session);
}

int Corva_PlaybackPause(int session)
{
    return WithPlayback(session, [](PlaybackLink& link) { return link.Pause(); });
}

int Corva_PlaybackResume(int session)
{
    return WithPlayback(session, [](PlaybackLink& link) { return link.Resume(); });
}

int Corva_PlaybackChangeRate(int session, int speed, int /*viaPublicAddress*/)
{
    return WithPlayback(session, [&](PlaybackLink& link) { return link.SetSpeed(speed); });
}

int Corva_PlaybackSeek(int session, const CorvaTimeRange* ranges, int rangeCount, const char* seekId)
{
    return Seek(session, ranges, rangeCount, seekId);
}

int Corva_SetupPreConnection(int session, const CorvaPreConnParam* param)
{
    const auto punch = [&](Session& owner) -> int {
        const Claim claim{param->serial, "", param->access, param->p2pVersion};
        const auto camera = FindCamera(claim);
        if (!camera)
            return CORVA_ERROR_OFFLINE;
        ++camera->Punching();
        int error = Admit(*camera, claim, Call::PreConnect, Route::P2P,
                          ArgumentsOf(param->v3) +
                              Arguments{{"clientId", TextOf(param->clientId, param->clientIdLength)},
                                        {"channel", param->channel},
                                        {"p2pVersion", param->p2pVersion},
                                        {"userId", param->userId}});
        if (error == CORVA_OK)
            error = owner.StartPreConnection({camera, param->access, param->p2pVersion});
        --camera->Punching();
        return error;
    };
    return WithSession(session, punch);
}

int Corva_SetP2PStatusChangeCallBack(int session, CorvaP2PStatusCallback onStatus, void* user)
{
    return WithSession(session, [&](Session& owner) {
        owner.SetStatusCallback(onStatus, user);
        return CORVA_OK;
    });
}

int Corva_StopPreconnection(int session)
{
    return StopSession(session);
}

// A pre-connection serves every channel of its camera.
bool Corva_isPreConnectionSucceed(const char* serial, int /*channel*/)
{
    const auto camera = Network::Get().Find(TextOf(serial));
    return camera && !camera->PreConnections().empty();
}

bool Corva_isPrePunching(const char* serial, int /*channel*/)
{
    const auto camera = Network::Get().Find(TextOf(serial));
    return camera && camera->Punching() > 0;
}

int Corva_GetStatisticInformation(int session, CorvaPreConnStatistic* statistic)
{
    return ReadStatistic(session, *statistic, [&](const Session::Peer& peer) {
        Fill(statistic->stunIp, peer.access.stunIp);
        statistic->stunPort = peer.access.stunPort;
        statistic->version = peer.p2pVersion;
    });
}

int Corva_GetPreviewStatInformation(int session, CorvaPreviewStatistic* statistic)
{
    return ReadStatistic(session, *statistic, [](const Session::Peer&) {});
}

int Corva_StartP2PPlay(int session, const CorvaP2PPlayParam* param)
{
    // Only version 3 comes without an operation code, and only it can name a range.
    Content content;
    if (param->playType != CORVA_P2P_LIVE)
        content.kind = param->playType == CORVA_P2P_DOWNLOAD ? Content::Download : Content::Playback;
    if (param->ranges && param->rangeCount > 0)
    {
        content.begin = param->ranges->startTime;
        content.end = param->ranges->stopTime;
    }
    const Claim claim{param->serial, param->superSerial, param->access,
                      param->access.hasOperationCode ? 0 : kP2PVersion3};
    return Open(session, claim, Route::PreConnected, content,
                ArgumentsOf(param->v3) +
                    Arguments{{"clientId", TextOf(param->clientId, param->clientIdLength)},
                              {"channel", param->channel},
                              {"streamType", param->streamType},
                              {"ecdh", param->supportEcdh}});
}

int Corva_StopP2PPlay(int session)
{
    return StopSession(session);
}

int Corva_P2PPlaybackControl(int session, const CorvaP2PControl* control)
{
    switch (control->command)
    {
    case CORVA_CONTROL_PAUSE:
        return Corva_PlaybackPause(session);
    case CORVA_CONTROL_RESUME:
        return Corva_PlaybackResume(session);
    case CORVA_CONTROL_SPEED:
        return Corva_PlaybackChangeRate(session, control->speed, 0);
    case CORVA_CONTROL_SEEK:
        return Seek(session, control->ranges, control->rangeCount, control->seekId);
    default:
        return Result(CORVA_ERROR_PARAMETER);
    }
}

int Corva_VoiceTalkStartEx(int session, const DevConnInfo* device, int /*audioType*/, int64_t /*timestamp*/)
{
    return Open(session, ClaimOf(*device), Route::Talk, std::nullopt, ArgumentsOf(*device));
}

int Corva_VoiceTalkInputData(int session, const uint8_t* data, uint32_t length)
{
    return WithChannel(session, Route::Talk, [&](Camera& camera, Link& link) {
        return camera.Echo(link, {data, length});
    });
}

int Corva_VoiceTalkStop(int session)
{
    return StopSession(session);
}

// The link stands when this returns, and its loss is told through the data callback: no status is reported.
int Corva_BuildDataLink(const CorvaDataLinkParam* param, CorvaLinkCallback /*onStatus*/,
                        CorvaDataCallback onData, void* user)
{
    const auto camera = Network::Get().Find(param->serial);
    if (!camera)
        return Result(CORVA_ERROR_OFFLINE);
    if (const int error =
            camera->Admit(Route::Cover, {{"server", Endpoint(param->relayIp, param->relayPort)},
                                         {"ticket", param->ticket},
                                         {"channel", param->channel},
                                         {"publicKey", TextOf(param->publicKey, param->publicKeyLength)}}))
        return Result(error);

    const int link = Corva_CreateSession(nullptr, onData, user);
    if (link < 0 ||
        WithSession(link, [&](Session& owner) { return owner.StartChannel({camera}, Route::Cover); }) == 0)
        return link;
    Corva_DestroySession(link);
    return Result(CORVA_ERROR_NO_RESOURCE);
}

// The camera takes every write for one request for a cover.
int Corva_WriteDataToLink(int link, const char* data, uint32_t length)
{
    const auto request = [&](Camera& camera, Link& channel) {
        const int error = camera.Admit(Call::CoverRequest, {{"text", TextOf(data, length)}});
        if (error == CORVA_OK)
            camera.PostCover(channel);
        return error;
    };
    return WithChannel(link, Route::Cover, request) == 0 ? static_cast<int>(length) : -1;
}

int Corva_DestroyDataLink(int link)
{
    return Corva_DestroySession(link);
}
