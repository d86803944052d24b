/*
 * Builds a clip from recorded frames and repeats it without end. Record collects the frames and
 * works out the length of a round, and the constructor sorts, numbers and indexes them. At and
 * KeyIndexAt then split an endless index or a time into a round and a place in it.
 */
#include "streamformat/Clip.h"

#include "streamformat/Input.h"

#include <algorithm>

namespace streamformat {
namespace {

constexpr size_t kMaxClipSize = size_t{256} << 20;

} // namespace

std::shared_ptr<const Clip> Clip::Load(const std::string& path, std::string& error)
{
    Input input;
    if (!input.OpenFile(path))
    {
        error = input.Error();
        return nullptr;
    }
    return Record(input);
}

std::shared_ptr<const Clip> Clip::Record(Input& input, Millis limit)
{
    std::vector<Frame> frames;
    size_t size = 0;
    Millis last{0};
    Millis interval = kUsualInterval;
    while (auto frame = input.Read())
    {
        // The frame that crosses the size limit is still kept, and the next one ends the loop. The
        // frame that ends it has been taken from the input and is not put back.
        if (size > kMaxClipSize || (frame->IsKey() && frame->time >= limit && !frames.empty()))
            break;
        if (frame->IsVideo() && frame->time > last)
        {
            interval = frame->time - last;
            last = frame->time;
        }
        size += frame->payload->size();
        frames.push_back(std::move(*frame));
    }
    if (frames.empty())
        return nullptr;

    // Pictures at 0, 40 and 80 ms give 80 + 40 = 120. Sound from 120 on would run into the next
    // round.
    const Millis length = last + interval;
    std::erase_if(frames, [&](const Frame& frame) { return frame.time >= length; });
    return std::make_shared<Clip>(std::move(frames), length, input.Audio());
}

Clip::Clip(std::vector<Frame> frames, Millis length, AudioFormat audio)
    : m_frames(std::move(frames)), m_length(length), m_audio(audio)
{
    // Containers interleave sound and pictures only roughly.
    std::stable_sort(m_frames.begin(), m_frames.end(),
                     [](const Frame& a, const Frame& b) { return a.time < b.time; });
    for (size_t index = 0; index < m_frames.size(); ++index)
    {
        Frame& frame = m_frames[index];
        m_pictures += frame.IsVideo() ? 1 : 0;
        // Sound takes the number of the latest picture before it.
        frame.number = m_pictures;
        if (frame.IsKey())
            m_keys.push_back(index);
    }
}

Frame Clip::At(uint64_t index, Millis origin) const
{
    // With 3 frames, 2 of them pictures, index 7 is frame 1 of round 2, and its number rises by 4.
    const auto round = static_cast<int64_t>(index / m_frames.size());
    Frame frame = m_frames[index % m_frames.size()];
    frame.time += origin + round * m_length;
    frame.number += static_cast<uint32_t>(round * m_pictures);
    return frame;
}

uint64_t Clip::KeyIndexAt(Millis elapsed) const
{
    elapsed = std::max(elapsed, Millis::zero());
    const auto later =
        std::upper_bound(m_keys.begin(), m_keys.end(), elapsed % m_length,
                         [this](Millis time, size_t key) { return time < m_frames[key].time; });
    // The first key is at time 0, so `later` is never the beginning. With a length of 3000 and
    // keys at 0, 1000 and 2000, an elapsed 7500 is 1500 into round 2, which picks the key at 1000.
    return static_cast<uint64_t>(elapsed / m_length) * m_frames.size() + *(later - 1);
}

} // namespace streamformat
