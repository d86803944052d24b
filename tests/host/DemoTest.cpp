#include "support/Folders.h"
#include "support/Process.h"
#include "support/RtspCamera.h"
#include "support/XServer.h"

#include <gmock/gmock.h>

using testing::HasSubstr;
using testing::Not;

namespace {
struct Demo : testing::Test
{
    // The exit status.
    int RunDemo(const std::vector<std::string>& source = {})
    {
        std::vector<std::string> command = {DEMO_SCRIPT, "--built", LibFolder().parent_path(), "--output",
                                            output};
        command.insert(command.end(), source.begin(), source.end());
        return Process(command, output / "printed").Wait();
    }

    std::string Printed() const { return ReadFile(output / "printed"); }

    const std::filesystem::path output = MakeTempFolder();
};

TEST_F(Demo, ShowsTheBuiltInCameraInAWindowAndSaysWhatItMade)
{
    const XServer server;
    ASSERT_EQ(RunDemo(), 0) << Printed();

    EXPECT_THAT(Printed(), Not(HasSubstr("no display")));
    EXPECT_THAT(Printed(), Not(HasSubstr("Message "))) << "a message has no words";
    EXPECT_THAT(Printed(), testing::ContainsRegex("runs, on the relay.*has moved from the relay to P2P"));
    EXPECT_THAT(Printed(), HasSubstr(output / "recording.mp4"));
    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(output / "recording.mp4"), PatternChecksums()));
    EXPECT_EQ(LoadImage(output / "snapshot.jpg").Bars(), kPatternBars);
}

TEST_F(Demo, ShowsAFileWithoutADisplay)
{
    const std::string clip = MakeClip(MakeTempFolder() / "a \"quoted\" name.mp4");
    ASSERT_EQ(RunDemo({clip}), 0) << Printed();

    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(output / "recording.mp4"), FrameChecksums(clip)));
    EXPECT_EQ(LoadImage(output / "snapshot.jpg").width, ClipOptions().width);
}

TEST_F(Demo, ShowsAnRtspCamera)
{
    const std::string clip = MakeClip(MakeTempFolder() / "camera.mp4", {.frames = 50});
    const RtspCamera camera(clip);
    ASSERT_EQ(RunDemo({camera.Address()}), 0) << Printed();

    EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(output / "recording.mp4"), FrameChecksums(clip)));
    EXPECT_EQ(LoadImage(output / "snapshot.jpg").width, ClipOptions().width);
}

TEST_F(Demo, FailsForASourceThatHoldsNoVideo)
{
    WriteFile(output / "notes.txt", "no video");
    EXPECT_EQ(RunDemo({output / "notes.txt"}), 1);
    EXPECT_THAT(Printed(), HasSubstr("The preview has failed"));
}
} // namespace
