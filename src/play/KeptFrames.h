#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// Copies of frames, kept in order until they are all let go at once. The bytes lie in blocks that are kept
// and filled again after a Clear, so a running stream allocates nothing once it has filled them the first
// time, no kept frame is ever moved, and memory is touched only as far as frames have filled it. For one
// thread at a time.
class CKeptFrames
{
public:
    struct Frame
    {
        const uint8_t* data;
        uint32_t length;
        int64_t time;
    };

    // Throws std::bad_alloc, with nothing kept, when there is no memory for it.
    void Append(std::span<const uint8_t> data, int64_t time);
    // Keeps the blocks for the frames to come.
    void Clear();
    // Lets go of the blocks too.
    void Release();

    const std::vector<Frame>& Frames() const { return m_frames; }
    size_t Bytes() const { return m_bytes; }

private:
    struct Block
    {
        std::unique_ptr<uint8_t[]> data;
        size_t size = 0;
        size_t used = 0;
    };

    std::vector<Frame> m_frames;
    std::vector<Block> m_blocks;
    size_t m_current = 0; // the block that is being filled
    size_t m_bytes = 0;
};
