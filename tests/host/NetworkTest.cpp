#include "host/Host.h"
#include "support/LogCapture.h"

namespace {
using cameras::TestServers;
using testing::ContainsRegex;
using testing::MatchesRegex;

struct Network : HostTest
{
    Network() : HostTest({.routes = {Route::Direct, Route::Relay}}) {}

    int IsInLan() const
    {
        return QV_CheckIsInLanv17(host.ClientId(), camera.Serial().c_str(), "192.168.1.64", 9010,
                                  "192.0.2.20", 6500);
    }

    int IsDirect() const
    {
        return QV_CheckDeviceDirect(host.ClientId(), DeviceJson(camera).c_str(), ServerJson().c_str());
    }
};

TEST_F(Network, BothLanChecksAskTheDeviceAtItsOwnAddress)
{
    EXPECT_EQ(IsInLan(), 0);
    EXPECT_EQ(camera.Last(Call::OperationCode)["server"], "192.0.2.20:6500");
    EXPECT_EQ(camera.Last(Call::BasicInfo)["server"], "192.168.1.64:9010");
    EXPECT_EQ(IsDirect(), 1);
    EXPECT_EQ(camera.Last(Call::BasicInfo)["server"], "192.168.1.64:9010");

    camera.SetRoutes({Route::Relay});
    EXPECT_EQ(IsInLan(), -1);
    EXPECT_EQ(IsDirect(), 0);
}

TEST_F(Network, TheLanCheckLogsTwoCharactersOfTheOperationCodeAndOfItsKey)
{
    const LogCapture log;
    ASSERT_EQ(IsDirect(), 1);
    const std::string shown = camera.OperationCode().substr(0, 2);
    EXPECT_THAT(log.Text(),
                ContainsRegex("operationCode:" + shown + R"(\*\*\*, key:[0-9a-f]{2}\*\*\*, timeout:500)"));
}

TEST_F(Network, TellsWhoAndWhereThisMachineIs)
{
    char identity[QV_HDSIGN_SIZE];
    ASSERT_EQ(QV_GetHDSign(identity), 0);
    EXPECT_THAT(identity, MatchesRegex(R"(\{"HDSign":"[^"]+","ComputerName":"[A-Za-z0-9+/=]+"\})"));
    IsInLan();
    EXPECT_EQ(camera.Last(Call::OperationCode)["machineSignature"], JsonOf(identity)["HDSign"].asString());

    char address[QV_IP_ADDRESS_SIZE];
    ASSERT_EQ(QV_QueryClientInternetIP("192.0.2.20", 6500, address, nullptr), 0);
    EXPECT_STREQ(address, "203.0.113.7");
}

TEST_F(Network, SettingsReachTheCloudAccessClient)
{
    EXPECT_EQ(QV_SetP2pNat34Limit(7), 0);
    EXPECT_EQ(TestServers::Setting("nat34Limit"), "7");

    constexpr char kKey[] = R"({"secret": {"data": "[1,2]", "saltIndex": 3, "version": 4}})";
    EXPECT_EQ(QV_SetP2PV3ConfigInfo(kKey), 0);
    EXPECT_EQ(TestServers::Setting("p2pKey"), "\1\2" + std::string(62, '\0') + "\3\4");
    for (const char* keyless : {"null", R"({"other": {}})"})
    {
        ASSERT_EQ(QV_SetP2PV3ConfigInfo(kKey), 0);
        EXPECT_EQ(QV_SetP2PV3ConfigInfo(keyless), 0);
        EXPECT_EQ(TestServers::Setting("p2pKey"), std::string(66, '\0')) << keyless;
    }

    ClearCacheParam clear{.serial = "DOOR00001", .kind = QV_CACHE_REVERSE_DIRECT, .single = 1};
    EXPECT_EQ(QV_ClearDeviceCacheInfo(&clear), 0);
    EXPECT_EQ(TestServers::Setting("reverseDirectCleared"), "DOOR00001");
    clear.single = 0;
    EXPECT_EQ(QV_ClearDeviceCacheInfo(&clear), 0);
    EXPECT_EQ(TestServers::Setting("reverseDirectCleared"), "*");
}

TEST_F(Network, TheLogSwitchSilencesTheLibraryAndTheCloudAccessClient)
{
    EXPECT_EQ(QV_SetSwitch(QV_SWITCH_LOG, false), 0);
    const LogCapture log;
    IsInLan();
    EXPECT_EQ(log.Text(), "");
    EXPECT_EQ(TestServers::Setting("logPrint"), "0");

    EXPECT_EQ(QV_SetSwitch(QV_SWITCH_LOG, true), 0);
    IsInLan();
    EXPECT_TRUE(log.Contains("Check if in local area network (LAN)"));
}
} // namespace
