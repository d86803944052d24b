#include "play/KeptFrames.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

namespace {
std::vector<uint8_t> FrameOf(size_t size, uint8_t first)
{
    std::vector<uint8_t> frame(size);
    std::iota(frame.begin(), frame.end(), first);
    return frame;
}

// Frames of many sizes, one of them larger than any block, through rounds that refill the kept blocks: each
// kept frame still holds its bytes when the last has been appended, and a round lays them where the last did.
TEST(KeptFrames, KeepsEveryFrameInPlaceAndReusesItsBlocks)
{
    const std::vector<size_t> sizes = {40000, 3, 200000, 1 << 20, 90000, 250000, 17, 120000};
    CKeptFrames kept;
    std::vector<const uint8_t*> places;
    for (int round = 0; round < 3; ++round)
    {
        kept.Clear();
        std::vector<std::vector<uint8_t>> frames;
        for (size_t i = 0; i < sizes.size(); ++i)
        {
            frames.push_back(FrameOf(sizes[i], static_cast<uint8_t>(round + i)));
            kept.Append(frames.back(), static_cast<int64_t>(i));
        }

        ASSERT_EQ(kept.Frames().size(), frames.size());
        EXPECT_EQ(kept.Bytes(), std::accumulate(sizes.begin(), sizes.end(), size_t{0}));
        for (size_t i = 0; i < frames.size(); ++i)
        {
            const CKeptFrames::Frame& frame = kept.Frames()[i];
            EXPECT_EQ(frame.time, static_cast<int64_t>(i));
            EXPECT_EQ(std::vector(frame.data, frame.data + frame.length), frames[i]) << round << " " << i;
            if (round == 0)
                places.push_back(frame.data);
            else
                EXPECT_EQ(frame.data, places[i]) << round << " " << i;
        }
    }

    kept.Release();
    EXPECT_TRUE(kept.Frames().empty());
    EXPECT_EQ(kept.Bytes(), 0U);
    kept.Append(FrameOf(5, 1), 9);
    EXPECT_EQ(std::vector(kept.Frames()[0].data, kept.Frames()[0].data + 5), FrameOf(5, 1));
}
} // namespace
