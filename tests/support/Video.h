// Making and inspecting video in tests. The `ffmpeg` program is the independent judge of what was written.
#pragma once

#include "streamformat/Clip.h"
#include "streamformat/Header.h"

#include <string>
#include <vector>

struct ClipOptions
{
    int frames = 30; // at 25 a second, each unlike all the others
    int keyInterval = 10;
    int width = 160;
    int height = 96;
    bool reordered = false; // with B-frames
    bool lossless = false;  // and noisy, which makes the frames large
};

// Encodes a small H.264 clip; the path's ending chooses the container. Returns the path.
std::string MakeClip(const std::string& path, const ClipOptions& options = {});

// A checksum of every picture that `ffmpeg` decodes from the file. Fails the test if it reports any damage.
std::vector<std::string> FrameChecksums(const std::string& path);

// The checksums of one round of the generated pattern: those of picture n are at (n - 1) % size.
std::vector<std::string> PatternChecksums();

// Whether `run` is not empty and follows `source`, repeated for ever, from some picture on.
bool IsUnbrokenRun(const std::vector<std::string>& run, const std::vector<std::string>& source);

// The header and the first `count` frames (pictures and sound) of the clip, as a camera would send them.
streamformat::Buffer StreamOf(const streamformat::Clip& clip, size_t count, streamformat::Millis origin,
                              streamformat::Packaging packaging = streamformat::Packaging::Ps,
                              std::string_view key = {});

void WriteStream(const std::string& path, streamformat::Bytes stream);

// The pictures in a stream, without their payloads, so no key is needed. The header may be there or not.
std::vector<streamformat::Frame> PicturesOf(streamformat::Bytes stream);

// The pictures in a recording of either container, with the times and numbers that the camera gave them.
std::vector<streamformat::Frame> PicturesOfFile(const std::string& path);

std::vector<uint32_t> NumbersOf(const std::vector<streamformat::Frame>& pictures);

// Whether there are pictures, and each one's number is one more than that of the one before.
bool AreConsecutive(const std::vector<streamformat::Frame>& pictures);

struct Image
{
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels; // 0xRRGGBB, row by row

    // The colours across the upper part, at the middle of each eighth of the width, as letters: "WYCGMRBK"
    // (white, yellow, cyan, green, magenta, red, blue, black) for the generated pattern.
    std::string Bars() const;
};
constexpr const char* kPatternBars = "WYCGMRBK";

// The first picture of an image or video file, as `ffmpeg` decodes it. Empty if it cannot.
Image LoadImage(const std::string& path);
