/*
 * Plays recordings through a TestPort and checks their pace, length, clock and positioning, and
 * what becomes of missing or cut files. MakeRecording writes the pattern as a stream and has
 * ffmpeg copy it into a container where one is named, so the same expectations hold for both
 * forms. JumpUntil moves the test clock on in steps until a condition holds, and the pictures are
 * timed by that clock, so six seconds of play need not take six seconds.
 */
#include "TestPort.h"
#include "support/Process.h"

#include <cmath>

using namespace streamformat;

namespace {

// Six seconds of the pattern: as a camera sent them, or copied from that into another container.
std::string MakeRecording(const std::string& name)
{
    const auto folder = MakeTempFolder();
    const auto clip = Clip::Pattern();
    // Two passes through the clip make 150 pictures at 40 ms, and the times run on from kOrigin
    // across the seam.
    WriteStream(folder / "stream", StreamOf(*clip, 2 * clip->Size(), kOrigin));
    if (name != "stream")
        RunProgram({"ffmpeg", "-v", "error", "-i", folder / "stream", "-c", "copy", folder / name});
    return folder / name;
}

class EachFile : public testing::TestWithParam<const char*>
{};
// The name picks the form: "stream" is played as it was written, while any other name goes through
// ffmpeg.
INSTANTIATE_TEST_SUITE_P(File, EachFile, testing::Values("stream", "a.mp4"));

TEST_P(EachFile, PlaysAtItsPaceToItsEnd)
{
    TestPort port;
    bool ready = false;
    Rndx_SetFileRefCallBack(
        port, [](int, void* flag) { *static_cast<bool*>(flag) = true; }, &ready);
    ASSERT_TRUE(Rndx_OpenFile(port, MakeRecording(GetParam()).c_str()));
    // Checked without a wait, so the callback must have come by the time Rndx_OpenFile returns.
    EXPECT_TRUE(ready);
    EXPECT_EQ(Rndx_GetFileTime(port), 6);
    uint32_t start = 0;
    uint32_t stop = 0;
    ASSERT_TRUE(Rndx_GetFileTimeEx(port, &start, &stop));
    // The packed year counts from 2000, so 2024 reads as 24.
    EXPECT_EQ(std::bit_cast<Rndx_PackedTime>(start).year, 24);
    EXPECT_EQ(stop - start, 6);

    // A stop rewinds it.
    for (int round = 1; round <= 2; ++round)
    {
        const auto began = WPX_Clock::now();
        ASSERT_TRUE(Rndx_Play(port, nullptr));
        ASSERT_TRUE(JumpUntil(100ms, [&] { return port.fileEnds == round; }));
        // The port's list of pictures is not cleared between rounds, hence 150 and then 300.
        EXPECT_EQ(port.Count(), 150 * round);
        // The first picture is due at once and the last one 149 intervals later: 149 x 40 = 5960
        // ms. A play that hurries fails here.
        EXPECT_GE(port.Pictures().back().shownAt - began, 5960ms);
        EXPECT_EQ(Rndx_GetPlayedTimeEx(port), 5960);
        EXPECT_EQ(port.OsdTime().second, 5);
        ASSERT_TRUE(Rndx_Stop(port));
    }
}

TEST_P(EachFile, IsPositionedToThePictureByTimeAndByRatio)
{
    TestPort port;
    ASSERT_TRUE(Rndx_OpenFile(port, MakeRecording(GetParam()).c_str()) && Rndx_Play(port, nullptr));
    ASSERT_TRUE(port.Shows(1) && Rndx_Pause(port, true));
    const auto reaches = [&](int stamp) {
        return Eventually([&] { return port.Pictures().back().stamp == stamp; });
    };

    // 4520 is 113 x 40, the exact stamp of a picture, so the step that follows must land on 4560.
    ASSERT_TRUE(Rndx_SetPlayedTimeEx(port, 4520) && reaches(4520));
    EXPECT_EQ(port.OsdTime().second, 4);
    const size_t count = port.Count();
    ASSERT_TRUE(Rndx_OneByOne(port) && reaches(4560));
    // A quarter of six seconds is 1500 ms, which lies between the pictures at 1480 and 1520; the
    // earlier one is expected.
    ASSERT_TRUE(Rndx_SetPlayPos(port, 0.25F) && reaches(1480));
    EXPECT_EQ(port.OsdTime().second, 1);
    ASSERT_TRUE(Rndx_SetPlayedTimeEx(port, 0) && reaches(0));
    // The step and the two later jumps add one picture apiece. Those decoded on the way from a key
    // frame to the target must not reach the display callback.
    EXPECT_EQ(port.Count(), count + 3);

    // One success among the three would fail the check. NaN compares false with everything, so a
    // range test has to be written such that it is refused too.
    EXPECT_FALSE(Rndx_SetPlayedTimeEx(port, 7000) || Rndx_SetPlayPos(port, 1.5F) ||
                 Rndx_SetPlayPos(port, NAN));
    // The ratio 1 is still valid and means the end; the port is paused, so the end is reported
    // after the pause is lifted.
    ASSERT_TRUE(Rndx_SetPlayPos(port, 1) && Rndx_Pause(port, false));
    EXPECT_TRUE(Eventually([&] { return port.fileEnds == 1; }));
}

TEST(File, OneFromElsewhereShowsEveryPictureButNoClock)
{
    TestPort port;
    // Reordered pictures are stored in another order than they are shown in; the even steps of 40
    // ms below prove that they come out in display order.
    ASSERT_TRUE(Rndx_OpenFile(port, MakeClip(MakeTempFolder() / "a.mkv", {.reordered = true}).c_str()));
    ASSERT_TRUE(Rndx_Play(port, nullptr) && JumpUntil(100ms, [&] { return port.fileEnds == 1; }));
    const auto pictures = port.Pictures();
    ASSERT_EQ(pictures.size(), 30);
    for (size_t index = 1; index < pictures.size(); ++index)
        EXPECT_EQ(pictures[index].stamp - pictures[index - 1].stamp, 40);

    uint32_t time = 0;
    EXPECT_EQ(Rndx_GetSpecialData(port), RNDX_NO_TIME);
    EXPECT_FALSE(Rndx_GetFileTimeEx(port, &time, &time));
}

TEST(File, OneThatIsMissingIsRefusedAndOneThatIsCutPlaysWhatItHas)
{
    TestPort port;
    const std::string path = MakeRecording("stream");
    EXPECT_FALSE(Rndx_OpenFile(port, (path + ".missing").c_str()));
    EXPECT_EQ(Rndx_GetLastError(port), RNDX_ERROR_OPEN_FILE);
    EXPECT_FALSE(Rndx_Play(port, nullptr));

    std::filesystem::resize_file(path, std::filesystem::file_size(path) / 2 + 1000);
    ASSERT_TRUE(Rndx_OpenFile(port, path.c_str()) && Rndx_Play(port, nullptr));
    ASSERT_TRUE(JumpUntil(100ms, [&] { return port.fileEnds == 1; }));
    // The second half of the file repeats the first, so half the bytes hold about 75 of the 150
    // pictures. The one at the cut may or may not count.
    EXPECT_NEAR(port.Count(), 75, 1);
}

} // namespace
