#include "cameras/Client.h"

namespace {
int CorvaResult(int result)
{
    return result == 0 ? 0 : GetSDKLastError() - QV_ERROR_BASE_CAS;
}

template <class Record>
Record WithTimes(const Client::Range& range)
{
    Record record{};
    CopyText(record.startTime, range.begin);
    CopyText(record.stopTime, range.end);
    return record;
}
} // namespace

CCorvaUnitMgr& Corva()
{
    [[maybe_unused]] static const bool loaded = [] {
        InitLibPaths(LibFolder().c_str());
        return CGetHDSignUnitMgr::GetInstance().LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str()) &&
               CCorvaUnitMgr::GetInstance().LoadCorvaUnitLib(GetCorvaLibPath().c_str());
    }();
    return CCorvaUnitMgr::GetInstance();
}

OperationCodeInfo CodeOf(const TestCamera& camera)
{
    Corva();
    auto code = MakeOperationCodeInfo(camera.Serial());
    EXPECT_EQ(
        COperationCodeMgr::GetInstance().getOperationCodeAndKey(kClientId, kServer.ip, kServer.port, &code),
        0);
    return code;
}

Client::Client()
    : m_session(Corva().CreateSession(
          [](int, uint32_t message, void* user, CorvaMessageValue, void*, void*) {
              static_cast<Client*>(user)->AddMessage(message);
              return 0;
          },
          &OnData, this))
{}

Client::~Client()
{
    CTransUnitMgr::GetInstance().DestroyRelayClient(m_relayId);
    Corva().DestroySession(m_session);
}

int Client::Open(const TestCamera& camera, Route route, const Range& range)
{
    m_route = route;
    return IsRelay() ? OpenRelay(camera, range) : CorvaResult(OpenCorva(camera, range));
}

int Client::OpenRelay(const TestCamera& camera, const Range& range)
{
    const auto onStream = [](const char* data, unsigned long long length, unsigned int type, void* user) {
        if (type == QUENTA_DATA_MESSAGE)
            return static_cast<Client*>(user)->AddMessage(atoi(data));
        OnData(0, user, type == QUENTA_DATA_FINAL_END ? CORVA_DATA_FINAL_END : type,
               reinterpret_cast<const uint8_t*>(data), length);
    };
    const auto onToken = [](char* buffer, int size, void* user) {
        return CopyText({buffer, static_cast<size_t>(size)}, static_cast<Client*>(user)->token);
    };
    auto& unit = CTransUnitMgr::GetInstance();
    unit.SetStreamCallback(m_relayId, onStream, this);
    unit.SetFetchTokenCallback(m_relayId, onToken, this);

    CopyText(relay.serial, camera.Serial());
    CopyText(relay.beginTime, range.begin);
    CopyText(relay.endTime, range.end);
    if (!range.begin.empty() && relay.kind == RelayStreamKind::Live)
        relay.kind = RelayStreamKind::Playback;
    if (m_route == Route::Proxy)
        relay.proxyCount = relay.forceProxy = 1;
    relay.supportSeek2Playback = 1;
    return unit.StartWQRealStream(m_relayId, &relay) == 0 ? 0 : CTransUnitMgr::LastError();
}

int Client::OpenCorva(const TestCamera& camera, const Range& range)
{
    if (m_route == Route::PreConnected)
    {
        const auto times = WithTimes<CorvaTimeRange>(range);
        CorvaP2PPlayParam play{.playType = range.begin.empty() ? CORVA_P2P_LIVE : CORVA_P2P_PLAYBACK,
                               .ranges = &times,
                               .rangeCount = 1};
        CopyText(play.serial, camera.Serial());
        return Corva().StartP2PPlay(m_session, play);
    }
    if (m_route == Route::Cloud)
    {
        const auto file = WithTimes<CorvaCloudFile>(range);
        ST_CLOUDVIDEO_INFO info{.files = &file, .fileCount = 1};
        CopyText(info.serial, camera.Serial());
        ServerAddr server = kServer;
        return Corva().CloudPlayStart(m_session, server, info);
    }

    const OperationCodeInfo code = CodeOf(camera);
    DevConnInfo device{
        .deviceIp = "192.0.2.2", .cmdPort = 9010, .streamPort = 9020, .casIp = "192.0.2.1", .casPort = 6500};
    CopyText(device.serial, camera.Serial());
    CopyText(device.operationCode, code.operationCode);
    CopyText(device.operationKey, code.key);
    if (m_route == Route::Talk)
        return Corva().VoiceTalkStartEx(m_session, device, 0);
    if (!range.begin.empty())
        return Corva().PlaybcakStart(m_session, device, range.begin.c_str(), range.end.c_str());
    return Corva().Start(m_session, device, m_route == Route::P2P ? CORVA_LINK_P2P : CORVA_LINK_DIRECT);
}

int Client::PreConnect(const TestCamera& camera)
{
    CorvaPreConnParam param{.p2pVersion = 3, .access = {.casIp = "192.0.2.1"}};
    CopyText(param.serial, camera.Serial());
    if (const int error = CorvaResult(Corva().SetupPreConnection(m_session, param)))
        return error;
    const auto onStatus = [](int, uint32_t status, void* user) {
        static_cast<Client*>(user)->AddMessage(status);
        return 0;
    };
    return Corva().GetCorvaAPI().Corva_SetP2PStatusChangeCallBack(m_session, onStatus, this);
}

void Client::Stop()
{
    if (IsRelay())
        EXPECT_EQ(CTransUnitMgr::GetInstance().Stop(m_relayId), 0);
    else
        EXPECT_EQ(m_route == Route::PreConnected ? Corva().StopP2PPlay(m_session) : Corva().Stop(m_session),
                  0);
}

int Client::Seek(const Range& range, const std::string& id)
{
    if (IsRelay())
        return CTransUnitMgr::GetInstance().Playback_Seek(m_relayId, range.begin.c_str(), range.end.c_str(),
                                                          id.c_str());
    if (m_route == Route::Cloud)
    {
        const auto file = WithTimes<CorvaCloudFile>(range);
        return CorvaResult(Corva().CloudControlEx(
            m_session, {.command = CORVA_CONTROL_SEEK, .files = &file, .fileCount = 1}));
    }
    const auto times = WithTimes<CorvaTimeRange>(range);
    if (m_route != Route::PreConnected)
        return CorvaResult(Corva().PlaybackSeek(m_session, times, id.c_str()));
    CorvaP2PControl control{.command = CORVA_CONTROL_SEEK, .ranges = &times, .rangeCount = 1};
    CopyText(control.seekId, id);
    return CorvaResult(Corva().P2PPlaybackControl(m_session, control));
}

int Client::SetSpeed(int code)
{
    if (IsRelay())
        return CTransUnitMgr::GetInstance().Playback_SetSpeed(m_relayId, code);
    if (m_route == Route::Cloud)
        return Corva().CloudControl(m_session, {.command = CORVA_CONTROL_SPEED, .speed = code});
    if (m_route == Route::PreConnected)
        return Corva().P2PPlaybackControl(m_session, {.command = CORVA_CONTROL_SPEED, .speed = code});
    return Corva().PlaybackChangeRate(m_session, code, 0);
}

int Client::OnData(int /*session*/, void* user, uint32_t type, const uint8_t* data, uint32_t length)
{
    auto& client = *static_cast<Client*>(user);
    if (client.onPacket)
        client.onPacket();
    const std::lock_guard guard(client.m_lock);
    client.m_types.push_back(type);
    if (type == CORVA_DATA_SEEK_DONE)
        client.m_data.clear();
    else if (type == CORVA_DATA_STREAM)
        client.m_data.append(data, data + length);
    return 0;
}

void Client::AddMessage(uint32_t message)
{
    const std::lock_guard guard(m_lock);
    m_messages.push_back(message);
}

std::vector<uint32_t> Client::Types() const
{
    const std::lock_guard guard(m_lock);
    return m_types;
}

bool Client::Got(uint32_t type) const
{
    return std::ranges::count(Types(), type) > 0;
}

std::string Client::Data() const
{
    const std::lock_guard guard(m_lock);
    return m_data;
}

std::vector<streamformat::Frame> Client::Pictures() const
{
    const std::string data = Data();
    return PicturesOf({reinterpret_cast<const uint8_t*>(data.data()), data.size()});
}

bool Client::AwaitPictures(size_t count) const
{
    return JumpUntil(10ms, [&] { return Pictures().size() >= count; });
}

std::vector<uint32_t> Client::Messages() const
{
    const std::lock_guard guard(m_lock);
    return m_messages;
}
