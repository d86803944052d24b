#include "streamformat/Input.h"
#include "support/Folders.h"
#include "support/Loopback.h"
#include "support/Process.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

#include <future>

using namespace streamformat;
using namespace std::chrono_literals;

namespace {

// A server that says what it is told to, and then nothing.
class Peer
{
public:
    ~Peer() { close(m_client); }

    std::string Address(const std::string& scheme) const { return scheme + "://" + m_port.Address(); }
    void AcceptAndSend(const std::string& data)
    {
        m_client = accept(m_listener, nullptr, nullptr);
        EXPECT_EQ(send(m_client, data.data(), data.size(), MSG_NOSIGNAL), data.size());
    }

private:
    LoopbackPort m_port;
    const int m_listener = m_port.Listen();
    int m_client = -1;
};

TEST(Source, ThePatternHasAKeyFrameOnEverySecondOfEveryRound)
{
    const auto clip = Clip::Pattern();
    for (const Millis elapsed : {0ms, 999ms, 1000ms, 2999ms, 3000ms, Millis(24h + 1500ms)})
    {
        const Frame key = clip->At(clip->KeyIndexAt(elapsed), 5s);
        const auto second = std::chrono::floor<std::chrono::seconds>(elapsed);
        EXPECT_TRUE(key.IsKey());
        EXPECT_EQ(key.time, 5s + second);
        EXPECT_EQ(key.number, 25 * second.count() + 1);
    }
}

class EachContainer : public testing::TestWithParam<const char*>
{};
INSTANTIATE_TEST_SUITE_P(Source, EachContainer, testing::Values("a.mp4", "a.mkv", "a.ts", "a.h264"));

TEST_P(EachContainer, AFileIsLoopedWithoutASeamAndCanBePositioned)
{
    const auto folder = MakeTempFolder();
    const std::string path = MakeClip(folder / GetParam(), {.frames = 50, .reordered = true});
    std::string error;
    const auto clip = Clip::Load(path, error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->Length(), 2s);

    const Buffer stream = StreamOf(*clip, 120, 1h);
    WriteStream(folder / "stream", stream);
    const auto checksums = FrameChecksums(folder / "stream");
    EXPECT_EQ(checksums.size(), 120);
    EXPECT_TRUE(IsUnbrokenRun(checksums, FrameChecksums(path)));
    EXPECT_TRUE(AreConsecutive(PicturesOf(stream)));

    Input input;
    ASSERT_TRUE(input.OpenFile(path));
    for (const Millis position : {1900ms, 0ms, 1300ms})
    {
        ASSERT_TRUE(input.Seek(position));
        const Frame frame = input.Read().value();
        EXPECT_LE(frame.time, position);
        EXPECT_EQ(*frame.payload, *clip->At(clip->KeyIndexAt(frame.time)).payload);
    }
}

TEST(Source, SaysWhyAFileIsOfNoUse)
{
    const auto folder = MakeTempFolder();
    WriteFile(folder / "garbage.mp4", std::string(5000, 'x'));
    mkfifo((folder / "pipe").c_str(), S_IRWXU);
    RunProgram(
        {"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "color=d=0.1", "-c:v", "mpeg4", folder / "other.mp4"});

    for (const auto& [name, reason] : {std::pair{"missing.mp4", "No such file"},
                                       {"garbage.mp4", "Invalid data"},
                                       {"pipe", "Not a file"},
                                       {"other.mp4", "no H.264"}})
    {
        std::string error;
        EXPECT_FALSE(Clip::Load(folder / name, error));
        EXPECT_NE(error.find(reason), std::string::npos) << error;
    }
}

TEST(Source, AnAddressThatNeverAnswersCanBeInterrupted)
{
    Peer peer;
    Input input;
    auto opened = std::async(std::launch::async, [&] { return input.OpenAddress(peer.Address("rtsp")); });
    peer.AcceptAndSend("");
    input.Interrupt();
    ASSERT_EQ(opened.wait_for(5s), std::future_status::ready);
    EXPECT_FALSE(opened.get());
}

TEST(Source, AnAddressThatStallsCanBeInterrupted)
{
    const std::string video = ReadFile(MakeClip(MakeTempFolder() / "a.ts", {.frames = 100}));
    Peer peer;
    Input input;
    std::promise<void> flowing;
    const auto flowed = flowing.get_future();
    auto reader = std::async(std::launch::async, [&] {
        EXPECT_TRUE(input.OpenAddress(peer.Address("tcp"))) << input.Error();
        while (const auto frame = input.Read())
        {
            if (frame->number == 90)
                flowing.set_value();
        }
    });
    peer.AcceptAndSend(video);
    ASSERT_EQ(flowed.wait_for(kPatience), std::future_status::ready);
    input.Interrupt();
    EXPECT_EQ(reader.wait_for(5s), std::future_status::ready);
}

} // namespace
