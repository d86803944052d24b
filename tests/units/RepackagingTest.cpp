// From the source through the analyser and the re-packager, with `ffmpeg` as the judge of the result.
#include "VideoUnits.h"
#include "streamformat/Layout.h"
#include "streamformat/Writer.h"
#include "support/Process.h"

#include <random>

using namespace streamformat;

namespace {

// Feeds frames of the generated pattern to a converter. One writer serves the whole test, so
// successive calls of Feed use the same header and settings.
class Repackaging : public VideoUnits
{
protected:
    // Pictures `first` to `last` of the pattern, with the sound that follows each.
    int Feed(CStreamConvert& converter, uint32_t first, uint32_t last)
    {
        int result = 0;
        // A sound frame bears the number of the picture before it, so the loop ends only after the
        // sound that follows `last`.
        for (uint64_t index = 0; pattern->At(index).number <= last; ++index)
        {
            // Frames before `first` go through the writer but not to the converter.
            // Feed(converter, 27, 100) after Feed(converter, 1, 25) therefore leaves out picture
            // 26 and its sound.
            const Bytes bytes = writer.Write(pattern->At(index, kOrigin));
            // The results are joined bit by bit: 0 means that no call failed, and a single -1
            // makes the whole result -1.
            if (pattern->At(index).number >= first)
                result |= converter.InputData(bytes.data(), bytes.size());
        }
        return result;
    }

    // Picture `number` of the pattern, in the stream that Feed writes.
    Frame Picture(uint32_t number) const
    {
        uint64_t index = 0;
        while (!pattern->At(index).IsVideo() || pattern->At(index).number != number)
            ++index;
        return pattern->At(index, kOrigin);
    }

    // An empty path starts a conversion without a file, whose output goes to the callback alone.
    bool Start(CStreamConvert& converter, uint32_t type, const std::string& path)
    {
        return converter.CreateHead(writer.StreamHeader().data(), type) == 0 &&
               converter.StartConvert(path.c_str(), !path.empty()) == 0;
    }

    // Must stay ahead of `writer`, which is initialised from it.
    const std::shared_ptr<const Clip> pattern = Clip::Pattern();
    Writer writer{pattern->Audio()};
};

// One way from a clip to a recording. An empty key leaves the stream unencrypted, and `clip` may
// be left out for the default of 30 plain frames.
struct Road
{
    const char* name;
    MUXORA_TargetType type;
    Packaging packaging;
    const char* key;
    // The most bytes that the analyser gets at once; 1 feeds it byte by byte.
    size_t largestCut;
    ClipOptions clip;
};
constexpr ClipOptions kLargeFrames{.frames = 12, .width = 352, .height = 288, .lossless = true};

class EachRoad : public Repackaging, public testing::WithParamInterface<Road>
{};
INSTANTIATE_TEST_SUITE_P(
    Repackaging, EachRoad,
    testing::Values(Road{"Ps", MUXORA_TARGET_PS, Packaging::Ps, "", 100000, {.reordered = true}},
                    Road{"Mp4", MUXORA_TARGET_MP4, Packaging::Ps, "", 1, {.reordered = true}},
                    Road{"EncryptedPs", MUXORA_TARGET_PS, Packaging::Ps, "secret", 3000, kLargeFrames},
                    Road{"Rtp", MUXORA_TARGET_PS, Packaging::Rtp, "", 7},
                    Road{"EncryptedRtpToMp4", MUXORA_TARGET_MP4, Packaging::Rtp,
                         "a key of more than 16 characters", 3000, kLargeFrames}),
    [](const auto& test) { return test.param.name; });

// Sends a clip through the analyser in pieces and its packets through the converter, then compares
// the decoded pictures of the recording with those of the source. Equal checksums show that
// nothing was lost, added, reordered or damaged on the way.
TEST_P(EachRoad, TheRecordingDecodesToTheFramesOfTheClip)
{
    const Road& road = GetParam();
    const std::string source = MakeClip(folder / "source.mp4", road.clip);
    std::string error;
    const auto clip = Clip::Load(source, error);
    const Buffer stream = StreamOf(*clip, clip->Size(), kOrigin, road.packaging, road.key);

    const std::string path = folder / "recording";
    const auto handle = analyser.CreateStream(stream.data());
    CStreamConvert converter;
    Buffer reported;
    Collect(converter, reported);
    ASSERT_EQ(converter.CreateHead(stream.data(), road.type), 0);
    ASSERT_EQ(converter.SetSecretKey(road.key), 0);
    ASSERT_EQ(converter.StartConvert(path.c_str(), true), 0);

    // The fixed seed gives the same cuts in each run, so a failure can be repeated.
    std::mt19937 random(1);
    for (size_t done = 0, size = 0; done < stream.size(); done += size)
    {
        // A largest cut of 7 gives pieces of 1 to 7 bytes; the minimum keeps the last one inside
        // the stream.
        size = std::min(stream.size() - done, 1 + random() % road.largestCut);
        ASSERT_TRUE(analyser.InputData(handle.get(), &stream[done], size));
        // The packets are used up before more input is given, so the analyser's buffer does not
        // fill.
        for (QORANA_PacketInfo packet; analyser.GetOnePacket(handle.get(), packet);)
            ASSERT_EQ(converter.InputData(packet.pPacketBuffer, packet.dwPacketSize), 0);
    }
    ASSERT_EQ(converter.Stop(), 0);

    const auto checksums = FrameChecksums(path);
    EXPECT_EQ(checksums.size(), road.clip.frames);
    EXPECT_EQ(checksums, FrameChecksums(source));
    EXPECT_EQ(reported.size(), std::filesystem::file_size(path));
    // An MP4 file begins with a box whose type, "ftyp", comes after four bytes of length.
    EXPECT_EQ(ReadFile(path).substr(4, 4) == "ftyp", road.type == MUXORA_TARGET_MP4);
    // Frames are 40 ms apart, so the last of 30 lies 29 * 40 = 1160 ms after the first. The
    // camera's own times must survive the conversion.
    EXPECT_EQ(PicturesOfFile(path).back().time, kOrigin + (road.clip.frames - 1) * 40ms);
}

// The first converter is never told the key and only changes the packaging; the second one has the
// key and must be able to decode what the first put out.
TEST_F(Repackaging, RtpBecomesPsThatStaysEncryptedWithoutTheKey)
{
    for (const char* key : {"", "secret"})
    {
        const Buffer stream = StreamOf(*pattern, 100, kOrigin, Packaging::Rtp, key);
        CStreamConvert unwrapper;
        Buffer ps;
        Collect(unwrapper, ps);
        ASSERT_EQ(unwrapper.CreateHead(stream.data(), MUXORA_TARGET_PS), 0);
        ASSERT_EQ(unwrapper.StartConvert("not written", false), 0);
        // Pieces of 11 bytes take no account of where a packet begins or ends.
        for (size_t done = 0; done < stream.size(); done += 11)
            ASSERT_EQ(unwrapper.InputData(&stream[done], std::min<size_t>(11, stream.size() - done)), 0);
        // These bytes are the start code of a pack, so the output begins with the program stream
        // itself and not with a stream header. The recorder below thus needs a header made for it,
        // with the same sound and key.
        EXPECT_THAT(Bytes(ps).first(4), testing::ElementsAre(0, 0, 1, 0xBA));

        CStreamConvert recorder;
        ASSERT_EQ(recorder.CreateHead(Writer(pattern->Audio(), Packaging::Ps, key).StreamHeader().data(),
                                      MUXORA_TARGET_PS),
                  0);
        recorder.SetSecretKey(key);
        ASSERT_EQ(recorder.StartConvert((folder / "a").c_str(), true), 0);
        EXPECT_EQ(recorder.InputData(ps.data(), ps.size()) | recorder.Stop(), 0);
        EXPECT_EQ(NumbersOf(PicturesOfFile(folder / "a")), NumbersOf(PicturesOf(stream)));
        EXPECT_TRUE(IsUnbrokenRun(FrameChecksums(folder / "a"), PatternChecksums()));
    }
    EXPECT_FALSE(std::filesystem::exists("not written"));
}

class EachContainer : public Repackaging, public testing::WithParamInterface<MUXORA_TargetType>
{};
INSTANTIATE_TEST_SUITE_P(Repackaging, EachContainer, testing::Values(MUXORA_TARGET_MP4, MUXORA_TARGET_PS));

// A switch waits for the next key frame. The one asked for after picture 30 happens at 51, so "a"
// runs from 26, the first key frame fed, to 50, and "b" from 51 on. The two refused switches, to a
// missing folder and to the current file under another spelling, must not disturb this.
TEST_P(EachContainer, ASwitchLosesNoFrameAndEveryFilePlays)
{
    CStreamConvert converter;
    ASSERT_TRUE(Start(converter, GetParam(), folder / "a"));
    EXPECT_EQ(Feed(converter, 20, 30), 0);
    EXPECT_EQ(converter.ManualSwitch((folder / "missing" / "b").c_str()), -1);
    EXPECT_EQ(converter.ManualSwitch((folder / "." / "a").c_str()), -1);
    EXPECT_EQ(converter.ManualSwitch((folder.string() + "\\b").c_str()), 0);
    EXPECT_EQ(Feed(converter, 31, 60), 0);
    EXPECT_EQ(converter.ManualSwitch((folder / "c").c_str()), 0);
    EXPECT_EQ(Feed(converter, 61, 65), 0);
    EXPECT_EQ(converter.Stop(), 0);

    // Key frames are 26, 51 and 76: the last file never got one of its own.
    const auto all = PatternChecksums();
    // Picture n is at n - 1, so pictures 26 to 50 are the elements 25 to 49.
    EXPECT_EQ(FrameChecksums(folder / "a"), std::vector(all.begin() + 25, all.begin() + 50));
    EXPECT_EQ(FrameChecksums(folder / "b"), std::vector(all.begin() + 50, all.begin() + 65));
    // The switch asked for after picture 60 would have come at 76, but the input ends at 65.
    // Stopping still leaves a playable file, which holds the latest key frame, 51, once more.
    EXPECT_EQ(FrameChecksums(folder / "c"), std::vector{all[50]});
}

TEST_P(EachContainer, AGapIsLeftOutUpToTheNextKeyFrameAndTheSoundIsKept)
{
    CStreamConvert converter;
    Buffer output;
    Collect(converter, output);
    ASSERT_TRUE(Start(converter, GetParam(), ""));
    EXPECT_EQ(Feed(converter, 1, 25) | Feed(converter, 27, 100) | converter.Stop(), 0);
    WriteStream(folder / "a", output);

    // Without key frame 26, the pictures up to 50 cannot be decoded and are left out. What remains
    // is 1 to 25, 51 to 75, and 76 to 100, which are the pattern's first 25 again.
    auto expected = PatternChecksums();
    expected.erase(expected.begin() + 25, expected.begin() + 50);
    expected.insert(expected.end(), expected.begin(), expected.begin() + 25);
    EXPECT_EQ(FrameChecksums(folder / "a"), expected);
    const std::string sound =
        RunProgram({"ffmpeg", "-v", "error", "-i", folder / "a", "-vn", "-f", "s16le", "-"});
    // A sample takes two bytes, at 48000 a second. The 75 remaining pictures last 75 * 40 ms = 3
    // s, and the sound must match that.
    EXPECT_NEAR(sound.size() / 2 / 48000.0, 3, 0.05);
}

// Writing to /dev/full fails as on a disk without space, while opening it succeeds, so the error
// shows up only with the first frame.
TEST_P(EachContainer, AFullDiskIsReportedThoughADamagedFrameFollows)
{
    CStreamConvert converter;
    ASSERT_TRUE(Start(converter, GetParam(), "/dev/full"));
    EXPECT_EQ(Feed(converter, 1, 1), MUXORA_ERROR_WRITE);

    // The refusal of the second frame must not hide that the first could not be written.
    Buffer input;
    // Both frames go in with one call, which has a single result for two different failures.
    layout::Append(input, writer.Write(Picture(2)));
    layout::Append(input, writer.WriteDamaged(Picture(3)));
    EXPECT_EQ(converter.InputData(input.data(), input.size()), MUXORA_ERROR_WRITE);
    EXPECT_EQ(converter.Stop(), -1);
}

TEST_F(Repackaging, WhatCannotWorkFailsAtTheStart)
{
    CStreamConvert converter;
    EXPECT_EQ(converter.CreateHead(HeaderBytes{}.data(), MUXORA_TARGET_PS), -1);
    EXPECT_FALSE(Start(converter, 7, folder / "a"));
    EXPECT_FALSE(Start(converter, MUXORA_TARGET_PS, folder / "missing" / "a"));

    // The header lets a wrong key be recognised at once. The conversion then refuses to start,
    // before it creates a file, and takes no input.
    ASSERT_EQ(
        converter.CreateHead(Writer({}, Packaging::Ps, "secret").StreamHeader().data(), MUXORA_TARGET_PS), 0);
    EXPECT_EQ(converter.SetSecretKey("wrong"), -1);
    EXPECT_EQ(converter.StartConvert((folder / "a").c_str(), true), -1);
    EXPECT_FALSE(std::filesystem::exists(folder / "a"));
    EXPECT_EQ(Feed(converter, 1, 1), -1);
}

// The first two conversions hold the ids 0 and 1. The first stops before the third starts, so the
// third gets id 0 again, and its output must reach its own buffer and not that of the former
// owner.
TEST_F(Repackaging, EachConversionKeepsItsOwnCallbackAsIdsAreReused)
{
    CStreamConvert converters[3];
    Buffer outputs[3];
    for (int index = 0; index < 3; ++index)
    {
        if (index == 2)
            converters[0].Stop();
        Collect(converters[index], outputs[index]);
        ASSERT_TRUE(Start(converters[index], MUXORA_TARGET_PS, ""));
    }
    EXPECT_EQ(converters[0].RegistryId(), CStreamConvert::kNotRegistered);
    EXPECT_EQ(converters[2].RegistryId(), 0);
    Feed(converters[1], 1, 1);
    Feed(converters[2], 1, 2);
    EXPECT_EQ(PicturesOf(outputs[0]).size(), 0);
    EXPECT_EQ(PicturesOf(outputs[1]).size(), 1);
    EXPECT_EQ(PicturesOf(outputs[2]).size(), 2);

    // A new head completes the conversion before it; a callback that cannot be connected ends the new one.
    CStreamConvert::GetMuxoraAPI().MUXORA_RegisterOutputDataCallBack.Set(
        [](void*, auto, uint32_t) { return 5; });
    EXPECT_FALSE(Start(converters[1], MUXORA_TARGET_PS, ""));
    EXPECT_EQ(converters[1].RegistryId(), CStreamConvert::kNotRegistered);
    EXPECT_EQ(Feed(converters[1], 1, 1), -1);
}

} // namespace
