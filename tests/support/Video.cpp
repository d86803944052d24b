/*
 * Makes test videos and reduces videos to values that are easy to compare. RunFfmpeg encodes the
 * clips and decodes files to checksums or a single image, while the streamformat classes pack
 * frames into a stream and take them out again. An ffmpeg error fails the running test in MakeClip
 * and FrameChecksums, but gives an empty image in LoadImage.
 */
#include "support/Video.h"

#include "streamformat/Input.h"
#include "streamformat/Reader.h"
#include "streamformat/Writer.h"
#include "support/Folders.h"
#include "support/Process.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>

using namespace streamformat;

namespace {

// Runs `ffmpeg` with these arguments and returns its output. What it complains of goes to `errors`.
std::string RunFfmpeg(std::vector<std::string> arguments, std::string& errors)
{
    const std::string errorFile = MakeTempFolder() / "errors";
    // The word after the script becomes $0, here the error file, and the rest become "$@", so no
    // argument needs quoting. The echo lets the shell succeed when ffmpeg fails: RunProgram does
    // not throw, and the error file is not empty even if ffmpeg said nothing.
    arguments.insert(
        arguments.begin(),
        {"sh", "-c", R"(ffmpeg -nostdin -y -v error "$@" 2>"$0" || echo failed >>"$0")", errorFile});
    std::string output = RunProgram(arguments);
    errors = ReadFile(errorFile);
    return output;
}

} // namespace

std::string MakeClip(const std::string& path, const ClipOptions& options)
{
    const std::string source = "testsrc2=r=25:s=" + std::to_string(options.width) + "x" +
                               std::to_string(options.height) +
                               (options.lossless ? ",noise=alls=100:allf=t" : "");
    // Without scene cuts, key pictures come at the fixed interval alone: an interval of 25 puts
    // them at pictures 0, 25 and 50.
    const std::string encoder = "scenecut=0:b-adapt=0:keyint=" + std::to_string(options.keyInterval) +
                                (options.reordered ? ":bframes=2" : ":bframes=0") +
                                (options.lossless ? ":qp=0" : "");
    std::string errors;
    RunFfmpeg({"-f", "lavfi", "-i", source, "-frames:v", std::to_string(options.frames), "-c:v", "libx264",
               "-preset", "ultrafast", "-threads", "1", "-x264-params", encoder, path},
              errors);
    EXPECT_EQ(errors, "") << path;
    return path;
}

std::vector<std::string> FrameChecksums(const std::string& path)
{
    std::string errors;
    // Passthrough keeps ffmpeg from dropping or doubling pictures to fit a frame rate, so there is
    // one checksum for each decoded picture.
    std::istringstream lines(RunFfmpeg({"-threads", "1", "-i", path, "-an", "-fps_mode", "passthrough",
                                        "-enc_time_base", "-1", "-f", "framemd5", "-"},
                                       errors));
    EXPECT_EQ(errors, "") << path;

    std::vector<std::string> checksums;
    for (std::string line; std::getline(lines, line);)
    {
        // Lines with '#' are the header of framemd5. In the others the checksum is the last
        // column, after the last space.
        if (!line.starts_with('#'))
            checksums.push_back(line.substr(line.rfind(' ') + 1));
    }
    return checksums;
}

std::vector<std::string> PatternChecksums()
{
    // From the bare video, so that nothing of the stream format has a part in the reference.
    const auto clip = Clip::Pattern();
    std::string video;
    for (size_t index = 0; index < clip->Size(); ++index)
    {
        if (const Frame frame = clip->At(index); frame.IsVideo())
            video.append(frame.payload->begin(), frame.payload->end());
    }
    const std::string path = MakeTempFolder() / "pattern.h264";
    WriteFile(path, video);
    return FrameChecksums(path);
}

bool IsUnbrokenRun(const std::vector<std::string>& run, const std::vector<std::string>& source)
{
    // Tries each start in the source and wraps round at its end. With source A B C, the run C A
    // matches from start 2, as index 3 becomes 0, while A C matches nowhere. An empty run or
    // source gives false.
    for (size_t start = 0; start < source.size() && !run.empty(); ++start)
    {
        size_t next = start;
        if (std::all_of(run.begin(), run.end(),
                        [&](const auto& sum) { return sum == source[next++ % source.size()]; }))
            return true;
    }
    return false;
}

Buffer StreamOf(const Clip& clip, size_t count, Millis origin, Packaging packaging, std::string_view key)
{
    Writer writer(clip.Audio(), packaging, key);
    const HeaderBytes header = writer.StreamHeader();
    Buffer stream(header.begin(), header.end());
    for (size_t index = 0; index < count; ++index)
    {
        const Bytes bytes = writer.Write(clip.At(index, origin));
        stream.insert(stream.end(), bytes.begin(), bytes.end());
    }
    return stream;
}

void WriteStream(const std::string& path, Bytes stream)
{
    WriteFile(path, std::string(stream.begin(), stream.end()));
}

std::vector<Frame> PicturesOf(Bytes stream)
{
    Reader reader;
    reader.Feed(stream);
    std::vector<Frame> pictures;
    while (const auto packet = reader.Next())
    {
        if (packet->frame.IsVideo())
            pictures.push_back(packet->frame);
    }
    return pictures;
}

std::vector<Frame> PicturesOfFile(const std::string& path)
{
    Input input;
    // A failure is recorded with the reason and does not throw, so the function still returns a
    // list.
    EXPECT_TRUE(input.OpenFile(path)) << path << ": " << input.Error();
    std::vector<Frame> pictures;
    while (auto frame = input.Read())
    {
        if (!frame->IsVideo())
            continue;
        // The stamp belongs to the frame just read, so it is taken before the next Read. A frame
        // without one gets the defaults of Stamp.
        const Stamp stamp = input.LastStamp().value_or(Stamp{});
        frame->time = stamp.time;
        frame->number = stamp.number;
        pictures.push_back(std::move(*frame));
    }
    return pictures;
}

std::vector<uint32_t> NumbersOf(const std::vector<Frame>& pictures)
{
    std::vector<uint32_t> numbers;
    for (const Frame& picture : pictures)
        numbers.push_back(picture.number);
    return numbers;
}

bool AreConsecutive(const std::vector<Frame>& pictures)
{
    // Numbers 7 8 9 pass, while 7 9 and 7 7 are breaks. A single picture passes, but an empty list
    // does not.
    const auto breaks = [](const Frame& a, const Frame& b) { return b.number != a.number + 1; };
    return !pictures.empty() &&
           std::adjacent_find(pictures.begin(), pictures.end(), breaks) == pictures.end();
}

std::string Image::Bars() const
{
    constexpr int kBars = 8;
    std::string bars;
    for (int bar = 0; bar < kBars && !pixels.empty(); ++bar)
    {
        // Takes the middle of each bar, on the row a quarter of the way down: a width of 640 gives
        // columns 40, 120 and so on to 600. Dividing the height first keeps the offset at the
        // start of a row.
        const uint32_t pixel = pixels[height / 4 * width + (2 * bar + 1) * width / (2 * kBars)];
        // The top bits of red, green and blue form the index, so a channel counts as on from 128.
        // Yellow, 0xFFFF00, gives 4 + 2 = 6, which is 'Y'.
        bars += "KBGCRMYW"[(pixel >> 21 & 4) | (pixel >> 14 & 2) | (pixel >> 7 & 1)];
    }
    return bars;
}

Image LoadImage(const std::string& path)
{
    std::string errors;
    std::istringstream ppm(
        RunFfmpeg({"-i", path, "-frames:v", "1", "-c:v", "ppm", "-f", "image2pipe", "-"}, errors));
    Image image;
    std::string magic;
    int maximum = 0;
    // Exactly one whitespace byte separates the header from the pixels; without the ignore every
    // colour would shift by one byte.
    if (!errors.empty() || !(ppm >> magic >> image.width >> image.height >> maximum).ignore())
        return {};

    image.pixels.resize(static_cast<size_t>(image.width) * image.height);
    for (uint32_t& pixel : image.pixels)
    {
        // Red comes first and ends up highest: the bytes 255, 128, 0 give 0xFF8000.
        for (int channel = 0; channel < 3; ++channel)
            pixel = pixel << 8 | static_cast<uint8_t>(ppm.get());
    }
    return image;
}
