/*
 * Checks when the cache of device network types answers from an entry and when it asks the device
 * again. A test camera plays the device and counts the requests, so a test changes the routes or
 * the device's description, looks the device up and compares the count. The cache also sweeps its
 * entries on a thread of its own, and tests that count requests let the first sweep pass, or its
 * requests might mix with theirs. The test of later sweeps moves the clock instead of waiting for
 * minutes.
 */
#include "cameras/Control.h"
#include "services/DevInfoMgr.h"
#include "services/LoadedUnits.h"
#include "support/LogCapture.h"
#include "support/Waiting.h"

#include <vantrel/errors.h>

namespace {
using cameras::Call;
using cameras::Route;

// Handed in as the device's NatType and expected back from GetDevNetType when the device is not
// found in the LAN.
constexpr int kNatType = 4;

struct DeviceCache : WithLoadedUnits
{
    DeviceCache()
    {
        // Runs for each reported switch, possibly on the sweep's thread, which is why the counter
        // is atomic.
        cache.SetDeviceSwitchCallBack([this](const std::string& serial, int, SwitchType type) {
            EXPECT_EQ(serial, camera.Serial());
            EXPECT_EQ(type, SwitchType::Direct);
            ++switches;
        });
    }

    // Any lookup starts the check thread. Once its first sweep is over, only the test asks the camera.
    void LetTheFirstSweepPass()
    {
        // The capture has to exist before the lookup, or the line that ends the sweep could be
        // logged unseen.
        const LogCapture log;
        cache.GetDevNetType({});
        ASSERT_TRUE(Eventually([&] { return log.Contains("End Start Do Check Net Type"); }));
    }

    std::string Registration(int port) const
    {
        return R"({"DevSerial": ")" + camera.Serial() +
               R"(", "ClientSession": "client", "CasIp": "192.0.2.20",
            "LocalIP": "192.168.1.64", "LocalCmdPort": )" +
               std::to_string(port) + "}";
    }

    // BasicInfo is the request by which the cache tests the LAN address, so its count tells an
    // answer from the device apart from one out of the cache.
    int Checks() const { return camera.Count(Call::BasicInfo); }
    DirectStatus Status() const { return cache.DevSupportDirect(camera.Serial()); }

    // The order of these members matters: the device takes its serial from the camera, and the
    // cache comes last so that it is destroyed first, before the client, the counter and the
    // camera that it uses.
    cameras::TestCamera camera{{.routes = {Route::Direct}}};
    DevNetInfo device{.DevSerial = camera.Serial(),
                      .ClientSession = "client",
                      .CasIp = "192.0.2.20",
                      .LocalIP = "192.168.1.64",
                      .LocalCmdPort = 9010,
                      .NatType = kNatType};
    std::atomic<int> switches = 0;
    // Static, so that the adapter lambda can read it without a capture. It is null at first and
    // keeps its value between tests, so a test that starts a detection sets it beforehand.
    static inline std::atomic<const char*> clientAddress;
    CStunInfoMgr client{[] { return std::vector<AdapterInfo>{{clientAddress.load()}}; }};
    CDevInfoMgr cache{client};
};

TEST_F(DeviceCache, AsksTheDeviceAgainOnlyWhenSomethingSpeaksAgainstTheEntry)
{
    LetTheFirstSweepPass();
    EXPECT_EQ(Status(), DirectStatus::Unknown);
    EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
    EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
    // Two lookups but one request: the second was answered from the entry.
    EXPECT_EQ(Checks(), 1);
    EXPECT_EQ(switches, 1);
    EXPECT_EQ(Status(), DirectStatus::Lan);

    // A changed port makes the entry doubtful, since it was tested at another address.
    device.LocalCmdPort = 9011;
    EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
    EXPECT_EQ(Checks(), 2);

    // The direct route goes first, so a request made in error would show as a changed answer. A
    // doubt about UPnP leaves the LAN entry alone; the doubt about the LAN leads to the third
    // request.
    camera.SetRoutes({Route::Relay});
    cache.SetDirectFailed(camera.Serial(), DirectKind::Upnp);
    EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
    cache.SetDirectFailed(camera.Serial(), DirectKind::Lan);
    EXPECT_EQ(cache.GetDevNetType(device), kNatType);
    EXPECT_EQ(cache.GetDevNetType(device), kNatType);
    EXPECT_EQ(Checks(), 3);
    // No means that an entry exists and denies the LAN, NoEntry that nothing is known; the clear
    // below turns one into the other.
    EXPECT_EQ(cache.IsDevLan(camera.Serial()), CachedAnswer::No);

    cache.ClearDevInfo(camera.Serial().c_str());
    EXPECT_EQ(cache.IsDevLan(camera.Serial()), CachedAnswer::NoEntry);
}

TEST_F(DeviceCache, TrustsNoEntryOnceTheClientHasMovedToAnotherNetwork)
{
    LetTheFirstSweepPass();
    // The numbers are running totals: the first round fills the entry, the second finds the same
    // address and asks nothing, the third comes from a new network and asks again.
    for (const auto& [address, checks] : {std::pair{"192.168.1.2", 1}, {"192.168.1.2", 1}, {"10.0.0.2", 2}})
    {
        clientAddress = address;
        client.GetClientNatType(); // starts a detection, which lists the adapters
        client.StopDetection();
        EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
        EXPECT_EQ(Checks(), checks);
    }
}

TEST_F(DeviceCache, KeepsNothingWithoutAnOperationCodeAndAsksNobodyWithoutAnAddress)
{
    LetTheFirstSweepPass();
    camera.FailNext(Call::OperationCode, CORVA_ERROR_USER_RIGHTS);
    EXPECT_EQ(cache.GetDevNetType(device), NO_OPERATION_CODE);
    EXPECT_EQ(Status(), DirectStatus::Unknown);

    // The largest port value counts as no address. The device's NatType is then the answer and an
    // entry is kept, unlike after the refused operation code.
    device.LocalCmdPort = static_cast<uint32_t>(-1);
    EXPECT_EQ(cache.GetDevNetType(device), kNatType);
    EXPECT_EQ(Status(), DirectStatus::NotDirect);
    // Covers both halves: without an operation code the lookup ended before the device was tested.
    EXPECT_EQ(Checks(), 0);
}

// Nothing tests UPnP: a doubt about that route only renews the entry, and asks the device nothing.
TEST_F(DeviceCache, RenewsTheEntryOfADeviceOutsideTheLanWithoutAskingIt)
{
    LetTheFirstSweepPass();
    camera.SetRoutes({Route::Relay});
    device.NatType = 0;
    EXPECT_EQ(cache.GetDevNetType(device), 0);
    EXPECT_EQ(Checks(), 1);

    // The capture starts after the doubt, so it holds the lines of the two lookups: the first
    // renews the entry, the second is served from it.
    const auto renewsAfter = [&](const auto& doubt) {
        doubt();
        const LogCapture log;
        EXPECT_EQ(cache.GetDevNetType(device), 0);
        EXPECT_TRUE(log.Contains("Upnp not supported"));
        EXPECT_EQ(cache.GetDevNetType(device), 0);
        EXPECT_TRUE(log.Contains("Network environment unchanged, using cached data from map"));
    };
    renewsAfter([&] { cache.SetDirectFailed(camera.Serial(), DirectKind::Upnp); });
    renewsAfter([&] { device.NatIp = "203.0.113.7"; });
    EXPECT_EQ(Checks(), 1);
    EXPECT_EQ(Status(), DirectStatus::NotDirect);
    EXPECT_EQ(cache.IsDevUpnp(camera.Serial()), CachedAnswer::No);
}

TEST_F(DeviceCache, AChannelBehindARecorderIsKnownByThatRecorder)
{
    // Moves the camera's serial into SuperSerial and gives the channel a name of its own. The
    // entry must be filed under the recorder's serial, so the channel's own is unknown.
    device.SuperSerial = std::exchange(device.DevSerial, "CHANNEL01");
    EXPECT_EQ(cache.GetDevNetType(device), LAN_NET);
    EXPECT_EQ(Status(), DirectStatus::Lan);
    EXPECT_EQ(cache.DevSupportDirect("CHANNEL01"), DirectStatus::Unknown);
}

TEST_F(DeviceCache, TheSweepNoticesADeviceThatHasJoinedTheLan)
{
    LetTheFirstSweepPass();
    camera.SetRoutes({Route::Relay});
    EXPECT_EQ(cache.GetDevNetType(device), kNatType);
    camera.SetRoutes({Route::Direct});

    const auto start = WPX_Clock::now();
    ASSERT_TRUE(JumpUntil(10s, [&] { return switches > 0; }));
    // The first sweep is over, so the device's move is noticed by a later one, which must not come
    // within four minutes.
    EXPECT_GT(WPX_Clock::now() - start, 4min);
    EXPECT_EQ(Status(), DirectStatus::Lan);

    // Lets the sweep test the device further while it stays in the LAN, so a repeated report would
    // have had its chance.
    ASSERT_TRUE(JumpUntil(10s, [&] { return Checks() >= 4; }));
    EXPECT_EQ(switches, 1) << "a device that stays in the LAN is no news";
}

TEST_F(DeviceCache, RegisteredDevicesAreCheckedAtOnceAndAgainAfterAClear)
{
    const auto registration = [&](const std::string& items) {
        return cache.CheckAllDeviceNetInfo((R"({"deviceInfoArray": )" + items + "}").c_str());
    };
    // A null list counts as empty and succeeds; an object in place of the list is an error.
    EXPECT_EQ(registration("null"), 0);
    EXPECT_EQ(registration("{}"), QV_ERROR_JSON_PARSE);

    for (const int port : {9010, 9020})
    {
        // The 5 is no device and makes the call fail, yet the valid items before it are still
        // checked. The second round uses another port, so its result cannot stem from the first.
        EXPECT_EQ(registration("[" + Registration(port) + "," + Registration(1) + ", 5]"),
                  QV_ERROR_JSON_PARSE);
        ASSERT_TRUE(Eventually([&] { return Status() == DirectStatus::Lan; }));
        // The list names the same serial twice; the last request must have gone to the port of the
        // first item, not to port 1.
        EXPECT_EQ(camera.Last(Call::BasicInfo)["server"], "192.168.1.64:" + std::to_string(port));
        // Null clears all entries, where a serial clears one.
        cache.ClearDevInfo(nullptr);
        EXPECT_EQ(Status(), DirectStatus::Unknown);
    }
}

TEST_F(DeviceCache, APreConnectedRecorderStandsForAllItsChannels)
{
    cache.AddPreConnDevice({.MaxChannel = 4, .Channel = 1, .Serial = "RECORDER"});
    cache.AddPreConnDevice({.MaxChannel = 1, .Channel = 1, .Serial = "DOOR"});
    // With a MaxChannel of 1 the entry covers its own channel and no other.
    EXPECT_FALSE(cache.FindPreConnDevice("DOOR", 3));

    // Any channel of the recorder finds the entry, but it is removed through the channel it was
    // added with, which is 1.
    cache.RemovePreConnDevice("RECORDER", 3);
    EXPECT_TRUE(cache.FindPreConnDevice("RECORDER", 3));
    cache.RemovePreConnDevice("RECORDER", 1);
    EXPECT_FALSE(cache.FindPreConnDevice("RECORDER", 1));
    EXPECT_TRUE(cache.FindPreConnDevice("DOOR", 1));
}
} // namespace
