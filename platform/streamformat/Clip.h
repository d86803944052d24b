#pragma once

#include "streamformat/Frame.h"

#include <string>

namespace streamformat {

class Input;

// Frames held in memory and repeated for ever: an endless stream in which every frame has an index, and any
// frame is at hand at no cost. Index 0 is a key frame with number 1. Immutable, so any thread may use it.
//
//     Writer writer(clip->Audio());
//     send(writer.StreamHeader());
//     for (uint64_t index = clip->KeyIndexAt(now - origin);; ++index)
//         send(writer.Write(clip->At(index, origin)));
class Clip
{
public:
    // The generated pattern: colour bars over a moving square, with a tone. Made once, on first use.
    static constexpr int kPatternWidth = 320;
    static constexpr int kPatternHeight = 180;
    static constexpr Millis kPatternInterval{40};
    static constexpr Millis kPatternKeyInterval{1000}; // so a key frame lies on every whole second
    static constexpr Millis kPatternLength{3000};
    static constexpr int kPatternToneHertz = 1000;
    static std::shared_ptr<const Clip> Pattern();

    // The frames of a file; of a very large one, the first 256 MiB. Null on failure, and `error` says why.
    static std::shared_ptr<const Clip> Load(const std::string& path, std::string& error);

    // The frames of an open input, up to its end or the first key frame at or after `limit`. Null if it
    // gives none.
    static std::shared_ptr<const Clip> Record(Input& input, Millis limit = Millis::max());

    // `frames` begin with a key frame at time 0 and lie within `length`. They are numbered here.
    Clip(std::vector<Frame> frames, Millis length, AudioFormat audio);

    AudioFormat Audio() const { return m_audio; }

    // The length of one round, and the frames in it (pictures and sound).
    Millis Length() const { return m_length; }
    size_t Size() const { return m_frames.size(); }

    // The frame, in a stream that began at the wall-clock time `origin`. Times never fall as the index rises.
    Frame At(uint64_t index, Millis origin = Millis::zero()) const;

    // The index of the latest key frame at or before `elapsed` since the origin.
    uint64_t KeyIndexAt(Millis elapsed) const;

private:
    std::vector<Frame> m_frames;
    std::vector<size_t> m_keys;
    uint32_t m_pictures = 0;
    Millis m_length;
    AudioFormat m_audio;
};

} // namespace streamformat
