#include "play/KeptFrames.h"

#include <algorithm>
#include <cstring>

namespace {
// Some ten pictures of a 1080p stream at 4 Mbit/s; a larger frame has a block of its own size.
constexpr size_t kBlockSize = 256 << 10;
} // namespace

void CKeptFrames::Append(std::span<const uint8_t> data, int64_t time)
{
    while (m_current < m_blocks.size() && m_blocks[m_current].size - m_blocks[m_current].used < data.size() &&
           m_blocks[m_current].used > 0)
        ++m_current;
    if (m_current == m_blocks.size())
        m_blocks.emplace_back();

    Block& block = m_blocks[m_current];
    if (block.size < data.size())
    {
        const size_t size = std::max(kBlockSize, data.size());
        block.data = std::make_unique_for_overwrite<uint8_t[]>(size);
        block.size = size;
    }
    uint8_t* target = block.data.get() + block.used;
    m_frames.push_back({target, static_cast<uint32_t>(data.size()), time});
    std::memcpy(target, data.data(), data.size());
    block.used += data.size();
    m_bytes += data.size();
}

void CKeptFrames::Clear()
{
    for (size_t i = 0; i < std::min(m_current + 1, m_blocks.size()); ++i)
        m_blocks[i].used = 0;
    m_current = 0;
    m_frames.clear();
    m_bytes = 0;
}

void CKeptFrames::Release()
{
    Clear();
    m_blocks.clear();
    m_frames.shrink_to_fit();
}
