#pragma once

#include <cstdint>
#include <span>
#include <vector>

// Puts the answers of a record-cover link together, one at a time. An answer is its whole length in four
// bytes, high byte first, and then the picture. One thread at a time uses it.
class CCoverAssembler
{
public:
    enum class Progress
    {
        Waiting,
        Complete,
        Dropped, // the next chunk starts a new answer
    };

    // When the chunk completes an answer, `cover` becomes its picture.
    Progress Add(std::span<const uint8_t> chunk, std::vector<uint8_t>& cover);
    void Drop();

private:
    uint32_t m_dwCoverTotalLen = 0;   // 0 between answers
    std::vector<uint8_t> m_pCoverBuf; // what has come of the picture
};
