#include "StreamFixture.h"

#include "core/Json.h"
#include "core/LibraryRun.h"
#include "core/MessageCallBack.h"
#include "services/DevInfoMgr.h"
#include "services/StunInfoMgr.h"
#include "services/TokenMgr.h"
#include "support/Folders.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"
#include "units/NatprobeUnitMgr.h"
#include "units/ParsivoUnit.h"

namespace {
struct Inbox
{
    std::mutex lock;
    std::map<int, std::vector<Scene::Message>> bySession;
};

void OnMessage(int session, int type, int error, const char* text, void*)
{
    Inbox& inbox = WPX_Immortal<Inbox>();
    const std::lock_guard guard(inbox.lock);
    inbox.bySession[session].push_back({type, error, text});
}

int OneToken(const char*, int channel, int businessType, char* out, void*)
{
    snprintf(out, QV_TK_TOKEN_SIZE, "token-%d-%d", channel, businessType);
    return 0;
}

// The streams run without a start of the library, which would let the services start their threads.
class Units : public testing::Environment
{
    void SetUp() override { CLibraryRun::Set(true); }

    void TearDown() override
    {
        CDevInfoMgr::GetInstance().StopCheck();
        CStunInfoMgr::GetInstance().StopDetection();
        CMessageCallBack::GetInstance().Teardown();
    }
};
const auto* const kUnits = testing::AddGlobalTestEnvironment(new Units);

int NextPlayId()
{
    LoadUnits();
    static int last = 0;
    return ++last;
}

cameras::Description WithRecording(cameras::Description description)
{
    description.recordings = {{kRecordingStart, kRecordingStop}};
    return description;
}
} // namespace

void LoadUnits()
{
    static std::once_flag once;
    std::call_once(once, [] {
        InitLibPaths(LibFolder().c_str());
        ASSERT_TRUE(CCorvaUnitMgr::GetInstance().LoadCorvaUnitLib(GetCorvaLibPath().c_str()));
        ASSERT_TRUE(CGetHDSignUnitMgr::GetInstance().LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str()));
        ASSERT_TRUE(CNatprobeUnitMgr::GetInstance().LoadNatprobeUnitLib(GetNatprobeLibPath().c_str()));
        ASSERT_TRUE(ParsivoUnit::GetInstance().LoadAnalyzeLib());
        CMessageCallBack::GetInstance().SetMessageHandler(OnMessage, nullptr);
        CTokenMgr::GetInstance().SetTkTokenCallBack(OneToken, nullptr);
    });
}

Json::Value JsonOf(const std::string& text)
{
    Json::Value value;
    EXPECT_TRUE(ParseJson(text, value)) << text;
    return value;
}

void Receiver::OnPacket(const StreamPacket& packet, void* receiver)
{
    auto& self = *static_cast<Receiver*>(receiver);
    {
        const std::lock_guard guard(self.m_lock);
        self.m_packets.push_back({packet.status, packet.way, packet.dataType, packet.data.size()});
        if (packet.dataType == QV_DATA_STREAM)
            self.m_stream.insert(self.m_stream.end(), packet.data.begin(), packet.data.end());
    }
    if (self.hook)
        self.hook(packet);
}

std::vector<Receiver::Packet> Receiver::Packets() const
{
    const std::lock_guard guard(m_lock);
    return m_packets;
}

size_t Receiver::Count(StreamStatus status) const
{
    return std::ranges::count(Packets(), status, &Packet::status);
}

size_t Receiver::CountType(int32_t dataType) const
{
    return std::ranges::count(Packets(), dataType, &Packet::dataType);
}

std::vector<streamformat::Frame> Receiver::Pictures() const
{
    const std::lock_guard guard(m_lock);
    return PicturesOf(m_stream);
}

bool Receiver::AwaitMore(size_t count) const
{
    return Eventually([&, wanted = Count() + count] { return Count() >= wanted; });
}

Scene::Scene(cameras::Description description)
    : playId(NextPlayId()), camera(WithRecording(std::move(description)))
{
    task.clientId = "client-1";
    task.device = {.IsEncrypt = false,
                   .InternetCmdPort = 9010,
                   .InternetStreamPort = 9020,
                   .InnerCmdPort = 8010,
                   .InnerStreamPort = 8020,
                   .Channel = 1,
                   .Serial = camera.Serial(),
                   .InternetIP = "198.51.100.9",
                   .InnerIP = "192.168.1.9"};
    task.server = {.vtmIP = "10.0.0.1",
                   .vtmPort = 8554,
                   .casIP = "10.0.0.2",
                   .casPort = 6500,
                   .stunIP = "10.0.0.3",
                   .stunPort = 6002};
    front.SetSessionInfo(playId, "test");
    front.SetCostTimer(&timer);
    front.SetPlayFailedCallBack(
        [this](DirectKind, int error, const std::string&) { failures.push_back(error); });
    SetSDKLastError(0);
}

int Scene::Open(StreamMethod method)
{
    front.SetViaStreamer(method);
    return front.Open_V17(task, Receiver::OnPacket, header, &receiver);
}

std::future<int> Scene::OpenLater(StreamMethod method)
{
    return std::async(std::launch::async, [=, this] {
        return Open(method) == 0 ? 0 : GetSDKLastError() ? GetSDKLastError() : -1;
    });
}

void Scene::MakePlayback(BusinessType type)
{
    task.businessType = type;
    task.startTime = kRecordingStart;
    task.stopTime = kRecordingStop;
    front.SetBusinessType(type);
}

CloudPlayParam Scene::CloudFile() const
{
    return {.serverAddress = "10.0.0.4",
            .serverPort = 32723,
            .session = "client-1",
            .ticket = "ticket-1",
            .cameraId = camera.Serial(),
            .beginTime = kRecordingStart,
            .endTime = kRecordingStop,
            .serial = camera.Serial(),
            .channel = 1};
}

Json::Value Scene::Statistics() const
{
    return JsonOf(front.GetStreamBase()->GetStatisticInfo());
}

std::vector<Scene::Message> Scene::Messages() const
{
    Inbox& inbox = WPX_Immortal<Inbox>();
    const std::lock_guard guard(inbox.lock);
    return inbox.bySession[playId];
}
