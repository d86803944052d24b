// What the record cache does when its disk is nearly full.
#include "core/LastError.h"
#include "record/CacheIndexMgr.h"
#include "support/Waiting.h"
#include "units/VideoUnits.h"

#include <system.h>

namespace {
constexpr uint64_t kGibibyte = 1 << 30;
uint64_t g_freeSpace = 0;
} // namespace

// Takes the place of the system's in this program.
std::optional<uint64_t> GetDiskFreeSpaceExA(const std::string&)
{
    return g_freeSpace;
}

namespace {
struct CacheIndex : VideoUnits
{
    // Leaves the session open, a second later.
    int Cache(const std::string& channel)
    {
        const int session = cache.StartInputCache(channel, false, "", stream.data());
        cache.InputStreamData(session, stream);
        wpx::JumpClock(1s);
        return session;
    }

    std::vector<uint32_t> FilesOf(const std::string& channel) const
    {
        std::vector<FileIdxRecord> pieces;
        EXPECT_EQ(cache.SearchCacheRecord(channel, {0, INT32_MAX}, pieces), 0);
        std::vector<uint32_t> numbers;
        numbers.reserve(pieces.size());
        for (const FileIdxRecord& piece : pieces)
            numbers.push_back(piece.fileNo);
        return numbers;
    }

    const streamformat::Buffer stream = StreamOf(*streamformat::Clip::Pattern(), 10, kOrigin);
    CacheIndexMgr cache;
};

TEST_F(CacheIndex, WithoutRoomTheOldestClosedFileIsUsedAgain)
{
    using testing::ElementsAre;
    g_freeSpace = kGibibyte + 1;
    EXPECT_EQ(Cache("before-a-folder-is-set"), -1);
    EXPECT_EQ(cache.SetIndexFilePath(folder.c_str()), 0);
    EXPECT_EQ(Cache("open"), 0);
    const int older = Cache("older");
    cache.StopInputCache(Cache("newer"));
    cache.StopInputCache(older);

    g_freeSpace = kGibibyte;
    Cache("a");
    Cache("b");
    EXPECT_THAT(FilesOf("open"), ElementsAre(1));
    EXPECT_THAT(FilesOf("a"), ElementsAre(2));
    EXPECT_THAT(FilesOf("b"), ElementsAre(3));
    EXPECT_THAT(FilesOf("older"), ElementsAre());

    SetSDKLastError(QV_ERROR_NONE);
    EXPECT_EQ(Cache("c"), -1);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_CACHE_FULL);
}
} // namespace
