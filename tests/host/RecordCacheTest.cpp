#include "host/Host.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <Rendix.h>
#include <corva.h>
#include <json/writer.h>

namespace {
namespace fs = std::filesystem;
using cameras::TestCamera;
using testing::ElementsAre;
using testing::IsEmpty;

// Worked out before the library runs: the thread sanitizer cannot see the lock inside mktime.
const int64_t kTenOClock = [] {
    std::tm time{.tm_hour = 10, .tm_mday = 5, .tm_year = 124, .tm_isdst = -1};
    return mktime(&time);
}();

// Times are seconds after ten o'clock of one day.
int64_t Epoch(int second)
{
    return kTenOClock + second;
}

std::string TimeText(int second)
{
    char text[32];
    snprintf(text, sizeof(text), "20240105T10%02d%02dZ", second / 60, second % 60);
    return text;
}

std::string RangeText(int begin, int end)
{
    return std::to_string(Epoch(begin)) + "-" + std::to_string(Epoch(end));
}

uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t word = 0;
    bytes.copy(reinterpret_cast<char*>(&word), sizeof(word), offset);
    return word;
}

constexpr int kPicturesASecond = 25;

// Nothing is recorded between the two.
const std::vector<cameras::Recording> kRecordings = {{TimeText(0), TimeText(100)},
                                                     {TimeText(120), TimeText(140)}};

cameras::Description Recorder(Route route, const char* key = "")
{
    return {.key = key, .routes = {route, Route::Relay}, .recordings = kRecordings, .playbackPace = 0};
}

// The index is the process's, so a test looks only at the records of its own camera.
struct RecordCache : HostTest
{
    explicit RecordCache(cameras::Description description = Recorder(Route::Relay))
        : HostTest(std::move(description))
    {
        QV_SetUserCacheDir(folder.parent_path().c_str());
        StartPlay();
    }

    void StartPlay()
    {
        host.PlayAndAwait(
            shown, {.window = kOffScreenWindow, .type = QV_PLAY_CACHED_PLAYBACK, .range = kRecordings[0]});
        host.Await(QV_MSG_PLAYBACK_REPORT);
    }

    int Ask(int kind, int begin, int end, std::string_view changes = "{}")
    {
        const bool cloud = kind == QV_RECORD_IN_CLOUD;
        const std::string record = cloud ? CloudFileJson(camera, {TimeText(begin), TimeText(end)}, changes)
                                         : DeviceJson(camera, changes);
        const std::string server = cloud ? CloudServerJson() : ServerJson();
        return QV_SetNextRecordInfo(host.Session(), host.ClientId(), kind, record.c_str(), server.c_str(),
                                    TimeText(begin).c_str(), TimeText(end).c_str());
    }

    Json::Value ExpectReport(int begin, int end, int result = 1, int error = QV_ERROR_NONE)
    {
        Json::Value report = host.Await(QV_MSG_PLAYBACK_REPORT, host.Session()).AsJson();
        EXPECT_EQ(report["ReqDown"], RangeText(begin, end));
        EXPECT_EQ(report["Ret"], result) << report;
        EXPECT_EQ(report["Err"], error) << report;
        return report;
    }

    // The ranges that the camera was asked for, each as its begin and end texts.
    std::vector<std::string> Asked(Route route) const
    {
        std::vector<std::string> asked;
        for (const cameras::Request& request : camera.Requests(route))
            asked.push_back(request["begin"] + request["end"]);
        return asked;
    }

    // Their bytes, once the header is found to describe the whole file.
    std::vector<std::string> Records() const
    {
        const std::string index = ReadFile(folder / "Index00.bin");
        EXPECT_EQ(index.size(), 16 + 160 * WordAt(index, 0));
        EXPECT_EQ(index.substr(4, 8), std::string(8, '\0'));
        std::vector<std::string> records;
        uint32_t total = 0;
        for (size_t at = 16; at < index.size(); at += 160)
        {
            total += WordAt(index, at + 156);
            if (&index[at + 4] == camera.Serial() + "_1")
                records.push_back(index.substr(at, 160));
        }
        EXPECT_EQ(WordAt(index, 12), total);
        return records;
    }

    void ExpectPiece(const std::string& record, int begin, int end, uint32_t state = 4) const
    {
        const std::string name = "cache_" + std::to_string(WordAt(record, 0)) + ".mp4";
        EXPECT_EQ(record.substr(68, 64), name + std::string(64 - name.size(), '\0'));
        EXPECT_EQ(WordAt(record, 132), Epoch(begin));
        EXPECT_EQ(WordAt(record, 136), Epoch(end - 1));

        const auto pictures = PicturesOfFile(folder / name);
        ASSERT_EQ(pictures.size(), (end - begin) * kPicturesASecond);
        EXPECT_TRUE(AreConsecutive(pictures));
        EXPECT_EQ(WordAt(record, 140), NumbersOf(pictures).front());
        EXPECT_EQ(WordAt(record, 144), NumbersOf(pictures).back());
        EXPECT_EQ(WordAt(record, 148), state);
        EXPECT_NEAR(WordAt(record, 152), WPX_TimeNowSeconds(), 600);
        EXPECT_GT(WordAt(record, 156), 0u);
    }

    const fs::path folder = MakeTempFolder() / "not" / "yet" / "cache";
    TestCamera shown;
};

struct EncryptedRecordCache : RecordCache, testing::WithParamInterface<int>
{
    EncryptedRecordCache() : RecordCache(Recorder(Route::Relay, "porch-key")) {}

    const Route route = GetParam() == QV_RECORD_IN_CLOUD ? Route::Cloud : Route::Relay;
};

TEST_P(EncryptedRecordCache, FetchesOnlyWhatIsMissingIntoFilesThatPlay)
{
    EXPECT_EQ(Ask(GetParam(), 4, 36), 0);
    const Json::Value report = ExpectReport(4, 36);
    EXPECT_EQ(report["Stream"], RangeText(4, 35));
    EXPECT_EQ(report["Type"], route == Route::Cloud ? 9 : 8);

    EXPECT_EQ(Ask(GetParam(), 4, 36), 0);
    EXPECT_EQ(Ask(GetParam(), 0, 40), 0);
    ExpectReport(0, 4);
    ExpectReport(35, 40);
    EXPECT_THAT(Asked(route), ElementsAre(TimeText(4) + TimeText(36), TimeText(0) + TimeText(4),
                                          TimeText(35) + TimeText(40)));

    const auto records = Records();
    ASSERT_EQ(records.size(), 3u);
    ExpectPiece(records[0], 4, 36);
    ExpectPiece(records[1], 0, 4);
    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(folder / &records[1][68]), PatternChecksums()));

    // Pieces under 30 seconds count for a request of just that length, and for no longer one.
    EXPECT_EQ(Ask(GetParam(), 0, 30), 0);
    EXPECT_EQ(Ask(GetParam(), 4, 40), 0);
    ExpectReport(35, 40);
}

TEST_P(EncryptedRecordCache, ADamagedFrameCostsOnlyThePicturesUpToTheNextKeyFrame)
{
    camera.DamageNextAfter(route, 30);
    EXPECT_EQ(Ask(GetParam(), 0, 30), 0);
    ExpectReport(0, 30);

    const auto records = Records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(WordAt(records[0], 132), Epoch(0));
    EXPECT_EQ(WordAt(records[0], 136), Epoch(29));
    const std::string file = folder / &records[0][68];
    const std::vector<uint32_t> numbers = NumbersOf(PicturesOfFile(file));
    ASSERT_EQ(numbers.size(), 30 * kPicturesASecond - 20);
    EXPECT_EQ(numbers[30], numbers[29] + 21);
    EXPECT_EQ(FrameChecksums(file).size(), numbers.size());
}
INSTANTIATE_TEST_SUITE_P(From, EncryptedRecordCache,
                         testing::Values(QV_RECORD_ON_DEVICE, QV_RECORD_IN_CLOUD));

TEST_F(RecordCache, ASeamOfOneSecondBetweenTwoPiecesIsNotFetched)
{
    Ask(QV_RECORD_ON_DEVICE, 0, 40);
    EXPECT_EQ(ExpectReport(0, 40)["Stream"], RangeText(0, 39));
    Ask(QV_RECORD_ON_DEVICE, 40, 80);
    EXPECT_EQ(ExpectReport(40, 80)["Stream"], RangeText(40, 79));
    Ask(QV_RECORD_ON_DEVICE, 0, 90);
    ExpectReport(79, 90);
    EXPECT_EQ(camera.Count(Route::Relay), 3);
}

TEST_F(RecordCache, RefusesWhatIsNotWorthCachingAndRecordsNothing)
{
    EXPECT_EQ(Ask(QV_RECORD_ON_DEVICE, 0, 29), -1);
    EXPECT_EQ(Ask(3, 0, 40), -1);

    const fs::path recording = folder / "recording.mp4";
    EXPECT_EQ(QV_StartSave(host.Session(), recording.c_str(), 2), 0);
    host.FastForward(25);
    EXPECT_EQ(QV_GetRecordFileSize(host.Session()), 0);
    ASSERT_EQ(QV_InitLib(nullptr), -1); // which leaves a code that the stop keeps
    EXPECT_EQ(QV_StopSave(host.Session()), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_WRONG_ORDER);
    EXPECT_FALSE(exists(recording));

    // Nor does the play give its player a stream.
    int size[2];
    EXPECT_EQ(QV_GetPictureSize(host.Session(), &size[0], &size[1]), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_BASE_PLAYER + int{RNDX_ERROR_NO_PICTURE});
    EXPECT_EQ(QV_RefreshPlay(host.Session()), -1);

    host.StopAndAwait();
    EXPECT_EQ(Ask(QV_RECORD_ON_DEVICE, 0, 40), -1);
    EXPECT_THAT(camera.Attempts(), IsEmpty());
}

TEST_F(RecordCache, ALeapInTheRecordingBeginsAFurtherFile)
{
    Ask(QV_RECORD_ON_DEVICE, 96, 126);
    ExpectReport(96, 126, 1, QV_ERROR_DOWNLOAD_SPLIT);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    ExpectPiece(records[0], 96, 100, /*state=*/1);
    ExpectPiece(records[1], 120, 126);
}

TEST_F(RecordCache, WhereTheFileAfterALeapCannotBeMadeTheFileBeforeGoesOn)
{
    Ask(QV_RECORD_ON_DEVICE, 0, 40);
    ExpectReport(0, 40);
    const fs::path blocked = folder / ("cache_" + std::to_string(WordAt(Records().back(), 0) + 2) + ".mp4");
    create_directory(blocked);

    Ask(QV_RECORD_ON_DEVICE, 96, 126);
    ExpectReport(96, 126);
    const auto records = Records();
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(WordAt(records[1], 132), Epoch(96));
    EXPECT_EQ(WordAt(records[1], 136), Epoch(125));
    EXPECT_EQ(WordAt(records[1], 148), 4u);
    const fs::path file = folder / &records[1][68];
    constexpr int kBothSides = (100 - 96 + 126 - 120) * kPicturesASecond;
    EXPECT_EQ(PicturesOfFile(file).size(), kBothSides);
    EXPECT_EQ(FrameChecksums(file).size(), kBothSides);

    // Both pieces count as cached.
    remove(blocked);
    Ask(QV_RECORD_ON_DEVICE, 96, 126);
    Ask(QV_RECORD_ON_DEVICE, 0, 50);
    ExpectReport(39, 50);
    EXPECT_THAT(Asked(Route::Relay), ElementsAre(TimeText(0) + TimeText(40), TimeText(96) + TimeText(126),
                                                 TimeText(39) + TimeText(50)));
}

TEST_F(RecordCache, TheRestOfARangeIsFetchedForAsLongAsThatBringsSomething)
{
    Ask(QV_RECORD_IN_CLOUD, 136, 170);
    ExpectReport(136, 170, 2, QV_ERROR_DOWNLOAD_INCOMPLETE);
    ExpectReport(139, 170, 2, QV_ERROR_DOWNLOAD_INCOMPLETE);

    camera.CutNextAfter(Route::Cloud, 0);
    Ask(QV_RECORD_IN_CLOUD, 0, 30);
    ExpectReport(0, 30, 2, QV_ERROR_DOWNLOAD_INCOMPLETE);
    Ask(QV_RECORD_IN_CLOUD, 104, 134);
    ExpectReport(104, 134, 1, QV_ERROR_DOWNLOAD_LATE_START);
    EXPECT_EQ(camera.Count(Route::Cloud), 4);
}

TEST_F(RecordCache, TheRelaysTimeLimitEndsADownload)
{
    Ask(QV_RECORD_ON_DEVICE, 0, 60, R"({"VtduTimeLimit": 3})");
    EXPECT_EQ(ExpectReport(0, 60, 1, QV_ERROR_STOPPED)["Stream"], RangeText(0, 4));
    EXPECT_EQ(camera.Links(Route::Relay), 0);
}

TEST_F(RecordCache, TheEndOfThePlayEndsADownloadThatRunsOrStillOpens)
{
    camera.SilenceNext(Route::Cloud, TestCamera::After::Open);
    Ask(QV_RECORD_IN_CLOUD, 0, 60);
    ASSERT_TRUE(camera.AwaitLinks(Route::Cloud, 1));
    host.StopAndAwait();
    EXPECT_EQ(host.Await(QV_MSG_PLAYBACK_REPORT).AsJson()["Ret"], 2);
    EXPECT_EQ(camera.Count(Route::Cloud), 1);

    StartPlay();
    camera.SilenceNext(Route::Cloud, TestCamera::After::Header);
    Ask(QV_RECORD_IN_CLOUD, 0, 60);
    ASSERT_TRUE(Eventually([&] { return exists(folder / "Index00.bin"); }));
    EXPECT_EQ(WordAt(Records().at(0), 148), 1u);
    host.StopAndAwait();
    ExpectReport(0, 60, 1, QV_ERROR_STOPPED);
    EXPECT_EQ(camera.Links(Route::Cloud), 0);
}

TEST_F(RecordCache, AFileThatCannotBeWrittenDoesNotCountAsCached)
{
    Ask(QV_RECORD_IN_CLOUD, 136, 166);
    ExpectReport(136, 166, 2, QV_ERROR_DOWNLOAD_INCOMPLETE);
    ExpectReport(139, 166, 2, QV_ERROR_DOWNLOAD_INCOMPLETE);
    const uint32_t next = WordAt(Records().back(), 0) + 1;
    fs::create_symlink("/dev/full", folder / ("cache_" + std::to_string(next) + ".mp4"));

    Ask(QV_RECORD_IN_CLOUD, 0, 30);
    ExpectReport(0, 30, 2, QV_ERROR_FILE_WRITE);
    EXPECT_EQ(WordAt(Records().back(), 136), 0u);
}

// The cache folder is the process's: only a process that has never set one shows the cache without it.
TEST(RecordCacheWithoutFolder, ReportsEveryRangeWithTheCodeOfAFullCache)
{
    InFreshProcess([] {
        const cameras::TestServers servers;
        const TestCamera camera(Recorder(Route::Relay));
        const TestCamera shown;
        Host host;
        host.PlayAndAwait(
            shown, {.window = kOffScreenWindow, .type = QV_PLAY_CACHED_PLAYBACK, .range = kRecordings[0]});
        host.Await(QV_MSG_PLAYBACK_REPORT);
        for (const auto& [kind, record, server] :
             {std::tuple{QV_RECORD_ON_DEVICE, DeviceJson(camera), ServerJson()},
              {QV_RECORD_IN_CLOUD, CloudFileJson(camera, {TimeText(0), TimeText(40)}), CloudServerJson()}})
        {
            ASSERT_EQ(QV_SetNextRecordInfo(host.Session(), host.ClientId(), kind, record.c_str(),
                                           server.c_str(), TimeText(0).c_str(), TimeText(40).c_str()),
                      0);
            const Json::Value report = host.Await(QV_MSG_PLAYBACK_REPORT).AsJson();
            EXPECT_EQ(report["ReqDown"], RangeText(0, 40));
            EXPECT_EQ(report["Ret"], 2);
            EXPECT_EQ(report["Err"], QV_ERROR_CACHE_FULL) << report;
        }
    });
}

struct DirectRecordCache : RecordCache
{
    DirectRecordCache() : RecordCache(Recorder(Route::Direct)) {}
};

TEST_F(DirectRecordCache, FallsBackToTheRelayAndGivesUpAfterThreeAttempts)
{
    const int directError = QV_ERROR_BASE_CAS + static_cast<int>(CORVA_ERROR_CONNECT_REFUSED);
    camera.FailNext(Route::Direct, CORVA_ERROR_CONNECT_REFUSED, cameras::kAlways);
    Ask(QV_RECORD_ON_DEVICE, 96, 126);
    EXPECT_EQ(ExpectReport(96, 126, 2, directError)["Type"], 5);
    const Json::Value report = ExpectReport(96, 126, 1, QV_ERROR_DOWNLOAD_SPLIT);
    EXPECT_EQ(report["Type"], 8);
    EXPECT_EQ(report["Mode"], 2);

    camera.FailNext(Route::Cloud, CORVA_ERROR_OFFLINE, cameras::kAlways);
    Ask(QV_RECORD_IN_CLOUD, 0, 30);
    EXPECT_EQ(host.Await(QV_MSG_PLAYBACK_REPORT).error,
              QV_ERROR_BASE_CAS + static_cast<int>(CORVA_ERROR_OFFLINE));
    EXPECT_EQ(camera.Count(Route::Cloud), 3);
}

TEST_F(DirectRecordCache, TheNoticesOfItsStreamNameNoSession)
{
    camera.SilenceNext(Route::Direct, TestCamera::After::Header);
    Ask(QV_RECORD_ON_DEVICE, 0, 60);
    ASSERT_TRUE(camera.AwaitLinks(Route::Direct, 1));
    camera.Notify(Route::Direct, 10020, 7);
    camera.Notify(Route::Direct, CORVA_MSG_STREAM_ERROR, 960);
    EXPECT_EQ(host.Await(QV_MSG_CAS_NOTICE_10020).session, -1);
    EXPECT_EQ(host.Await(QV_MSG_PLAY_EXCEPTION).session, -1);
}
} // namespace
