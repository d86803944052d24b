/*
 * Plays the test pattern into windows of an X server run for the tests and reads the windows back
 * to see what the port has drawn. A TestPort feeds the stream, and Holds captures the window again
 * and again, since a picture may appear some time after Feed has returned. The fixture declares
 * its server before its port, so the port is freed while the server object still exists. The
 * snapshot test does without a server and looks at the JPEG that the port encodes.
 */
#include "TestPort.h"
#include "support/XServer.h"

using namespace streamformat;

namespace {

class Display : public testing::Test
{
protected:
    // The bars lie in the upper part; the bottom corner is the pattern's grey only if the window is filled.
    bool Holds(void* target, const std::string& bars)
    {
        // Both conditions are judged on one capture, taken anew at each poll. The low byte of the
        // last pixel passes from 49 to 63, which leaves room for what scaling and colour
        // conversion do to 56.
        return Eventually([&] {
            const Image image = server.Capture(target);
            return image.Bars() == bars && std::abs(static_cast<int>(image.pixels.back() & 0xFF) - 56) < 8;
        });
    }

    XServer server;
    void* window = server.CreateWindow(203, 101);
    TestPort port;
};

TEST_F(Display, TheWindowHoldsThePictureWhateverItsSize)
{
    port.PlayPattern(window);
    port.Feed(1);
    EXPECT_TRUE(Holds(window, kPatternBars));

    server.Resize(window, 480, 360);
    port.Feed(1);
    EXPECT_TRUE(Holds(window, kPatternBars));

    server.Resize(window, Clip::kPatternWidth, Clip::kPatternHeight);
    // No picture is fed after this resize, so the refresh has to draw the one already shown at the
    // new size.
    EXPECT_TRUE(Rndx_RefreshPlay(port));
    EXPECT_TRUE(Holds(window, kPatternBars));
}

TEST_F(Display, RegionsShowPartsOfThePicture)
{
    void* second = server.CreateWindow(160, 120);
    const Rndx_Rect left{0, 0, 160, 180};
    // An odd corner and edges far beyond the picture are legal; what is expected is the part that
    // lies inside the picture.
    const Rndx_Rect right{161, 1, 9999, 9999};
    const Rndx_Rect empty{10, 10, 10, 20};
    port.PlayPattern(window);
    port.Feed(1);
    // Nothing is fed from here on, so each change of a region has to redraw the present picture by
    // itself.
    ASSERT_TRUE(port.Shows(1));

    EXPECT_TRUE(Rndx_SetDisplayRegion(port, 0, &left, nullptr, true));
    EXPECT_TRUE(Rndx_SetDisplayRegion(port, 1, &right, second, true));
    // Half of the picture holds four of the eight bars; stretched over the window, each is twice
    // as wide and is read twice.
    EXPECT_TRUE(Holds(window, "WWYYCCGG"));
    EXPECT_TRUE(Holds(second, "MMRRBBKK"));

    EXPECT_TRUE(Rndx_SetDisplayRegion(port, 0, nullptr, nullptr, false));
    EXPECT_TRUE(Holds(window, kPatternBars));
    // Left equals right, so the region has no width although it is 10 high.
    EXPECT_FALSE(Rndx_SetDisplayRegion(port, 0, &empty, nullptr, true));
    EXPECT_FALSE(Rndx_SetDisplayRegion(port, RNDX_MAX_REGIONS, &left, second, true));
}

TEST_F(Display, ThePlayOutlivesItsWindowAndItsServer)
{
    port.PlayPattern(window);
    port.Feed(1);
    ASSERT_TRUE(port.Shows(1));

    server.Destroy(window);
    port.Feed(2);
    // One picture before the window went and two after it: the display callback must go on without
    // a window.
    ASSERT_TRUE(port.Shows(3));

    void* second = server.CreateWindow(100, 100);
    EXPECT_TRUE(Rndx_SetVideoWindow(port, 0, second));
    EXPECT_TRUE(Holds(second, kPatternBars));

    server.Kill();
    port.Feed(2);
    EXPECT_TRUE(port.Shows(5));
}

TEST_F(Display, AServerThatHangsDoesNotHoldTheStop)
{
    port.PlayPattern(window);
    port.Feed(1);
    ASSERT_TRUE(port.Shows(1));

    server.Freeze();
    port.Feed(1);
    // The second picture is stamped 40 ms. Waiting for that stamp makes sure that the play has
    // reached a picture for the frozen server before the stop is asked for.
    ASSERT_TRUE(Eventually([&] { return Rndx_GetPlayedTimeEx(port) == 40; }));
    EXPECT_TRUE(Rndx_Stop(port));
}

TEST_F(Display, AServerThatHangsBeforeTheFirstPictureDoesNotHoldTheStop)
{
    server.Freeze();
    port.PlayPattern(window);
    port.Feed(1);
    int width = 0;
    int height = 0;
    // With the server frozen from the start no shown picture can be waited for; a known size is
    // the sign that the stream has been taken up.
    ASSERT_TRUE(Eventually([&] { return Rndx_GetPictureSize(port, &width, &height) != 0; }));
    EXPECT_TRUE(Rndx_Stop(port));
}

TEST(Snapshot, ShowsThePictureEvenWithoutADisplay)
{
    TestPort port;
    Buffer jpeg(Clip::kPatternWidth * Clip::kPatternHeight * 3 / 2);
    uint32_t size = 0;
    // The port's own address stands in for a window handle that belongs to no X server, and the
    // play must start all the same.
    port.PlayPattern(&port);
    EXPECT_FALSE(Rndx_GetJPEG(port, jpeg.data(), jpeg.size(), &size));
    port.Feed(1);
    ASSERT_TRUE(port.Shows(1));

    EXPECT_FALSE(Rndx_GetJPEG(port, jpeg.data(), 100, &size));
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_BUFFER_TOO_SMALL);
    ASSERT_TRUE(Rndx_GetJPEG(port, jpeg.data(), jpeg.size(), &size));
    const std::string path = MakeTempFolder() / "picture.jpg";
    WriteStream(path, Bytes(jpeg).first(size));
    const Image image = LoadImage(path);
    EXPECT_EQ(std::pair(image.width, image.height), std::pair(Clip::kPatternWidth, Clip::kPatternHeight));
    EXPECT_EQ(image.Bars(), kPatternBars);
    EXPECT_NEAR(image.pixels.back() & 0xFF, 56, 3);

    // Where the best quality does not fit, a lesser one does.
    EXPECT_TRUE(Rndx_GetJPEG(port, jpeg.data(), size - 1, &size));
}

} // namespace
