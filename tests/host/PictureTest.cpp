#include "host/Host.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"
#include "support/XServer.h"

#include <quenta.h>

using testing::ElementsAre;

namespace {
struct Picture : HostTest
{
    ~Picture() override { host.Finish(); }

    void Show(const PlayOptions& options = {.window = kOffScreenWindow})
    {
        host.PlayAndAwait(camera, options);
        int time[6];
        ASSERT_TRUE(
            Eventually([&] { return QV_GetOSDTime(options.session.value_or(host.Session()), time) == 0; }));
    }

    // What QV_StreamInfo reads: pictures per second, the bytes of the last second, and the total.
    std::tuple<unsigned, unsigned, uint64_t> StreamFigures()
    {
        unsigned frameRate = 0;
        unsigned byteRate = 0;
        uint64_t total = 0;
        EXPECT_EQ(QV_StreamInfo(host.Session(), &frameRate, &byteRate, &total), 0);
        return {frameRate, byteRate, total};
    }

    Json::Value SavedSound(const char* channel = "1") const
    {
        char text[256] = "{}";
        QV_GetLocalSoundConfig(camera.Serial().c_str(), channel, kUserName, text, sizeof text);
        return JsonOf(text);
    }

    std::atomic<void*> drawnInto = nullptr;
    std::atomic<int> changedSession = -1;
};

TEST_F(Picture, ReachesTheWindowAndFollowsToAnother)
{
    XServer server;
    void* first = server.CreateWindow(320, 180);
    void* second = server.CreateWindow(240, 160);

    // A host asks for the time there to draw it over the picture.
    const auto onDraw = [](int session, void* context, void* user) {
        int time[6];
        QV_GetOSDTime(session, time);
        static_cast<Picture*>(user)->drawnInto = context;
    };
    QV_RigisterDrawFun(host.Session(), onDraw, static_cast<Picture*>(this));
    Show({.window = first});
    EXPECT_TRUE(
        Eventually([&] { return drawnInto == first && server.Capture(first).Bars() == kPatternBars; }));

    ASSERT_EQ(QV_ResetPlayWnd(host.Session(), second), 0);
    EXPECT_TRUE(
        Eventually([&] { return drawnInto == second && server.Capture(second).Bars() == kPatternBars; }));

    // The play's own window shows a part, and the whole again once that is disabled or no part is given.
    const QV_Rect leftHalf = {0, 0, 160, 180};
    for (const bool enable : {false, true})
    {
        ASSERT_EQ(QV_SetDisplayRegion(host.Session(), 0, &leftHalf, nullptr, true), 0);
        EXPECT_TRUE(Eventually([&] { return server.Capture(second).Bars() == "WWYYCCGG"; }));
        ASSERT_EQ(QV_SetDisplayRegion(host.Session(), 0, enable ? nullptr : &leftHalf, nullptr, enable), 0);
        EXPECT_TRUE(Eventually([&] { return server.Capture(second).Bars() == kPatternBars; }));
    }
    host.StopAndAwait();
}

TEST_F(Picture, IsCapturedIntoAFileOrABuffer)
{
    const std::string path = MakeTempFolder() / "snapshot.jpg";
    EXPECT_EQ(QV_JPEGCapture(host.Session(), path.c_str()), -1);
    EXPECT_FALSE(std::filesystem::exists(path));
    Show();

    ASSERT_EQ(QV_JPEGCapture(host.Session(), path.c_str()), 0);
    EXPECT_EQ(LoadImage(path).Bars(), kPatternBars);

    unsigned char* bytes = nullptr;
    int size = 0;
    ASSERT_EQ(QV_JPEGCaptureEx(host.Session(), &bytes, &size), 0);
    WriteFile(path, std::string(bytes, bytes + size));
    EXPECT_EQ(QV_JPEGCaptureExFree(bytes), 0);
    EXPECT_EQ(LoadImage(path).Bars(), kPatternBars);

    for (const auto& [target, error] :
         {std::pair{"/no/such/folder/a.jpg", QV_ERROR_FILE_OPEN}, {"/dev/full", QV_ERROR_FILE_WRITE}})
    {
        EXPECT_EQ(QV_JPEGCapture(host.Session(), target), -1);
        EXPECT_EQ(QV_GetLastError(), error);
    }
}

TEST_F(Picture, ThatChangesItsSizeIsAnnounced)
{
    std::string error;
    const auto smaller = streamformat::Clip::Load(MakeClip(MakeTempFolder() / "smaller.mp4"), error);
    const auto stream = StreamOf(*smaller, 3, {});
    const auto onChange = [](int session, void* user) {
        static_cast<Picture*>(user)->changedSession = session;
    };
    const int session = (host.NewSession(), host.Session()); // not 0
    QV_SetEncTypeChangeCallBack(session, onChange, static_cast<Picture*>(this));
    Show();
    EXPECT_EQ(changedSession, -1);

    camera.Silence(Route::Relay);
    camera.Inject(Route::Relay, QUENTA_DATA_STREAM,
                  std::string(stream.begin() + streamformat::kHeaderSize, stream.end()));
    EXPECT_TRUE(Eventually([&] { return changedSession == session; }));
}

TEST_F(Picture, HasTheShapeThatTheDeviceStates)
{
    for (const auto& [scale, expectedHeight] : {std::pair{"4:3", 240}, {"0:9", 180}, {"16", 180}})
    {
        Show({.window = kOffScreenWindow, .device = std::string(R"({"videoScale": ")") + scale + "\"}"});
        int size[2];
        ASSERT_EQ(QV_GetPictureSize(host.Session(), &size[0], &size[1]), 0);
        EXPECT_THAT(size, ElementsAre(320, expectedHeight)) << scale;
        host.StopAndAwait();
    }
}

TEST_F(Picture, TheRatesAreThoseOfTheStream)
{
    EXPECT_EQ(StreamFigures(), std::tuple(0u, 0u, uint64_t{0})); // a session that has never played
    Show();
    host.FastForward(75);
    host.Stream().AwaitMore(QV_DATA_STREAM, 2);
    ASSERT_TRUE(Eventually([&] { return std::get<0>(StreamFigures()) == 25; }));
    const auto [frameRate, byteRate, total] = StreamFigures();
    EXPECT_GT(byteRate, 0u);
    EXPECT_LT(byteRate, total);

    // Once the stream rests, the total is 40 above what the data callback got, the header among it.
    camera.Silence(Route::Relay);
    uint64_t counted = 0;
    size_t delivered = 0;
    const bool rests = Eventually([&] {
        counted = std::get<2>(StreamFigures());
        delivered = 0;
        for (const Packet& packet : host.Stream().All())
            delivered += packet.bytes.size();
        return counted == delivered + streamformat::kHeaderSize;
    });
    EXPECT_TRUE(rests) << counted << " bytes counted, " << delivered << " delivered";
    EXPECT_EQ(host.Stream().Count(QV_DATA_HEADER), 1u);

    const auto cleared = std::tuple(0u, 0u, uint64_t{streamformat::kHeaderSize});
    host.StopAndAwait();
    EXPECT_EQ(StreamFigures(), cleared);

    // Without a window nothing is measured, and the play has no player.
    host.PlayAndAwait(camera);
    host.Stream().AwaitMore(QV_DATA_STREAM, 10);
    EXPECT_EQ(StreamFigures(), cleared);
    EXPECT_EQ(QV_RefreshPlay(host.Session()), -1);
    EXPECT_EQ(QV_GetLastError(), QV_ERROR_WRONG_ORDER);
    EXPECT_EQ(QV_OpenSound(host.Session()), -1);
    EXPECT_EQ(QV_GetVolume(host.Session()), 0);
}

TEST_F(Picture, TheSoundIsWithOneSessionAndRememberedForItsChannel)
{
    EXPECT_EQ(QV_OpenSound(host.Session()), -1);
    EXPECT_EQ(QV_CloseSound(host.Session()), 0);
    Show();
    ASSERT_EQ(QV_OpenSound(host.Session()), 0);
    ASSERT_EQ(QV_SetVolume(host.Session(), 500), 0);
    EXPECT_EQ(QV_GetVolume(host.Session()), 500);
    EXPECT_EQ(SavedSound()["OpenSound"], "true");
    EXPECT_EQ(SavedSound()["Volume"], "500");

    const int other = host.NewSession();
    const PlayOptions secondChannel = {
        .session = other, .window = kOffScreenWindow, .device = R"({"Channel": 2})"};
    Show(secondChannel);
    ASSERT_EQ(QV_OpenSound(other), 0);
    EXPECT_EQ(SavedSound("1")["OpenSound"], "false");

    // The end of a play is not the host's choice to turn the sound off, even with the next play queued.
    QV_Stop_V17(other);
    Show(secondChannel);
    EXPECT_EQ(SavedSound("2")["OpenSound"], "true");

    ASSERT_EQ(QV_OpenSound(other), 0);
    ASSERT_EQ(QV_CloseSound(other), 0);
    EXPECT_EQ(SavedSound("2")["OpenSound"], "false");

    ASSERT_EQ(QV_OpenSound(other), 0);
    host.Free(other);
    EXPECT_EQ(SavedSound("2")["OpenSound"], "true");
    EXPECT_EQ(QV_CloseSound(host.Session()), 0); // which the other session took
}
} // namespace
