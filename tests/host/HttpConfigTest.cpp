#include "host/Host.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "support/Nginx.h"
#include "support/OlderDevice.h"
#include "support/Waiting.h"

namespace {
using testing::AllOf;
using testing::ElementsAre;
using testing::EndsWith;
using testing::HasSubstr;
using testing::IsEmpty;
using testing::StartsWith;

struct HttpConfig : HostTest
{
    OlderDevice device;
    char out[64] = "untouched";
};

TEST_F(HttpConfig, GetsPutsAndDeletesWithTheHostsCredentials)
{
    device.Answer("GET /a ", "<Old/>");
    device.Answer("PUT /a ", "");
    device.Answer("DELETE /a ", "", 204);
    const std::string url = device.Url("/a");

    EXPECT_EQ(QV_GetDevConfigInfo(url.c_str(), "dTpw", out, sizeof(out)), 0);
    EXPECT_STREQ(out, "<Old/>");
    EXPECT_EQ(QV_SetDevConfigInfo(url.c_str(), "dTpw", "<New/>and no more", 6), 0);
    EXPECT_EQ(QV_DeleteDevConfigInfo(url.c_str(), nullptr), 0);
    EXPECT_EQ(QV_SetDevConfigInfo(url.c_str(), "dTpw", "", 0), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BAD_ARGUMENT);

    const auto authorised = HasSubstr("Authorization: Basic dTpw\r\nConnection: keep-alive\r\n");
    EXPECT_THAT(device.Requests(), ElementsAre(authorised,
                                               AllOf(authorised, HasSubstr("Content-Type: application/xml"),
                                                     EndsWith("\r\n\r\n<New/>")),
                                               Not(HasSubstr("Authorization"))));
}

TEST_F(HttpConfig, AnAnswerLargerThanTheBufferIsCutToIt)
{
    const Nginx nginx;
    WriteFile(nginx.Root() / "large.xml", std::string(100000, 'x'));
    memset(out, '#', sizeof(out));
    EXPECT_EQ(QV_GetDevConfigInfo(nginx.Url(Nginx::Door::Tls, "/large.xml").c_str(), nullptr, out, 5), 0);
    EXPECT_EQ(std::string(out, 6), std::string("xxxx\0#", 6));
}

TEST_F(HttpConfig, EachAnswerHasItsResult)
{
    const std::string body(2000, 'x');
    const struct
    {
        std::string answer;
        int result;
        int error;
        size_t length;
    } cases[] = {
        {"HTTP/1.1 401 Unauthorized\r\n\r\nno", 401, 401, 0},
        {"HTTP/1.1 404 Not Found\r\n\r\nno", 404, 404, 0},
        {"HTTP/1.1 200 OK\r\ncontent-length: 1500\r\n\r\n" + body, 0, 0, 1500},
        {"HTTP/1.1 200 OK\r\n\r\n" + body, 0, 0, 1024},
        {"HTTP/1.1 200 OK\r\nContent-Length: -7\r\n\r\n" + body, 0, 0, 1024},
        {"HTTP/1.1 200 OK\r\nContent-Length: 99999999999999\r\n\r\n" + body, 0, 0, 2000},
        {"nonsense\r\n\r\n", -1, QV_ERROR_RECEIVE, 0},
        {"", -1, QV_ERROR_RECEIVE, 0},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.answer.substr(0, 60));
        const ScriptedServer server(each.answer);
        std::vector<char> text(4096, '#');
        EXPECT_EQ(QV_GetDevConfigInfo(server.Url().c_str(), nullptr, text.data(), text.size()), each.result);
        EXPECT_EQ(strnlen(text.data(), text.size()), each.length);
        if (each.result != 0)
            EXPECT_EQ(QV_GetLastError(), each.error);
    }
}

TEST_F(HttpConfig, ABodyThatStallsGivesTheStatusAndAnError)
{
    std::atomic<bool> returned = false;
    const ScriptedServer server([&](ScriptedServer::Peer& peer) {
        peer.ReadRequest();
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\nhalf");
        EXPECT_TRUE(JumpUntil(100ms, [&] { return returned.load(); }));
    });
    EXPECT_EQ(QV_GetDevConfigInfo(server.Url().c_str(), nullptr, out, sizeof(out)), 200);
    returned = true;
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_RECEIVE);
    EXPECT_STREQ(out, "");
}

TEST_F(HttpConfig, ABodyThatTricklesInIsCutOffByTheTimeOut)
{
    std::atomic<bool> returned = false;
    const ScriptedServer server([&](ScriptedServer::Peer& peer) {
        peer.ReadRequest();
        peer.Send("HTTP/1.1 200 OK\r\nContent-Length: 9\r\n\r\n1");
        // Each byte comes well within the time-out of the one before it.
        for (const char byte : std::string_view("23456789"))
        {
            wpx::JumpClock(2s);
            if (returned || !peer.Send({&byte, 1}))
                break;
            std::this_thread::sleep_for(20ms);
        }
        peer.WaitForClose();
    });
    EXPECT_EQ(QV_GetDevConfigInfo(server.Url().c_str(), nullptr, out, sizeof(out)), 200);
    returned = true;
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_RECEIVE);
    EXPECT_STREQ(out, "");
}

TEST_F(HttpConfig, TheLanCheckComparesTheDevicesSerial)
{
    const auto check = [](int port) { return QV_CheckIsInLan("127.0.0.1", port, "u", "p", "Cam42", 30000); };
    const struct
    {
        const char* body;
        int status;
        int result;
        int error;
    } cases[] = {
        {"<DeviceInfo><serialNumber>Cam42</serialNumber></DeviceInfo>", 200, 0, 0},
        {"<DeviceInfo><serialNumber>CAM42</serialNumber></DeviceInfo>", 200, -1, 0},
        {"", 401, QV_LAN_CREDENTIALS_REFUSED, 401},
        {"<DeviceInfo/>", 200, -1, QV_ERROR_XML_CONTENT},
        {"<DeviceInfo><serialNumber>Cam42", 200, -1, QV_ERROR_XML_PARSE},
        {"<DeviceInfo><serialNumber>Cam42</serialNumber></DeviceInfo>", 404, -1, QV_ERROR_XML_PARSE},
    };
    for (const auto& each : cases)
    {
        SCOPED_TRACE(each.body);
        device.Answer("GET /PSIA/System/deviceInfo ", each.body, each.status);
        EXPECT_EQ(check(device.Port()), each.result);
        EXPECT_EQ(QV_GetLastError(), each.error);
    }
    EXPECT_THAT(device.Requests().front(), HasSubstr("Basic dTpw\r\n"));
    EXPECT_EQ(check(LoopbackPort().Number()), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_CONNECT);
}

constexpr char kAccepted[] = "<TRVSPMessage><Status>200</Status></TRVSPMessage>";
constexpr char kQuery[] = "QUERYSTATUSNOTIFY";

struct Kestra : HttpConfig
{
    Kestra() { device.Answer("FORMATDISK", kAccepted); }

    std::string Url(const std::string& password = kFactoryPassword) const
    {
        return "KestraConfig://127.0.0.1:" + std::to_string(device.Port()) + ":owner:" + password + ":" +
               camera.Serial() + ":cmd";
    }

    // The second of two disks.
    void SetDisk(int state, int rate = 0, int count = 2)
    {
        device.Answer(kQuery, "<R><Status>200</Status><Params><DiskStatus><DiskNum>" + std::to_string(count) +
                                  "</DiskNum><Disk1>0</Disk1><Disk2>" + std::to_string(state) +
                                  "</Disk2><FormatRate>" + std::to_string(rate) +
                                  "</FormatRate></DiskStatus></Params></R>");
    }

    int Arm(const std::string& url) { return QV_SetDevDefense(url.c_str(), "A&B", 1, nullptr); }
    int Format(const std::string& url) { return QV_FormatDisk(url.c_str(), 2, nullptr); }
    int Progress() const { return QV_GetFormatProgress(Url().c_str(), 0, nullptr); }

    bool Reaches(int progress) const
    {
        return JumpUntil(50ms, [&] { return Progress() == progress; });
    }

    const std::string authorisation = "Basic " + Credentials("owner", kFactoryPassword) + "\r\n";
};

TEST_F(Kestra, ArmsByPostingTheCommandAndRemembersThePassword)
{
    const LogCapture log;
    device.Answer("ENABLEDEFENSE", kAccepted);
    EXPECT_EQ(host.Await(QV_MSG_DEFENCE_FAILED, Arm(Url(kPasswordMarker))).error, QV_ERROR_PASSWORD_REFUSED);

    const int id = Arm(Url());
    const Message done = host.Await(QV_MSG_DEFENCE_DONE, id);
    EXPECT_EQ(done.error, 0);
    EXPECT_EQ(done.text, camera.Serial());
    EXPECT_THAT(
        device.Requests(),
        ElementsAre(AllOf(
            StartsWith("POST /cmd HTTP"), HasSubstr(authorisation),
            EndsWith(
                "\r\n\r\n<?xml version=\"1.0\" encoding=\"utf-8\"?><TRVSPMessage><Version>0.1</Version><Sequence>" +
                std::to_string(id - 1) +
                "</Sequence><CommandType>REQUEST</CommandType><Command>ENABLEDEFENSE</Command>"
                "<Params><Type>A&amp;B</Type><Status>1</Status></Params></TRVSPMessage>"))));

    host.Await(QV_MSG_DEFENCE_DONE, Arm(Url(kPasswordMarker)));
    EXPECT_THAT(device.Requests().back(), HasSubstr(authorisation));

    host.Await(QV_MSG_DEFENCE_FAILED, Arm("KestraConfig://127.0.0.1:owner:80716:serial:cmd"));
    EXPECT_EQ(QV_DeleteDevConfigInfo(("KestraConfig:99999/" + Url()).c_str(), nullptr), -1);
    EXPECT_FALSE(log.Contains(":80716"));
}

TEST_F(Kestra, EachRefusalHasItsError)
{
    const struct
    {
        std::string url;
        const char* reply;
        int status;
        int error;
        const char* text = nullptr; // what stands between the last two colons, when not the serial
    } cases[] = {
        {Url("other"), kAccepted, 200, QV_ERROR_PASSWORD_REFUSED},
        {"KestraConfig://127.0.0.1:80:owner:80716:serial", kAccepted, 200, QV_ERROR_BAD_URL, "80716"},
        {Url(std::string(64, 'p')), kAccepted, 200, QV_ERROR_BAD_URL},
        {Url(), "<R><Status>801</Status></R>", 200, QV_ERROR_DEVICE_UNAVAILABLE},
        {Url(), "<R/>", 200, QV_ERROR_XML_CONTENT},
        {Url(), kAccepted, 500, 500},
    };
    for (const auto& each : cases)
    {
        device.Answer("ENABLEDEFENSE", each.reply, each.status);
        const Message failure = host.Await(QV_MSG_DEFENCE_FAILED, Arm(each.url));
        EXPECT_EQ(failure.error, each.error) << each.url;
        EXPECT_EQ(failure.text, each.text ? each.text : camera.Serial());
    }
    EXPECT_EQ(device.Requests().size(), 3);

    for (const std::string& tooLong :
         {Url() + std::string(255, 'c'), "KestraConfig:" + std::string(64, 's') + ":c"})
    {
        EXPECT_EQ(Arm(tooLong), -1);
        EXPECT_EQ(QV_GetLastError(), QV_ERROR_BAD_ARGUMENT);
    }
    host.Finish();
    EXPECT_THAT(host.Received(QV_MSG_COMMAND_ERROR_REPORT), testing::IsEmpty());
}

TEST_F(Kestra, TheConfigurationRequestsBecomeCommands)
{
    device.Answer("POST", "<Status>200</Status>" + std::string(20000, 'x'));
    EXPECT_EQ(QV_GetDevConfigInfo(Url().c_str(), "ignored", out, 23), 0);
    EXPECT_STREQ(out, "<Status>200</Status>xx");
    EXPECT_EQ(QV_SetDevConfigInfo(Url().c_str(), nullptr, "<Reboot/>", 9), 0);
    EXPECT_THAT(device.Requests(authorisation),
                ElementsAre(EndsWith("\r\n\r\n"), EndsWith("\r\n\r\n<Reboot/>")));
}

TEST_F(Kestra, AFormatIsFollowedToItsEndWithTheStoredPassword)
{
    EXPECT_EQ(Progress(), -1);
    ASSERT_EQ(QV_SetDevPwd_V16(camera.Serial().c_str(), "owner", kFactoryPassword), 0);
    SetDisk(2);
    const Message started = host.Await(QV_MSG_FORMAT_STARTED, Format(Url(kPasswordMarker)));
    EXPECT_EQ(started.error, 0);
    EXPECT_EQ(started.text, camera.Serial());
    EXPECT_THAT(device.Requests("FORMATDISK"),
                ElementsAre(HasSubstr("<Params><DiskNum>2</DiskNum></Params>")));
    EXPECT_EQ(Progress(), 0);

    SetDisk(3, 40);
    EXPECT_TRUE(Reaches(40));
    for (const char* unreadable : {"<Status>200</Status><", "<Status>200</Status>"})
    {
        device.Answer(kQuery, unreadable);
        const size_t polls = device.Requests(kQuery).size();
        EXPECT_TRUE(JumpUntil(50ms, [&] { return device.Requests(kQuery).size() > polls + 1; }));
        EXPECT_EQ(Progress(), 40);
    }
    SetDisk(0);
    EXPECT_TRUE(Reaches(101));
    EXPECT_EQ(device.Requests(authorisation).size(), device.Requests("POST").size());
    EXPECT_THAT(host.Types(started.session), ElementsAre(QV_MSG_FORMAT_STARTED));
}

TEST_F(Kestra, AMissingOrBusyDiskIsNotFormatted)
{
    SetDisk(0, 0, /*count=*/0);
    EXPECT_EQ(host.Await(QV_MSG_FORMAT_REFUSED, Format(Url())).error, QV_ERROR_NO_DISK);
    SetDisk(3, 40);
    EXPECT_EQ(host.Await(QV_MSG_FORMAT_REFUSED, Format(Url())).error, QV_ERROR_DISK_FORMATTING);
    EXPECT_THAT(device.Requests("FORMATDISK"), IsEmpty());

    SetDisk(1);
    device.Answer("FORMATDISK", "<Status>403</Status>");
    EXPECT_EQ(host.Await(QV_MSG_FORMAT_FAILED, Format(Url())).error, 403);
    EXPECT_EQ(Progress(), -1);
}

TEST_F(Kestra, AFormatThatGoesWrongIsReportedAndFallsBackTo0)
{
    const struct
    {
        std::function<void()> fault;
        int message;
        int error;
    } cases[] = {
        {[&] { SetDisk(1); }, QV_MSG_FORMAT_MEDIUM_ERROR, QV_ERROR_DISK_MEDIUM},
        {[&] { SetDisk(0, 0, /*count=*/0); }, QV_MSG_FORMAT_REFUSED, QV_ERROR_NO_DISK},
        {[&] { SetDisk(9); }, QV_MSG_FORMAT_FAILED, QV_ERROR_DISK_ABNORMAL},
        {[&] { device.Answer(kQuery, "", 401); }, QV_MSG_FORMAT_FAILED, QV_ERROR_PASSWORD_REFUSED},
    };
    for (const auto& each : cases)
    {
        SetDisk(2);
        const int id = host.Await(QV_MSG_FORMAT_STARTED, Format(Url())).session;
        SetDisk(3, 10);
        ASSERT_TRUE(Reaches(10));
        each.fault();
        const Message failure = host.AwaitJumping(50ms, each.message, id);
        EXPECT_EQ(failure.error, each.error);
        EXPECT_EQ(failure.text, camera.Serial());
        EXPECT_EQ(Progress(), 0);
    }
}
} // namespace
