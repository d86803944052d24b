#include "play/CoverAssembler.h"

#include "core/Log.h"

#include <climits>
#include <utility>

namespace {
constexpr size_t kLengthSize = 4;
constexpr uint32_t kMaxAnswerSize = 16 << 20;

// 0 for a chunk that is too short to say.
uint32_t AnnouncedLength(std::span<const uint8_t> chunk)
{
    if (chunk.size() < kLengthSize)
        return 0;
    uint32_t length = 0;
    for (const uint8_t byte : chunk.first<kLengthSize>())
        length = length << CHAR_BIT | byte;
    return length;
}
} // namespace

CCoverAssembler::Progress CCoverAssembler::Add(std::span<const uint8_t> chunk, std::vector<uint8_t>& cover)
{
    if (chunk.empty())
        return Progress::Waiting;
    if (m_dwCoverTotalLen == 0)
    {
        const uint32_t total = AnnouncedLength(chunk);
        if (total < chunk.size() || total > kMaxAnswerSize)
        {
            LOG_ERROR("Get TotalLen error");
            return Progress::Dropped;
        }
        m_dwCoverTotalLen = total;
        chunk = chunk.subspan(kLengthSize);
    }

    const size_t received = kLengthSize + m_pCoverBuf.size() + chunk.size();
    if (received > m_dwCoverTotalLen)
    {
        LOG_ERROR("Exceeds TotalLen: %d > %d", static_cast<int>(received), m_dwCoverTotalLen);
        Drop();
        return Progress::Dropped;
    }
    m_pCoverBuf.insert(m_pCoverBuf.end(), chunk.begin(), chunk.end());
    if (received < m_dwCoverTotalLen)
        return Progress::Waiting;

    cover = std::exchange(m_pCoverBuf, {});
    m_dwCoverTotalLen = 0;
    return Progress::Complete;
}

void CCoverAssembler::Drop()
{
    m_dwCoverTotalLen = 0;
    m_pCoverBuf.clear();
}
