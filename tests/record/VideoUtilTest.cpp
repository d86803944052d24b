#include "record/VideoUtil.h"

#include "support/Waiting.h"
#include "units/VideoUnits.h"

#include <future>

namespace {
struct VideoCover : VideoUnits
{
    int Make(std::chrono::milliseconds step = 10ms)
    {
        auto result = std::async([&] { return CVideoUtil().GetCorverFormLocalVideo(video, cover); });
        EXPECT_TRUE(JumpUntil(step, [&] { return result.wait_for(0s) == std::future_status::ready; }));
        return result.get();
    }

    const std::string video = MakeClip(folder / "video.mp4");
    std::string cover;
};

TEST_F(VideoCover, AFailureForWhichThePlayerHasNoReasonIsStillOne)
{
    player.GetRendixAPI().Rndx_GetFileTime.Set([](int) { return 0u; });
    EXPECT_EQ(Make(), -1);
    EXPECT_EQ(cover, "");
}

TEST_F(VideoCover, ItIsGivenUpWhenNoPictureComes)
{
    player.GetRendixAPI().Rndx_Play.Set([](int, void*) { return 1; });
    const auto start = WPX_Clock::now();
    EXPECT_EQ(Make(500ms), -1);
    EXPECT_GE(WPX_Clock::now() - start, 20s);
}

TEST_F(VideoCover, OneThatCannotBeWrittenLeavesNothingBehind)
{
    std::filesystem::create_directory(video + ".jpg");
    EXPECT_EQ(Make(), -1);
    EXPECT_EQ(cover, "");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder), {}), 2);
}
} // namespace
