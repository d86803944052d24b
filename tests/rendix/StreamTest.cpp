/*
 * Feeds streams into TestPorts and checks the play that follows: timing, speed, buffering, keys,
 * damage, callbacks, port numbers and errors. The port works through its input apart from the
 * thread that feeds it, so the tests wait with Shows for pictures or with Drained for an empty
 * source buffer before they read results. Picture numbers can be worked out by hand: 25 make a
 * second, and the expectations place key frames at pictures 1, 26 and 51.
 */
#include "TestPort.h"

#include <set>
#include <thread>

using namespace streamformat;

namespace {

TEST(Stream, ALiveStreamIsShownAsItArrivesWithItsTimes)
{
    TestPort port;
    port.PlayPattern();
    int width = 0;
    int height = 0;
    EXPECT_EQ(Rndx_GetSpecialData(port), RNDX_NO_TIME);
    EXPECT_FALSE(Rndx_GetPictureSize(port, &width, &height));
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_NO_PICTURE);

    port.Feed(1);
    // A single picture must be shown without waiting for the one after it.
    ASSERT_TRUE(port.Shows(1));

    // More than a minute of video, which a paced player could not show before patience runs out.
    port.Feed(25 * 61);
    ASSERT_TRUE(port.Drained());
    // Read once, right after the drain, so the buffer may count as empty only when its last
    // picture has been shown. The other tests that compare Count after Drained rely on this too.
    EXPECT_EQ(port.Count(), 1 + 25 * 61);
    // Counted from 0, the last picture is number 1525, stamped 1525 x 40 = 61000 ms. On the clock
    // that is 10:01:01, hence the second of 1 below.
    EXPECT_EQ(Rndx_GetPlayedTimeEx(port), 61000);
    EXPECT_EQ(Rndx_GetPlayedTime(port), 61);
    EXPECT_EQ(Rndx_GetCurrentFrameRate(port), 25);
    EXPECT_EQ(port.OsdTime().year, 24);
    EXPECT_EQ(port.OsdTime().month, 1);
    EXPECT_EQ(port.OsdTime().second, 1);
    EXPECT_TRUE(Rndx_GetPictureSize(port, &width, &height));
    EXPECT_EQ(std::pair(width, height), std::pair(Clip::kPatternWidth, Clip::kPatternHeight));
}

TEST(Stream, APlaybackIsPacedByItsTimesAndItsSpeed)
{
    // So long that a player which is too slow by half runs out of our patience.
    constexpr auto kLength = 160s;
    // 160 s at 40 ms are 4000 intervals, and the picture at the very end makes it 4001.
    constexpr size_t kPictures = kLength / Clip::kPatternInterval + 1;
    // A step doubles or halves the speed: two steps of Fast turn 160 s into 40 s, one of Slow
    // turns them into 320 s.
    for (const auto& [change, steps, duration] :
         {std::tuple{&Rndx_Fast, 0, 160s}, {&Rndx_Fast, 2, 40s}, {&Rndx_Slow, 1, 320s}})
    {
        TestPort port;
        port.PlayPattern(nullptr, RNDX_STREAM_PACED);
        for (int step = 0; step < steps; ++step)
            ASSERT_TRUE(change(port));
        // The port is held while it is fed, so that the start time is read before the first
        // picture can be shown.
        Rndx_Pause(port, true);
        port.Feed(kPictures);
        const auto start = WPX_Clock::now();
        Rndx_Pause(port, false);
        ASSERT_TRUE(port.Shows(1));

        wpx::JumpClock(duration / 10);
        // A tenth of the stream reaches up to picture 401. This asks for 402, so the clock must
        // also run on by itself after the jump.
        ASSERT_TRUE(port.Shows(kPictures / 10 + 2));
        wpx::JumpClock(duration * 9 / 10);
        ASSERT_TRUE(port.Shows(kPictures));
        // No picture may be early for its speed: at two steps of Fast, the one stamped 80000 is
        // due 20 s after the start. Lateness is limited by the patience of Shows.
        for (const auto& picture : port.Pictures())
            ASSERT_GE(picture.shownAt - start, Millis(picture.stamp) * duration.count() / kLength.count());
    }
}

TEST(Stream, TheSpeedHasLimitsAndPlayRestoresIt)
{
    TestPort port;
    // No stream is open yet, so there is no speed to change.
    EXPECT_FALSE(Rndx_Fast(port));
    port.PlayPattern();
    for (const auto change : {&Rndx_Fast, &Rndx_Slow})
    {
        EXPECT_TRUE(change(port) && change(port) && change(port) && change(port));
        EXPECT_FALSE(change(port));
        EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_SPEED_LIMIT);
        // Without the return to normal speed, Slow would start from four steps of Fast, and its
        // fifth step would succeed.
        EXPECT_TRUE(Rndx_Play(port, nullptr));
    }
}

TEST(Stream, APausedPortFillsItsBufferAndStepsThroughIt)
{
    constexpr uint32_t kCapacity = 50000;
    TestPort port;
    ASSERT_TRUE(port.Open(kCapacity) && Rndx_Play(port, nullptr) && Rndx_Pause(port, true));
    const size_t fed = port.Feed(30);
    EXPECT_EQ(Rndx_GetSourceBufferRemain(port), fed);
    EXPECT_EQ(Rndx_GetBufferValue(port, RNDX_BUFFER_PICTURES), 30);
    // One byte too many is refused as a whole. That the exact rest is accepted next shows that the
    // refused input has taken up no room.
    EXPECT_FALSE(port.Input(Buffer(kCapacity - fed + 1, 1)));
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_BUFFER_FULL);
    EXPECT_TRUE(port.Input(Buffer(kCapacity - fed, 1)));

    for (uint32_t shown = 1; shown <= 3; ++shown)
    {
        ASSERT_TRUE(Rndx_OneByOne(port));
        // A step takes one picture out of the buffer, so the count goes to 29, 28 and 27.
        ASSERT_TRUE(
            Eventually([&] { return Rndx_GetBufferValue(port, RNDX_BUFFER_PICTURES) == 30 - shown; }));
    }

    // After a reset the play goes on at the next key frame, which is picture 51.
    ASSERT_TRUE(Rndx_ResetSourceBuffer(port));
    EXPECT_EQ(Rndx_GetSourceBufferRemain(port), 0);
    port.Feed(25);
    ASSERT_TRUE(Rndx_Play(port, nullptr) && port.Drained());
    // Three were stepped through. The feed goes on with pictures 31 to 55, of which 51 to 55 can
    // be decoded; they lie 2.0 to 2.16 s after the origin, which gives the second of 2.
    EXPECT_EQ(port.Count(), 3 + 5);
    EXPECT_EQ(port.OsdTime().second, 2);
}

TEST(Stream, AnEncryptedStreamNeedsItsKey)
{
    TestPort port;
    // The writer is replaced before Open, because the header comes from it too and must belong to
    // the encrypted stream.
    port.writer = Writer(port.clip->Audio(), Packaging::Rtp, "secret");
    const auto setKey = [&](const char* key) {
        return Rndx_SetSecretKey(port, RNDX_KEY_AES, key, RNDX_KEY_BITS);
    };

    // Before a stream is open the wrong key is taken without complaint, and Open reports it. Once
    // the stream is open, the same key is refused at once.
    EXPECT_TRUE(setKey("wrong"));
    EXPECT_FALSE(port.Open());
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_KEY);

    ASSERT_TRUE(setKey("") && port.Open() && Rndx_Play(port, nullptr));
    EXPECT_FALSE(setKey("wrong"));
    port.Feed(25);
    EXPECT_TRUE(setKey("secret"));
    port.Feed(10);
    ASSERT_TRUE(port.Drained());
    // The 25 pictures fed before the right key are lost. Picture 26 is a key frame, so the ten fed
    // after the key are shown in full.
    EXPECT_EQ(port.Count(), 10);
}

TEST(Stream, DamageCostsThePicturesUpToTheNextKeyFrame)
{
    TestPort port;
    const Buffer garbage(40, 0x90);
    EXPECT_FALSE(Rndx_OpenStream(port, garbage.data(), garbage.size(), 0x1000));
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_HEADER);

    port.PlayPattern();
    port.Feed(5);
    port.Input(garbage);
    port.Feed(5);
    // Sound may come next in the clip; it is skipped so that the cut falls on a picture.
    while (!port.clip->At(port.next).IsVideo())
        ++port.next;
    // The rest of picture 11 is lost and the position moves past it, so it is not sent again
    // whole.
    port.Input(port.writer.Write(port.clip->At(port.next++, kOrigin)).first(60));
    port.Feed(19);
    ASSERT_TRUE(port.Drained());
    // The garbage after picture 5 costs nothing: pictures 1 to 10 are shown. The cut one spoils 11
    // to 25, and of the 19 fed after it, 26 to 30 remain.
    EXPECT_EQ(port.Count(), 10 + 5);

    // A frame that is whole but holds no video is the decoder's to refuse.
    port.Input(port.writer.Write({FrameKind::Key, kOrigin, 1, 0ms, std::make_shared<Buffer>(garbage)}));
    // Starts the clip over, so that a real key frame follows the false one and the play can
    // recover.
    port.next = 0;
    port.Feed(2);
    ASSERT_TRUE(port.Drained());
    EXPECT_EQ(port.Count(), 10 + 5 + 2);
}

TEST(Stream, EachCallbackComesInItsTurn)
{
    // Static, because the callbacks are plain functions that cannot capture. The string has no
    // lock and is read after the drain.
    static std::string events;
    events.clear();
    TestPort port;
    Rndx_SetDecCallBackExMend(
        port,
        [](int, const uint8_t* data, int size, const Rndx_FrameInfo* info, int user, int) {
            EXPECT_EQ(info->nType, RNDX_FRAME_YUV);
            // The luma plane alone takes width times height bytes, so a smaller size could not
            // hold the picture.
            EXPECT_TRUE(data && size >= info->nWidth * info->nHeight);
            events += "decode" + std::to_string(user) + ":" + std::to_string(info->nWidth) + " ";
        },
        nullptr, 0, 1);
    Rndx_RigisterDrawFun(
        port, [](int, void*, int user) { events += "draw" + std::to_string(user) + " "; }, 2);
    Rndx_SetEncTypeChangeCallBack(
        port, [](int, int user) { events += "change" + std::to_string(user) + " "; }, 3);
    port.PlayPattern();
    port.Feed(2);

    std::string error;
    port.clip = Clip::Load(MakeClip(MakeTempFolder() / "a.mp4"), error);
    port.next = 0;
    port.Feed(1);
    ASSERT_TRUE(port.Drained());
    // A picture is decoded before it is drawn. The change is reported once, ahead of the first
    // picture of the new width, and the start of the first stream does not count as a change.
    EXPECT_EQ(events, "decode1:320 draw2 decode1:320 draw2 change3 decode1:160 draw2 ");
}

TEST(Stream, ACallbackMayFreeItsOwnPort)
{
    static std::atomic<int> calls;
    static std::atomic<bool> freed;
    calls = 0;
    freed = false;
    TestPort port;
    // The callback runs inside the play that it ends, so a stop that waited here for the callback
    // to return would wait for itself.
    Rndx_RigisterDrawFun(
        port,
        [](int number, void*, int) {
            ++calls;
            freed = Rndx_Stop(number) && Rndx_FreePort(number);
        },
        0);
    ASSERT_TRUE(port.Open());
    // Several pictures are waiting before the play starts, so a port that carried on after being
    // freed would call a second time.
    port.Feed(5);
    ASSERT_TRUE(Rndx_Play(port, nullptr));
    ASSERT_TRUE(Eventually([] { return freed.load(); }));
    EXPECT_EQ(calls, 1);
    // The display callback comes after the draw callback, and by then the port is gone.
    EXPECT_EQ(port.Count(), 0);
}

TEST(Stream, AStopWaitsForTheCallbackUnderWay)
{
    static std::atomic<bool> entered;
    static std::atomic<bool> left;
    entered = left = false;
    TestPort port;
    Rndx_RigisterDrawFun(
        port,
        [](int number, void*, int) {
            entered = true;
            // The callback stays inside until a refresh is refused, so the stop below is sure to
            // find it under way.
            EXPECT_TRUE(Eventually([&] { return !Rndx_RefreshPlay(number); })); // until the stop has begun
            left = true;
        },
        0);
    port.PlayPattern();
    port.Feed(1);
    ASSERT_TRUE(Eventually([] { return entered.load(); }));
    EXPECT_TRUE(Rndx_Stop(port));
    // Read without a wait: the stop must not return before the callback has.
    EXPECT_TRUE(left);
}

TEST(Ports, ThereIsOneForEachSession)
{
    std::set<int> ports;
    // Takes ports until none is left; the set would shrink the count if a number were given out
    // twice. A port still held elsewhere in the process would also make it fall short of 1024.
    for (int port = 0; Rndx_GetPort(&port);)
        ports.insert(port);
    EXPECT_EQ(ports.size(), 1024);
    EXPECT_EQ(Rndx_GetLastError(-1), RNDX_ERROR_NO_PORT);
    for (const int port : ports)
        EXPECT_TRUE(Rndx_FreePort(port));
    // Every port has been given back by now, so 0 is refused like the numbers outside the range.
    for (const int port : {-1, 0, 1024})
        EXPECT_FALSE(Rndx_Play(port, nullptr) || Rndx_FreePort(port) || Rndx_GetSourceBufferRemain(port));
}

// As a session's host asks for a picture while its stream is fed in: each reads why its own call failed.
TEST(Ports, EachThreadReadsTheReasonOfItsOwnFailure)
{
    TestPort port;
    port.PlayPattern();
    int width = 0;
    int height = 0;
    EXPECT_FALSE(Rndx_GetPictureSize(port, &width, &height));
    // This failure comes later and on the same port, so an error stored for the port alone would
    // replace the reason that the first thread reads below.
    std::thread([&] {
        EXPECT_FALSE(Rndx_InputData(port, nullptr, 1));
        EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_ARGUMENT);
    }).join();
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_NO_PICTURE);
}

} // namespace
