#include "cameras/Control.h"
#include "core/MessageCallBack.h"
#include "services/LoadedUnits.h"
#include "services/StunInfoMgr.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

namespace {
using cameras::Call;
using testing::ElementsAre;
using testing::MatchesRegex;

constexpr const char* kServers = R"(<ServerInfo><Server type="STUN" ip="192.0.2.30" port="1"/>
    <Server type="VTDU" ip="192.0.2.10" port="2"/><Server type="STUN" ip="192.0.2.31" port="3"/></ServerInfo>)";

std::vector<AdapterInfo> TwoAdapters()
{
    return {{"10.0.0.2", "255.0.0.0", AdapterType::Wireless},
            {"10.0.0.1", "255.0.0.0", AdapterType::Ethernet}};
}

struct NatDetection : WithLoadedUnits
{
    NatDetection()
    {
        CMessageCallBack::GetInstance().SetMessageHandler(
            [](int, int type, int, const char* text, void* user) {
                EXPECT_EQ(type, QV_MSG_NAT_REPORT);
                static_cast<NatDetection*>(user)->reports.emplace_back(text);
            },
            this);
    }

    ~NatDetection() override
    {
        nat.StopDetection();
        CMessageCallBack::GetInstance().Teardown();
        CMessageCallBack::GetInstance().SetMessageHandler(nullptr, nullptr);
    }

    // Runs the detection that `start` starts to its end, and has its report delivered.
    void Detect(const std::function<void()>& start)
    {
        const LogCapture log;
        start();
        EXPECT_TRUE(Eventually([&] { return log.Contains("End query CS Client Internet Info"); }));
        CMessageCallBack::GetInstance().Teardown();
    }

    void DetectType(int natType, const char* address = "203.0.113.7")
    {
        servers.SetClientNat(natType, address);
        Detect([&] { EXPECT_EQ(nat.SetServerInfo(kServers), 0); });
    }

    cameras::TestServers servers;
    std::vector<std::string> reports;
    CStunInfoMgr nat{&TwoAdapters};
};

TEST_F(NatDetection, FindsTheTypeAndTheAddressesAndReportsEachChange)
{
    servers.FailNext(Call::NatType, -1);
    DetectType(STUN_NAT_PORT_RESTRICTED);
    EXPECT_EQ(nat.GetClientNatType(), STUN_NAT_PORT_RESTRICTED);
    EXPECT_EQ(nat.GetClientInternetIp(), "203.0.113.7");
    EXPECT_EQ(nat.GetClientLocalIp(), "10.0.0.1");
    EXPECT_EQ(cameras::TestServers::Setting("natType"), "3");

    const auto queries = servers.Requests(Call::NatType);
    ASSERT_EQ(queries.size(), 2U) << "the wired adapter failed, so the other one was tried";
    EXPECT_EQ(queries[0]["localIp"], "10.0.0.1");
    EXPECT_EQ(queries[1]["firstServer"] + " " + queries[1]["secondServer"], "192.0.2.30:1 192.0.2.31:3");

    DetectType(STUN_NAT_PORT_RESTRICTED);
    DetectType(STUN_NAT_NO_ANSWER);
    EXPECT_EQ(servers.Count(Call::NatType), 2 + 1 + 2);
    EXPECT_THAT(reports, ElementsAre(MatchesRegex(R"(\{"cost_time":[0-9]+,"error_code":0,"nat_type":3\})"
                                                  "\n"),
                                     testing::HasSubstr(R"("nat_type":7)")));
}

TEST_F(NatDetection, TriesAgainAfterEveryDetectionThatFoundNothingHoweverQuickItWas)
{
    for (int attempt = 0; attempt < 50; ++attempt)
        Detect([&] { ASSERT_EQ(nat.GetClientNatType(), CStunInfoMgr::kNatTypeUnknown); });
    EXPECT_EQ(servers.Count(Call::NatType), 0) << "there are no servers to ask";

    DetectType(STUN_NAT_FULL_CONE, /*address=*/"");
    EXPECT_EQ(nat.GetClientNatType(), CStunInfoMgr::kNatTypeUnknown);
}

TEST_F(NatDetection, ChoosesP2PWhereBothEndsCanBePunched)
{
    // A row for each client type from 1 to 6, a column for each device type from 0 to 6.
    const std::string_view table[] = {"-PPPPP-", "-PPPPP-", "-PPP---", "-PP----", "-PP----", "-------"};
    for (int client = 1; client <= 6; ++client)
    {
        DetectType(client);
        std::string row;
        for (int device = 0; device <= 6; ++device)
        {
            UrlStreamKind kind{};
            ASSERT_EQ(nat.NatprobeGetNATType(device, kind, /*playback=*/false), 0);
            row += kind == UrlStreamKind::P2P ? 'P' : '-';
        }
        EXPECT_EQ(row, table[client - 1]);
    }
}

TEST_F(NatDetection, TheUrlRoadDetectsWithItsOwnServersAndDecidesAfterwards)
{
    XmlServerInfo record{.servers = {.stun = {{"192.0.2.50", 5}, {"192.0.2.51", 6}}}, .deviceNatType = 4};
    UrlStreamKind kind = UrlStreamKind::Automatic;
    bool detecting = false;
    EXPECT_EQ(nat.NatprobeGetNATType(record, kind, /*playback=*/true, detecting), -1);
    EXPECT_FALSE(detecting);

    Detect([&] { EXPECT_EQ(nat.NatprobeGetNATType(record, kind, false, detecting), -1); });
    EXPECT_TRUE(detecting);
    EXPECT_EQ(kind, UrlStreamKind::Automatic);
    EXPECT_EQ(servers.Last(Call::NatType)["firstServer"], "192.0.2.50:5");

    EXPECT_EQ(nat.NatprobeGetNATType(record, kind, false, detecting), 0);
    EXPECT_EQ(kind, UrlStreamKind::P2P);
    record.deviceNatType = 0;
    EXPECT_EQ(nat.NatprobeGetNATType(record, kind, false, detecting), 0);
    EXPECT_EQ(kind, UrlStreamKind::Direct);
}
} // namespace
