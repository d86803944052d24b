#include "cameras/Client.h"
#include "core/Crypto.h"
#include "core/TimeText.h"

using namespace testing;

namespace {
const cameras::Description kRecorder{
    .routes = {Route::Relay, Route::Direct, Route::P2P},
    .recordings = {{"20240105T100000Z", "20240105T100002Z"}, {"20240105T110000Z", "20240105T120000Z"}}};
const Client::Range kSecondRecording{"20240105T110000Z", "20240105T120000Z"};
constexpr size_t kPicturesPerSecond = 25;

std::chrono::milliseconds At(const char* time)
{
    return std::chrono::seconds(ConvertTimeFormat(time));
}

int Download(Client& client, const std::string& fileId, int fileType)
{
    CloudDownloadInfo info{.fileType = fileType};
    CopyText(info.fileId, fileId);
    ServerAddr server = kServer;
    return Corva().CloudDownloadStart(client.Session(), server, info);
}

class Playback : public TestWithParam<Route>
{
protected:
    Playback() { EXPECT_EQ(preConnection.PreConnect(camera), 0); }

    TestCamera camera{kRecorder};
    Client preConnection;
    Client client;
};
} // namespace

INSTANTIATE_TEST_SUITE_P(Routes, Playback,
                         Values(Route::Relay, Route::Direct, Route::PreConnected, Route::Cloud));

TEST_P(Playback, PlaysWhatIsRecordedInTheRangeAndEndsWithTheFinalMark)
{
    EXPECT_THAT(client.Open(camera, GetParam(), {"20240105T090000Z", "20240105T100000Z"}),
                AnyOf(CORVA_ERROR_NO_RECORDING, QUENTA_ERROR_NO_RECORDING));

    ASSERT_EQ(client.Open(camera, GetParam(), {"20240105T100001Z", "20240105T110001Z"}), 0);
    ASSERT_TRUE(JumpUntil(50ms, [&] { return client.Got(CORVA_DATA_FINAL_END); }));
    const auto pictures = client.Pictures();
    ASSERT_EQ(pictures.size(), 2 * kPicturesPerSecond);
    EXPECT_EQ(pictures.front().time, At("20240105T100001Z"));
    EXPECT_EQ(pictures[kPicturesPerSecond].time, At("20240105T110000Z"));
    EXPECT_EQ(client.Types().front(), CORVA_DATA_HEADER);
    EXPECT_EQ(client.Types().back(), CORVA_DATA_FINAL_END);
}

TEST_P(Playback, SeeksInBothForms)
{
    ASSERT_EQ(client.Open(camera, GetParam(), kSecondRecording), 0);
    ASSERT_TRUE(client.AwaitPictures(1));
    EXPECT_NE(client.Seek({"20240106T000000Z", "20240107T000000Z"}, ""), 0);

    ASSERT_EQ(client.Seek({"20240105T113000Z", "20240105T120000Z"}, ""), 0);
    ASSERT_TRUE(Eventually([&] { return client.Pictures().back().time >= At("20240105T113000Z"); }));
    EXPECT_FALSE(client.Got(CORVA_DATA_SEEK_DONE));
    if (GetParam() == Route::Cloud)
        return; // which has no seek ids

    ASSERT_EQ(client.Seek({"20240105T111000Z", "20240105T120000Z"}, "seek-1"), 0);
    ASSERT_TRUE(Eventually([&] { return client.Got(CORVA_DATA_SEEK_DONE) && !client.Pictures().empty(); }));
    EXPECT_EQ(client.Pictures().front().time, At("20240105T111000Z"));
}

TEST_P(Playback, IsPacedByItsSpeed)
{
    const auto start = WPX_Clock::now();
    const auto played = [&] { return client.Pictures().back().time - client.Pictures().front().time; };
    ASSERT_EQ(client.Open(camera, GetParam(), kSecondRecording), 0);
    ASSERT_TRUE(client.AwaitPictures(kPicturesPerSecond));
    const auto atNormalSpeed = played();
    EXPECT_LE(atNormalSpeed, WPX_Clock::now() - start);

    // At normal speed it could never get ahead of the clock.
    ASSERT_EQ(client.SetSpeed(10), 0);
    EXPECT_TRUE(Eventually([&] { return played() > WPX_Clock::now() - start + 1s; }));
}

TEST(PlaybackControl, APauseHoldsThePlaceAndAResumeLosesNothing)
{
    const TestCamera camera(kRecorder);
    Client client;
    Client witness;
    std::atomic<int> packets = 0;
    client.onPacket = [&] {
        if (++packets == 10)
            Corva().PlaybcakPuse(client.Session());
    };
    ASSERT_EQ(client.Open(camera, Route::Direct, kSecondRecording), 0);
    ASSERT_EQ(witness.Open(camera, Route::Direct, kSecondRecording), 0);
    ASSERT_TRUE(camera.Await(Call::Pause));
    ASSERT_TRUE(witness.AwaitPictures(2 * kPicturesPerSecond));
    EXPECT_EQ(packets, 10);

    ASSERT_EQ(Corva().PlaybcakResume(client.Session()), 0);
    ASSERT_TRUE(client.AwaitPictures(kPicturesPerSecond));
    EXPECT_TRUE(AreConsecutive(client.Pictures()));
}

TEST(CloudStorage, ADownloadIsNotPacedAndOneThatBreaksOffSaysSo)
{
    TestCamera camera({.recordings = {{"20240105T100000Z", "20240105T100200Z"}}});
    const std::string fileId = camera.Serial() + "_20240105T100000Z";
    Client whole;
    ASSERT_EQ(Download(whole, fileId, CORVA_FILE_BY_ID), 0);
    ASSERT_TRUE(Eventually([&] { return whole.Got(CORVA_DATA_FINAL_END); }));
    EXPECT_EQ(whole.Pictures().size(), 120 * kPicturesPerSecond);

    camera.CutNextAfter(Route::Cloud, 7);
    Client broken;
    ASSERT_EQ(Download(broken, fileId, CORVA_FILE_BY_ID), 0);
    ASSERT_TRUE(Eventually([&] { return broken.Got(CORVA_DATA_END); }));
    EXPECT_EQ(broken.Pictures().size(), 7u);

    EXPECT_EQ(Download(broken, camera.Serial() + "_other", CORVA_FILE_BY_ID), -1);
    EXPECT_THAT(GetSDKLastErrorMsg(),
                HasSubstr("CloudDownloadStart, CloudServer:192.0.2.1:6500, iErrorNo = 10008"));
}

TEST(CloudStorage, APictureOpensAndIsEncryptedUnderTheCamerasKey)
{
    const auto fetch = [](const TestCamera& camera) {
        Client client;
        EXPECT_EQ(Download(client, camera.Serial() + "_1", CORVA_FILE_PICTURE), 0);
        EXPECT_TRUE(Eventually([&] { return client.Got(CORVA_DATA_FINAL_END); }));
        return client.Data();
    };
    const std::string clear = fetch(TestCamera());
    const auto path = MakeTempFolder() / "picture.jpg";
    WriteFile(path, clear);
    EXPECT_EQ(LoadImage(path).Bars(), kPatternBars);

    const std::string encrypted = fetch(TestCamera({.key = "ABCDEF"}));
    EXPECT_THAT(encrypted, StartsWith("qorencodepicture" + DoubleMd5Text("ABCDEF")));
    EXPECT_EQ(AESDecrypt(Base64Encode(encrypted.substr(48)), "ABCDEF"), clear);
}

TEST(CloudStorage, AnUploadAppearsInTheFolderOnlyWhenItIsWhole)
{
    cameras::TestServers servers;
    const auto folder = MakeTempFolder();
    servers.SetUploadFolder(folder);
    const auto upload = [&](const char* fileId) {
        Client client;
        CloudUploadInfo info{};
        CopyText(info.fileId, fileId);
        ServerAddr server = MakeServerAddr("localhost", 1);
        EXPECT_EQ(Corva().CloudUploadStart(client.Session(), server, info), 0);
        EXPECT_STREQ(server.ip, "127.0.0.1");
        for (const char* piece : {"abc", "def"})
            Corva().CloudInputData(client.Session(), reinterpret_cast<const uint8_t*>(piece), 3);
        return Corva().CloudUploadStop(client.Session());
    };

    servers.FailNext(Call::UploadData, CORVA_ERROR_OFFLINE);
    EXPECT_EQ(upload("broken"), -1);
    EXPECT_TRUE(std::filesystem::is_empty(folder));
    EXPECT_EQ(upload("../whole"), 0);
    EXPECT_EQ(ReadFile(folder / "whole"), "abcdef");
}

TEST(Search, ListsRecordingsInPagesAndByMonth)
{
    const TestCamera camera({.recordings = {{"20240131T235900Z", "20240201T000100Z"},
                                            {"20240105T100000Z", "20240105T100100Z"},
                                            {"20240105T100100Z", "20240105T100200Z"}}});
    auto code = CodeOf(camera);
    RecordSearchCondition condition{
        .startTime = "20240101T000000Z", .stopTime = "20240301T000000Z", .year = 2024};
    RecordFileEntry files[2]{};
    int count = 2;
    int ended = -1;
    ASSERT_EQ(Corva().SearchRecordFileEx(kServer, kClientId, code, condition, files, &count, &ended), 0);
    EXPECT_EQ(std::pair(count, ended), std::pair(2, 0));
    EXPECT_EQ(files[0].fileName, camera.Serial() + "_20240105T100000Z");

    CopyText(condition.startTime, files[1].stopTime);
    ASSERT_EQ(Corva().SearchRecordFileEx(kServer, kClientId, code, condition, files, &count, &ended), 0);
    EXPECT_EQ(std::pair(count, ended), std::pair(1, 1));
    EXPECT_STREQ(files[0].startTime, "20240131T235900Z");

    for (const auto& [month, expected] : {std::pair{1, "5,31"}, {2, "1"}, {3, ""}, {13, ""}})
    {
        condition.month = month;
        RecordDayList list{};
        ASSERT_EQ(Corva().SearchRecordByMounth(kClientId, kServer, code, condition, &list), 0);
        EXPECT_STREQ(list.days, expected);
    }
}

TEST(CoverLink, AnswersARequestWithTheLengthAndThePicture)
{
    TestCamera camera;
    Client client;
    CorvaDataLinkParam param{};
    CopyText(param.serial, camera.Serial());
    const int link = Corva().BuildDataLink(param, nullptr, &Client::OnData, &client);
    ASSERT_GE(link, 0);
    EXPECT_EQ(Corva().WriteDataToLink(link, "{}\n", 3), 3);

    const std::string picture = camera.Picture();
    const size_t total = picture.size() + 4;
    EXPECT_TRUE(Eventually([&] { return client.Data().size() == total; }));
    EXPECT_EQ(client.Data(), (std::string{0, char(total >> 16), char(total >> 8), char(total)} + picture));

    camera.Cut(Route::Cover);
    EXPECT_TRUE(Eventually([&] { return client.Got(CORVA_DATA_LINK_LOST); }));
    EXPECT_EQ(Corva().DestroyDataLink(link), 0);
    EXPECT_EQ(Corva().WriteDataToLink(link, "{}\n", 3), -1);
}
