#include "streamformat/Layout.h"
#include "streamformat/Reader.h"
#include "streamformat/Timeline.h"
#include "streamformat/Writer.h"
#include "support/Folders.h"
#include "support/Video.h"

#include <gmock/gmock.h>

#include <random>
#include <set>

using namespace streamformat;
using namespace std::chrono_literals;

namespace {

constexpr Millis kOrigin = 1704448800123ms;

Frame RandomFrame(FrameKind kind, uint32_t number, size_t size)
{
    std::mt19937 random(number);
    Buffer payload(size);
    std::generate(payload.begin(), payload.end(), random);
    return {kind, kOrigin + number * 40ms, number, number % 3 * 40ms, std::make_shared<Buffer>(payload)};
}

class EachForm : public testing::TestWithParam<std::tuple<Packaging, std::string>>
{
protected:
    Writer writer{{}, std::get<0>(GetParam()), std::get<1>(GetParam())};
    Cipher cipher{std::get<1>(GetParam())};
    Reader reader;
};

INSTANTIATE_TEST_SUITE_P(Format, EachForm,
                         testing::Combine(testing::Values(Packaging::Ps, Packaging::Rtp),
                                          testing::Values("", "secret")));

TEST_P(EachForm, AFrameComesBackWithItsLastByte)
{
    reader.Feed(writer.StreamHeader());
    for (const Frame& sent :
         {RandomFrame(FrameKind::Key, 1, 140000), RandomFrame(FrameKind::Audio, 1, 96),
          RandomFrame(FrameKind::Delta, 2, 1), RandomFrame(FrameKind::Delta, UINT32_MAX / 2, 65000)})
    {
        const Bytes bytes = writer.Write(sent);
        for (const uint8_t& byte : bytes)
        {
            ASSERT_FALSE(reader.Next());
            reader.Feed({&byte, 1});
        }
        const auto packet = reader.Next();
        ASSERT_TRUE(packet);
        EXPECT_EQ(packet->inputSize, bytes.size());
        const Frame got = packet->Unpack(cipher).value();
        EXPECT_EQ(std::tie(got.kind, got.time, got.number, got.displayDelay, *got.payload),
                  std::tie(sent.kind, sent.time, sent.number, sent.displayDelay, *sent.payload));
    }
}

TEST_P(EachForm, DamageCostsOnlyTheFrameThatItHits)
{
    const auto feed = [&](uint32_t number, size_t from = 0, size_t count = std::dynamic_extent) {
        reader.Feed(writer.Write(RandomFrame(FrameKind::Delta, number, 3000)).subspan(from, count));
    };

    for (size_t cut = 1; cut < 3000; cut += cut < 100 ? 1 : 97)
    {
        feed(1, cut);
        feed(2);
        feed(3, 0, cut);
        feed(4);
        reader.Feed(*RandomFrame(FrameKind::Key, cut, cut).payload);
        for (uint32_t number = 5; number <= 30; ++number)
            feed(number);

        std::vector<uint32_t> numbers;
        while (const auto packet = reader.Next())
        {
            const Frame frame = packet->Unpack(cipher).value();
            ASSERT_EQ(*frame.payload, *RandomFrame(frame.kind, frame.number, 3000).payload) << cut;
            numbers.push_back(frame.number);
        }
        ASSERT_EQ(numbers.size(), 28) << cut;
    }
}

// Each start leads on through all those after it. Followed to their ends, they would hold a thread for hours.
TEST(Format, MegabytesOfFalseStartsDoNotHoldUpTheNextFrame)
{
    const Frame frame = RandomFrame(FrameKind::Delta, 1, 3000);
    for (const Packaging packaging : {Packaging::Ps, Packaging::Rtp})
    {
        Writer writer({}, packaging);
        const Bytes sound = writer.Write(frame);
        const bool bare = packaging == Packaging::Ps;

        // A pack header inside a system header, or an RTP packet that holds nothing but a pack header.
        Buffer start = bare ? Buffer{0, 0, 1, layout::kSystemHeaderId, 0, layout::kPackHeaderSize} : Buffer{};
        layout::Append(start, sound.first(layout::kPackHeaderSize + (bare ? 0 : layout::kRtpHeaderSize)));
        if (!bare)
        {
            start[layout::kRtpHeaderSize - 2] = 0;
            start[layout::kRtpHeaderSize - 1] = layout::kPackHeaderSize;
        }

        Reader reader;
        while (reader.Buffered() < layout::kMaxFrameSize / 2)
            reader.Feed(start);
        reader.Feed(sound);
        EXPECT_EQ(reader.Next().value().frame.number, frame.number);
    }
}

TEST(Format, AnEncryptedStreamIsTimedButUnreadableWithoutItsKey)
{
    const auto clip = Clip::Pattern();
    const Buffer stream = StreamOf(*clip, 1, kOrigin, Packaging::Ps, "secret");
    const Buffer& clear = *clip->At(0).payload;
    EXPECT_EQ(std::search(stream.begin(), stream.end(), clear.end() - 16, clear.end()), stream.end());
    EXPECT_EQ(Header::Parse(stream)->keyCheck, Cipher("secret").Check());

    Reader reader;
    reader.Feed(stream);
    const Packet packet = reader.Next().value();
    EXPECT_EQ(packet.frame.time, kOrigin);
    for (const char* key : {"", "Secret"})
    {
        Cipher wrong(key);
        EXPECT_FALSE(packet.Unpack(wrong));
    }
}

TEST(Format, ABrokenHeaderIsRefused)
{
    const HeaderBytes good = Writer({48000, 1}, Packaging::Rtp).StreamHeader();
    EXPECT_EQ(Header::Parse(good)->packaging, Packaging::Rtp);
    EXPECT_FALSE(Header::Parse(Bytes(good).first(39)));
    for (const size_t offset : {0, 4, 8, 10, 12, 14, 19})
    {
        HeaderBytes broken = good;
        broken[offset] ^= 0x40;
        EXPECT_FALSE(Header::Parse(broken)) << offset;
    }
}

TEST(Format, AnyPlayerOpensAClearStreamAsItIs)
{
    const auto clip = Clip::Pattern();
    const Buffer stream = StreamOf(*clip, 2 * clip->Size(), kOrigin);
    const std::string path = MakeTempFolder() / "stream";
    WriteStream(path, stream);

    const auto checksums = FrameChecksums(path);
    EXPECT_EQ(checksums.size(), 150);
    EXPECT_TRUE(IsUnbrokenRun(checksums, PatternChecksums()));
    EXPECT_EQ(std::set(checksums.begin(), checksums.end()).size(), 75);
    EXPECT_EQ(LoadImage(path).Bars(), kPatternBars);
    EXPECT_EQ(NumbersOf(PicturesOfFile(path)), NumbersOf(PicturesOf(stream)));
}

TEST(Timeline, WaitsForAKeyFrameAfterAGapAndRunsOnAcrossJumps)
{
    using enum FrameKind;
    const struct
    {
        FrameKind kind;
        uint32_t number;
        Millis time;
        std::optional<Millis> position;
    } steps[] = {
        {Delta, 9, 950ms, {}},     {Audio, 9, 960ms, {}},     {Key, 10, 1000ms, 0ms},
        {Audio, 10, 1010ms, 10ms}, {Delta, 11, 1050ms, 50ms}, {Delta, 13, 1150ms, {}},
        {Audio, 13, 1160ms, {}},   {Delta, 14, 1200ms, {}},   {Key, 15, 1250ms, 100ms},
        {Key, 3, 500ms, 150ms},    {Audio, 3, 520ms, 170ms},  {Delta, 4, 1h, 200ms},
    };
    Timeline timeline;
    for (const auto& step : steps)
        EXPECT_EQ(timeline.Place({step.kind, step.time, step.number}), step.position) << step.time.count();
}

} // namespace
