#include "host/RecordedPlay.h"
#include "support/LogCapture.h"

#include <corva.h>
#include <pugixml.hpp>

using testing::HasSubstr;

namespace {
constexpr int kRecordings = 120;
constexpr int kLength = 300; // seconds

// Back to back, so that each page ends where the next one's first file starts.
std::vector<cameras::Recording> Recordings()
{
    std::vector<cameras::Recording> recordings;
    for (int index = 0; index < kRecordings; ++index)
        recordings.push_back({At(index * kLength), At((index + 1) * kLength)});
    return recordings;
}

std::string AsRequestTime(std::string pageTime)
{
    std::erase_if(pageTime, [](char c) { return c == '-' || c == ':'; });
    return pageTime;
}

struct Search : HostTest
{
    Search() : HostTest({.recordings = Recordings(), .playbackPace = 8}) {}

    int Start(unsigned type, int from, int to, const std::string& device)
    {
        return QV_StartSearch_V17(session, host.ClientId(), type, device.c_str(), ServerJson().c_str(),
                                  At(from).c_str(), At(to).c_str());
    }
    int Start(unsigned type, int from = 0, int to = kRecordings * kLength)
    {
        return Start(type, from, to, DeviceJson(camera, R"({"ChannelSerial": "LENS<1>"})"));
    }

    // Reads the pages up to the last.
    std::vector<cameras::Recording> Found()
    {
        std::vector<cameras::Recording> found;
        for (bool finished = false; !finished;)
        {
            const Message message = host.Await(QV_MSG_SEARCH_PAGE, session);
            pugi::xml_document page;
            EXPECT_TRUE(page.load_string(message.text.c_str()));
            const pugi::xml_node list = page.child("FileList");
            for (const pugi::xml_node file : list.children("File"))
                found.push_back({AsRequestTime(file.child_value("StartTime")),
                                 AsRequestTime(file.child_value("StopTime"))});
            finished = list.child("BeFinish").text().as_bool();
            if (!finished)
                EXPECT_EQ(message.error, 0) << "only the device's last answer is flagged";
        }
        return found;
    }

    std::string OlderUrl() const
    {
        return "fileSearch://192.0.2.20:6500:alice:hunter2-secret/x://" + camera.Serial() + ":1:0:" + At(0) +
               ":" + At(60);
    }

    const int session = (host.Session(), host.NewSession()); // not 0, which could be any result
};

TEST_F(Search, ListsEachRecordingOnceAndOneOfThemIsPlayedToItsEnd)
{
    EXPECT_EQ(Start(QV_SEARCH_BY_TIME), session);
    const auto found = Found();
    ASSERT_EQ(std::ssize(found), kRecordings);
    for (int index = 0; index < kRecordings; ++index)
        EXPECT_EQ(found[index].start, At(index * kLength));
    EXPECT_EQ(camera.Count(Call::Search), 3);

    const cameras::Recording& chosen = found[70];
    const int start = 70 * kLength;
    host.PlayAndAwait(
        camera, {.session = session, .window = kOffScreenWindow, .type = QV_PLAY_PLAYBACK, .range = chosen});
    ASSERT_TRUE(Reaches(session, start));

    ASSERT_EQ(QV_Pause(session), 0);
    const int paused = ShownSecond(session);
    wpx::JumpClock(60s);
    ASSERT_EQ(QV_Seek(session, At(start + 100).c_str(), chosen.stop.c_str()), 0);
    host.Stream(session).AwaitMore(QV_DATA_STREAM, 20);
    EXPECT_NEAR(ShownSecond(session), paused, 1);
    ASSERT_EQ(QV_Resume(session), 0);
    ASSERT_TRUE(Reaches(session, start + 100));

    ASSERT_EQ(QV_VantrelCtrl(session, 4, nullptr, 0), 0);
    EXPECT_EQ(camera.Last(Call::Speed)["speed"], "4");
    ASSERT_TRUE(Reaches(session, start + 101));

    // Stepping through a whole second moves the time on the screen by one.
    ASSERT_EQ(QV_Seek(session, At(start).c_str(), chosen.stop.c_str()), 0);
    ASSERT_EQ(QV_VantrelCtrl(session, 5, nullptr, 0), 0);
    ASSERT_TRUE(Reaches(session, start));
    ASSERT_EQ(QV_FrameForward(session), 0);
    const int stepped = ShownSecond(session);
    for (int picture = 0; picture < 100; ++picture)
        ASSERT_EQ(QV_FrameForward(session), 0);
    ASSERT_TRUE(Reaches(session, stepped + 4));
    wpx::JumpClock(5s);
    host.Stream(session).AwaitMore(QV_DATA_STREAM, 20);
    EXPECT_LE(ShownSecond(session), stepped + 5);

    ASSERT_EQ(QV_Resume(session), 0);
    EXPECT_EQ(QV_GetScale(session), 1);
    ASSERT_EQ(QV_Seek(session, At(start + kLength - 2).c_str(), chosen.stop.c_str()), 0);
    host.AwaitJumping(10ms, QV_MSG_PLAYBACK_ENDED, session);
    host.Await(QV_MSG_PLAY_STOPPED, session);
    EXPECT_TRUE(host.Received(QV_MSG_PLAY_EXCEPTION).empty());
}

TEST_F(Search, APageIsOneLineOfXml)
{
    Start(QV_SEARCH_BY_TIME, 0, 1);
    const Message page = host.Await(QV_MSG_SEARCH_PAGE);
    EXPECT_EQ(page.error, 1);
    EXPECT_THAT(page.text, testing::MatchesRegex(
                               R"(<\?xml version="1.0" encoding="utf-8"\?><FileList><File>)"
                               "<FileName>[^<]+</FileName><StartTime>2024-01-05T10:00:00Z</StartTime>"
                               "<StopTime>2024-01-05T10:05:00Z</StopTime><FileSize>[0-9]+</FileSize>"
                               "<FileType>[0-9]+</FileType></File>"
                               "<SearchTime>20240105T100000Z-20240105T100001Z</SearchTime>"
                               "<BeFinish>1</BeFinish><Serial>LENS&lt;1&gt;</Serial><Channel>1</Channel>"
                               "</FileList>"));

    Start(QV_SEARCH_BY_TIME, 40'000, 41'000, DeviceJson(camera));
    EXPECT_THAT(host.Await(QV_MSG_SEARCH_PAGE).text,
                testing::EndsWith("<FileList><SearchTime>20240105T210640Z-20240105T212320Z</SearchTime>"
                                  "<BeFinish>1</BeFinish><Serial></Serial><Channel>1</Channel></FileList>"));
}

TEST_F(Search, AMonthNamesItsDays)
{
    Start(QV_SEARCH_BY_MONTH);
    EXPECT_EQ(host.Await(QV_MSG_MONTH_SEARCH_DONE, session).AsJson(),
              JsonOf(R"({"DayList": "5", "SearchMonth": 1, "SearchYear": 2024, "iChannel": 1, "Serial": ")" +
                     camera.Serial() + "\"}"));
    EXPECT_EQ(camera.Count(Call::Search), 0);
}

TEST_F(Search, EachFailureIsOneMessageOfItsKind)
{
    const std::tuple<unsigned, Call, int> kinds[] = {
        {QV_SEARCH_BY_TIME, Call::Search, QV_MSG_SEARCH_FAILED},
        {QV_SEARCH_BY_MONTH, Call::SearchMonth, QV_MSG_MONTH_SEARCH_FAILED}};
    for (const auto& [type, query, failure] : kinds)
    {
        EXPECT_EQ(Start(type, 0, 1, "{"), session);
        EXPECT_EQ(host.Await(failure).error, QV_ERROR_JSON_PARSE);

        for (const Call refused : {Call::OperationCode, query})
        {
            cameras::TestCamera offline;
            offline.FailNext(refused, CORVA_ERROR_OFFLINE, cameras::kAlways);
            Start(type, 0, 1, DeviceJson(offline));
            EXPECT_EQ(host.Await(failure).error, QV_ERROR_CAS_DEVICE_UNAVAILABLE);
        }
    }
    host.Finish();
    EXPECT_EQ(host.Received(QV_MSG_SEARCH_FAILED).size(), 3u);
    EXPECT_EQ(host.Received(QV_MSG_MONTH_SEARCH_FAILED).size(), 3u);
    EXPECT_TRUE(host.Received(QV_MSG_SEARCH_PAGE).empty());
}

TEST_F(Search, AStopLetsARunningSearchEnd)
{
    EXPECT_EQ(QV_StopSearch(session), 0);
    camera.OnRequest(Call::Search, [&] { EXPECT_EQ(QV_StopSearch(session), 1); });
    Start(QV_SEARCH_BY_TIME);
    EXPECT_EQ(std::ssize(Found()), kRecordings);
}

TEST_F(Search, TheOlderSearchNeedsTheFactoryPassword)
{
    const LogCapture log;
    const std::string url = OlderUrl();
    for (const bool stored : {false, true})
    {
        if (stored)
            QV_SetDevPwd_V16(camera.Serial().c_str(), "alice", "another");
        EXPECT_EQ(QV_StartSearch(session, url.c_str(), "text"), session);
        const Message refusal = host.Await(QV_MSG_SEARCH_FAILED);
        EXPECT_EQ(refusal.error, QV_ERROR_PASSWORD_REFUSED);
        EXPECT_EQ(refusal.text, url);
    }

    EXPECT_EQ(QV_StartSearch(session, "", "text"), -1);
    QV_StartSearch(session, url.substr(0, url.rfind(':')).c_str(), "text");
    EXPECT_TRUE(Eventually([&] { return log.Contains("解析URL出错"); }));
    EXPECT_FALSE(log.Contains("hunter2"));
}

TEST_F(Search, TheOlderSearchSendsAPageASecondUntilItIsStopped)
{
    const LogCapture log;
    QV_SetDevPwd_V16(camera.Serial().c_str(), "alice", "80716");
    const auto start = WPX_Clock::now();
    QV_StartSearch(session, OlderUrl().c_str(), "text");

    const std::string first = host.Await(QV_MSG_SEARCH_PAGE).text;
    EXPECT_THAT(first, HasSubstr("<FileList><File><FileName></FileName><StartTime>2024-01-05T10:00:00Z"));
    EXPECT_THAT(first, testing::EndsWith("100100Z</SearchTime><BeFinish>0</BeFinish></FileList>"));
    EXPECT_THAT(host.AwaitJumping(50ms, QV_MSG_SEARCH_PAGE).text, testing::Not(HasSubstr("2024-01-05")));

    // The stop task raises this flag, and runs only once the search has ended.
    EXPECT_EQ(QV_StopSearch(session), 1);
    EXPECT_TRUE(Eventually([&] { return log.Contains("Set active exit flag"); }));
    EXPECT_LE(std::ssize(host.Received(QV_MSG_SEARCH_PAGE)), 1 + (WPX_Clock::now() - start) / 1s);
}
} // namespace
