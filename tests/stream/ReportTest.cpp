#include "StreamFixture.h"

#include "stream/PreConnStat.h"
#include "stream/StatisticsMgr.h"

using testing::ElementsAre;

namespace {
TEST(Report, NamesTheRouteAndEmbedsItsDetails)
{
    const struct
    {
        StreamMethod method;
        bool v17;
        DirectKind kind;
        int type;
        const char* name;
    } cases[] = {
        {StreamMethod::PsiaV16, false, DirectKind::Lan, 1, "PSIA_LAN_V16"},
        {StreamMethod::Relay, false, DirectKind::Lan, 4, "VTDU_V16"},
        {StreamMethod::Direct, true, DirectKind::Upnp, 6, "DIRECT_UPNP_V17"},
        {StreamMethod::Proxy, true, DirectKind::Upnp, 8, "VTDU_V17"},
        {StreamMethod::ReverseDirect, true, DirectKind::Lan, 11, "DIRECT_REVERSE"},
        {StreamMethod::Demo, true, DirectKind::Lan, 12, "METHOD_UNKNOW"},
    };
    for (const auto& test : cases)
    {
        CStatisticsMgr reports;
        ASSERT_EQ(reports.Init(ReportKind::Live), 0);
        EXPECT_EQ(static_cast<int>(reports.SetStreamMethod(test.method, test.v17, test.kind)), test.type);
        reports.Report()->SetStreamDetail(R"({"b":3})");
        const Json::Value report = JsonOf(reports.GetStatJson());
        EXPECT_EQ(report["Type"], test.type);
        EXPECT_EQ(report[test.name]["b"], 3);
    }
}

TEST(Report, KeepsTheFirstDetailAndSurvivesTextsThatAreNoJson)
{
    CPlayRealStat live;
    live.SetTimeDetail("no json");
    live.AddDetail("SwitchInfo", R"({"Cost":1})");
    live.AddDetail("SwitchInfo", R"({"Cost":2})");
    live.AddDetail("Broken", "{");

    const std::string text = live.GetStatJson();
    EXPECT_EQ(text.find('\n'), text.size() - 1);
    const Json::Value report = JsonOf(text);
    EXPECT_THAT(report.getMemberNames(),
                ElementsAre("CltNatType", "DevNatType", "Err", "ErrDesc", "InternetIp", "OpId", "Ret",
                            "Strategy", "SwitchInfo", "TimeDetail", "Type", "drtid", "seq"));
    EXPECT_EQ(report["TimeDetail"], "no json");
    EXPECT_EQ(report["SwitchInfo"]["Cost"], 1);
}

TEST(Report, OfADownloadNeedsAPlaybackReport)
{
    CStatisticsMgr reports;
    const auto fill = [&] {
        reports.SetPlayBackId(77);
        reports.SetPlayBackMethod(StreamMethod::Direct, true, DirectKind::Lan);
        reports.SetPlayBackMode(2);
        reports.SetPlayBackRet(ReportResult::Failure);
        reports.SetPlayBackRate(640);
        reports.SetPlayBackErr(2041);
        reports.SetPlayBackSource(2);
        return reports.GetPlayBackStatJson();
    };
    ASSERT_EQ(reports.Init(ReportKind::Live), 0);
    EXPECT_EQ(fill(), "");

    ASSERT_EQ(reports.Init(ReportKind::PlayBack), 0);
    EXPECT_THAT(fill(), testing::MatchesRegex(
                            R"(."Comment":"","Err":2041,"Id_D":77,"InternetIp":"[0-9.]*","Mode":2,)"
                            R"("Rate":640,"ReqDown":"","Ret":2,"Stream":"","Type":5,"source":2..)"));

    EXPECT_EQ(reports.Init(ReportKind::None), -1);
    EXPECT_EQ(fill() + reports.GetStatJson(), "");
}

TEST(Report, KeepsTheValuesOfItsOwnKindWithoutWritingThem)
{
    CStatisticsMgr reports;
    const auto fillChangesNoText = [&](ReportKind kind) {
        reports.Init(kind);
        const std::string before = reports.GetStatJson();
        reports.SetRealPlayStartType(4);
        reports.SetRealPlayClientNatType(3);
        reports.SetRealPlayDevNatType(2);
        reports.SetRealPlayAttempt(1);
        reports.SetPlayBackStartType(5);
        reports.SetPlayBackRange(10, 20);
        return reports.GetStatJson() == before;
    };
    EXPECT_TRUE(fillChangesNoText(ReportKind::Live));
    const CPlayRealStat& live = *reports.LiveReport();
    EXPECT_THAT((std::array{live.startType, live.clientNatType, live.devNatType, live.attempt}),
                ElementsAre(4, 3, 2, 1));

    EXPECT_TRUE(fillChangesNoText(ReportKind::PlayBack));
    CPlayBackStat& playback = *reports.PlayBackReport();
    playback.SetRangeList({{playback.range, {30, 40}}});
    EXPECT_THAT(playback.rangeList, ElementsAre("10-20", "30-40"));
}

TEST(Report, OfAPreConnectionBlamesTheFirstFailedStageAfterTheFirst)
{
    CPreConnStat punching;
    punching.SetErr(10297);
    punching.tid = std::string(100, 't');
    punching.stageTimes = {{.step = 0, .milliseconds = 4, .error = 10001}, {.step = 1, .milliseconds = 6}};
    Json::Value report = JsonOf(punching.GetStatJson());
    EXPECT_EQ(report["r"], 10297);
    EXPECT_EQ(report["r1"], 10001);
    EXPECT_EQ(report["t2"], 6);
    EXPECT_FALSE(report.isMember("t3"));
    EXPECT_EQ(report["tid"].asString().size(), 63);
    EXPECT_EQ(report["clientType"], 9);

    punching.stageTimes.push_back({.step = 2, .error = 10203});
    EXPECT_EQ(JsonOf(punching.GetStatJson())["r"], 10203);
}
} // namespace
