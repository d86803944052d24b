#include "core/Json.h"
#include "core/LastError.h"
#include "params/CloudPlayParam.h"
#include "params/DevInfoV17.h"
#include "params/JsonReader.h"
#include "params/LocalRecordDevInfo.h"
#include "params/P2PV3Config.h"
#include "params/ServerInfoV17.h"
#include "params/VoiceTalkInfo.h"
#include "params/XmlServerInfo.h"
#include "support/LogCapture.h"
#include "units/GetHDSignUnitMgr.h"

#include <corva.h>
#include <vantrel/errors.h>

#include <gmock/gmock.h>

namespace {
using testing::ElementsAre;
using testing::FieldsAre;
using testing::StrEq;

// No resolver is asked for a name with an empty label.
#define NO_SUCH_HOST "no..host"

TEST(JsonReader, EachKindTakesWhatItShould)
{
    constexpr std::nullopt_t no = std::nullopt;
    const struct
    {
        const char* value;
        std::optional<std::string> text;
        std::optional<int32_t> integer;
        std::optional<std::string> freeText;
        std::optional<uint32_t> freeUnsigned;
        std::optional<int32_t> freeSigned;
    } cases[] = {
        {"null", no, no, "", 0, 0},
        {"true", no, no, "true", 1, 1},
        {"false", no, no, "false", 0, 0},
        {R"("8000")", "8000", no, "8000", no, no},
        {"8000", no, 8000, no, 8000, 8000},
        {"-2147483648", no, INT32_MIN, no, no, INT32_MIN},
        {"2147483648", no, no, no, 2147483648U, no},
        {"4294967296", no, no, no, no, no},
        {"2.0", no, no, no, 2, 2},
        {"1e3", no, no, no, 1000, 1000},
        {"-2.7", no, no, no, no, -2},
        {"[]", no, no, no, no, no},
        {"{}", no, no, no, no, no},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.value);
        Json::Value root;
        ASSERT_TRUE(ParseJson(std::string(R"({"k":)") + each.value + "}", root));
        const auto readFree = [&]<class Field>(void (CJsonReader::*kind)(const char*, Field&)) {
            CJsonReader reader(root);
            Field field{};
            (reader.*kind)("k", field);
            return reader.Failed() ? std::nullopt : std::optional(field);
        };

        EXPECT_EQ(CJsonReader(root).Text("k"), each.text);
        EXPECT_EQ(CJsonReader(root).Integer("k"), each.integer);
        EXPECT_EQ(readFree.operator()<std::string>(&CJsonReader::FreeText), each.freeText);
        EXPECT_EQ(readFree(&CJsonReader::FreeUnsigned), each.freeUnsigned);
        EXPECT_EQ(readFree(&CJsonReader::FreeSigned), each.freeSigned);
    }
}

TEST(DeviceRecord, ABadDescriptionIsRefusedAndNotLogged)
{
    const LogCapture log;
    const std::string deep = R"({"Token":)" + std::string(5000, '[') + std::string(5000, ']') + "}";
    for (const char* json :
         {"", "null", "[]", R"({"PermanentKey": "hush-hush")",
          R"({"PermanentKey": "hush-hush", "CloseKeyAuth": "1"})", R"({"CloseKeyAuth": []})", deep.c_str()})
    {
        SetSDKLastError(QV_ERROR_NONE);
        DevInfoV17 device;
        EXPECT_EQ(ParserJsonDeviceInfo(json, device), -1);
        EXPECT_EQ(GetSDKLastError(), QV_ERROR_JSON_PARSE);
    }
    EXPECT_FALSE(log.Contains("hush"));
}

TEST(DeviceRecord, AValueOfAnotherTypeCountsAsAbsent)
{
    for (const char* json : {"{}", R"({"P2PVer": "3", "RetryNewP2P": true, "P2PSwitch": true, "IsEncrypt": 0,
                                      "Serial": 12345, "InnerCmdPort": "8000", "ClientVersion": 2, "ISP": -1})"})
    {
        DevInfoV17 device;
        ASSERT_EQ(ParserJsonDeviceInfo(json, device), 0);
        EXPECT_THAT(std::tie(device.P2PVer, device.RetryNewP2P, device.P2PSwitch, device.IsEncrypt,
                             device.Serial, device.InnerCmdPort, device.ClientVersion, device.ISP),
                    FieldsAre(2, false, false, true, "", 0, "1,0,0,0", 0));
    }
}

TEST(DeviceRecord, TakesTheValuesThatNeedCare)
{
    DevInfoV17 device;
    ASSERT_EQ(ParserJsonDeviceInfo(R"({"P2PSwitch": 5, "IsEncrypt": false, "CloseKeyAuth": 2.7, "ISP": 3,
                                       "TransProto": "TCP", "P2PCheckInterval": 9})",
                                   device),
              0);
    EXPECT_THAT(std::tie(device.P2PSwitch, device.IsEncrypt, device.CloseKeyAuth, device.ISP,
                         device.TransProto, device.P2PCheckInterval),
                FieldsAre(true, false, 2, 3, 1, 0));
}

TEST(ServerRecord, ResolvesItsAddressesAndKeepsTheOrderOfTheBackups)
{
    ServerInfoV17 server;
    ASSERT_EQ(ParserJsonServerInfo(R"({"vtmIP": ")" NO_SUCH_HOST R"(", "casIP": ")" NO_SUCH_HOST R"(",
        "stunIP": "localhost", "vtmBackups": [{"addr": "localhost", "port": 7000}, 5, null, {"port": "1"}]})",
                                   server),
              0);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_RESOLVE);
    EXPECT_THAT(std::tie(server.vtmIP, server.casIP, server.stunIP),
                FieldsAre(NO_SUCH_HOST, "", "127.0.0.1"));
    EXPECT_THAT(server.vtmBackups, ElementsAre(VtmAddr{"127.0.0.1", 7000}, VtmAddr{}, VtmAddr{}));

    for (const char* bad :
         {R"({"casPort": "8000"})", R"({"vtmPort": -1})", R"({"vtmIP": []})", R"({"userid": 5})"})
        EXPECT_EQ(ParserJsonServerInfo(bad, server), -1) << bad;
}

TEST(ServerRecord, TheFixedFormsKeepSixteenBitsOfAPortAndSkipBadEntries)
{
    ServerAddr cas{};
    ASSERT_EQ(ParserJsonServerInfo(R"({"casIP": "localhost", "casPort": 70000})", cas), 0);
    EXPECT_THAT(cas, FieldsAre(StrEq("127.0.0.1"), 4464));

    std::vector<ServerAddr> p2p;
    ASSERT_EQ(ParserJsonP2PServerInfo(R"({"ServerInfo": [{"ip": "192.0.2.1", "port": 1},
        {"ip": "192.0.2.2", "port": "2"}, {"port": 3}, {"ip": "192.0.2.4", "port": 4}]})",
                                      p2p),
              0);
    EXPECT_THAT(p2p, ElementsAre(FieldsAre(StrEq("192.0.2.1"), 1), FieldsAre(StrEq("192.0.2.4"), 4)));
    EXPECT_EQ(ParserJsonP2PServerInfo(R"({"ServerInfo": [7]})", p2p), -1);
}

TEST(ServerRecord, TheXmlFormSortsItsServersAndFallsBackToTheIp)
{
    XmlServerLists servers{.relay = {{"stale", 1}}};
    ASSERT_EQ(ParseXmlServerLists(R"(<ServerInfo>
        <Server type="STUN" domain="localhost" ip="192.0.2.1" port="1"/><Server type="stun" ip="192.0.2.2"/>
        <Server type="VTDU" domain=")" NO_SUCH_HOST R"(" ip="192.0.2.3" port="3"/></ServerInfo>)",
                                  servers),
              0);
    EXPECT_THAT(servers.stun, ElementsAre(FieldsAre("127.0.0.1", 1)));
    EXPECT_THAT(servers.relay, ElementsAre(FieldsAre("192.0.2.3", 3)));

    const LogCapture log;
    EXPECT_EQ(ParseXmlServerLists("<ServerInfo>\n <</ServerInfo>", servers), -1);
    EXPECT_TRUE(log.Contains("line:2, column:3")) << log.Text();
    EXPECT_EQ(servers.stun.size(), 1U);
}

TEST(OtherRecords, HaveTheirOwnDefaultsAndReplacements)
{
    CloudFileInfo file;
    ASSERT_EQ(ParserJsonCloudFileInfo(R"({"FileId": "short", "FileIdEx": 5})", file), 0);
    EXPECT_THAT(std::tie(file.FileId, file.StorageVer, file.VideoType), FieldsAre("short", 1, -1));
    ASSERT_EQ(ParserJsonCloudFileInfo(R"({"FileId": "short", "FileIdEx": "long"})", file), 0);
    EXPECT_EQ(file.FileId, "long");
    EXPECT_EQ(ParserJsonCloudFileInfo(R"({"Offset": 5})", file), -1);
    EXPECT_EQ(ParserJsonCloudFileInfo(R"({"Ticket": 5, "Serial": 5, "Channel": "1"})", file), 0);
    CloudServerInfo cloudServer;
    EXPECT_EQ(ParserJsonCloudServerInfo(R"({"CloudServerPort": "1"})", cloudServer), -1);

    LocalRecordDevInfo cover;
    ASSERT_EQ(ParserJsonLocalRecordDeviceInfo(R"({"RelayIp": ")" NO_SUCH_HOST R"("})", cover), 0);
    EXPECT_THAT(std::tie(cover.RelayIp, cover.Timeout), FieldsAre(NO_SUCH_HOST, 10000));

    VoiceTalkDeviceInfoV17 talkDevice;
    ASSERT_EQ(ParserJsonVoiceTalkDeviceInfoV17(R"({"Channel": true, "RealChannel": "2"})", talkDevice), 0);
    EXPECT_THAT(std::tie(talkDevice.Channel, talkDevice.RealChannel), FieldsAre(1, -1));
    EXPECT_EQ(ParserJsonVoiceTalkDeviceInfoV17(R"({"Channel": "1"})", talkDevice), -1);

    VoiceTalkServerInfoV17 talkServer;
    ASSERT_EQ(ParserJsonVoiceTalkServerInfoV17(R"({"ttsIP": "localhost"})", talkServer), 0);
    EXPECT_THAT(std::tie(talkServer.ttsIP, talkServer.UUID), FieldsAre("127.0.0.1", GetHDSign()));
}

TEST(P2PKeyRecord, ReadsUpToSixtyFourLowBytes)
{
    std::string seventy;
    std::vector<uint8_t> firstOfSeventy;
    std::vector<uint8_t> repeated;
    for (int number = 0; number < 70; ++number)
    {
        seventy += (number ? "," : "") + std::to_string(number);
        firstOfSeventy.push_back(number);
        repeated.push_back(number % 3 + 1);
    }

    const std::pair<std::string, std::vector<uint8_t>> cases[] = {
        {"[1, 2, 3]", {1, 2, 3}},
        {"300,-1,-,7x9,18446744073709551617", {44, 255, 0, 7, 1}},
        {"[]", {}},
        {"a,b", {}},
        {"[1,2,3,]", repeated},
        {seventy, firstOfSeventy},
    };
    for (auto [text, bytes] : cases)
    {
        P2PV3KeyConfig config;
        ASSERT_EQ(
            ParserJsonP2PV3Config(
                (R"({"secret": {"data": ")" + text + R"(", "saltIndex": "1", "version": 258}})").c_str(),
                config),
            0);
        bytes.resize(sizeof(config.data));
        EXPECT_THAT(config, FieldsAre(testing::ElementsAreArray(bytes), 0, 2)) << text;
    }

    P2PV3KeyConfig config;
    EXPECT_EQ(ParserJsonP2PV3Config("null", config), 0);
    EXPECT_EQ(ParserJsonP2PV3Config(R"({"secret": 1})", config), -1);
}
} // namespace
