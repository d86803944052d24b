// The record cache's index, its file, and what the cache does when its disk is nearly full.
#include "core/LastError.h"
#include "record/CacheIndexMgr.h"
#include "support/Waiting.h"
#include "units/VideoUnits.h"

#include <streamformat/Writer.h>
#include <system.h>

namespace {
constexpr uint64_t kGibibyte = 1 << 30;
uint64_t g_freeSpace = 0;

template <class Word>
void AppendWord(std::string& bytes, Word word)
{
    bytes.append(reinterpret_cast<const char*>(&word), sizeof(word));
}

void AppendField(std::string& bytes, const std::string& text)
{
    bytes += text + std::string(64 - text.size(), '\0');
}

uint32_t WordAt(const std::string& bytes, size_t offset)
{
    uint32_t word = 0;
    bytes.copy(reinterpret_cast<char*>(&word), sizeof(word), offset);
    return word;
}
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

    // The bytes that the cache counts for a stream: those of its packets up to its last picture.
    uint32_t CountedBytes(const streamformat::Buffer& counted)
    {
        const ParsivoUnit::Handle handle = analyser.CreateStream(counted.data());
        EXPECT_TRUE(analyser.InputData(handle.get(), counted.data(), counted.size()));
        uint32_t all = 0;
        uint32_t upToAPicture = 0;
        for (QORANA_PacketInfo packet{}; analyser.GetOnePacket(handle.get(), packet);)
        {
            all += packet.dwPacketSize;
            if (packet.dwPacketType != QORANA_PACKET_HEADER && packet.dwPacketType < QORANA_PACKET_AUDIO)
                upToAPicture = all;
        }
        return upToAPicture;
    }

    // A second of the pattern, then more of it from its next key frame, or from the picture after that one,
    // with a shift in time and a gap in the picture numbers.
    static streamformat::Buffer Leap(std::chrono::milliseconds shift, uint32_t numberGap, bool fromKey)
    {
        const auto clip = streamformat::Clip::Pattern();
        streamformat::Writer writer(clip->Audio());
        const auto header = writer.StreamHeader();
        streamformat::Buffer bytes(header.begin(), header.end());
        const auto append = [&](const streamformat::Frame& frame) {
            const auto written = writer.Write(frame);
            bytes.insert(bytes.end(), written.begin(), written.end());
        };

        uint64_t index = 1;
        for (append(clip->At(0, kOrigin)); !clip->At(index, kOrigin).IsKey(); ++index)
            append(clip->At(index, kOrigin));
        while (!fromKey && !(clip->At(index, kOrigin).IsVideo() && !clip->At(index, kOrigin).IsKey()))
            ++index;
        for (const uint64_t end = index + 60; index < end; ++index)
        {
            streamformat::Frame frame = clip->At(index, kOrigin + shift);
            frame.number += numberGap;
            append(frame);
        }
        return bytes;
    }

    const streamformat::Buffer stream = StreamOf(*streamformat::Clip::Pattern(), 10, kOrigin);
    CacheIndexMgr cache;
};

TEST_F(CacheIndex, AFurtherFileBeginsWhereTheNumbersAndTheTimeLeapAtAKeyFrame)
{
    g_freeSpace = 2 * kGibibyte;
    EXPECT_EQ(cache.SetIndexFilePath(folder.c_str()), 0);
    const struct
    {
        std::chrono::milliseconds shift;
        uint32_t numberGap;
        bool fromKey;
        size_t files;
    } cases[] = {
        {0s, 100, true, 1},  {1s, 100, true, 1}, {2s, 100, true, 2},
        {-5s, 100, true, 2}, {2s, 0, true, 1},   {2s, 100, false, 1},
    };
    int channel = 0;
    for (const auto& [shift, numberGap, fromKey, files] : cases)
    {
        const std::string key = "leap_" + std::to_string(++channel);
        const streamformat::Buffer leap = Leap(shift, numberGap, fromKey);
        const int session = cache.StartInputCache(key, false, "", leap.data());
        cache.InputStreamData(session, leap);
        EXPECT_EQ(cache.IsCacheFileSwitched(session), files == 2) << key;
        cache.StopInputCache(session);
        EXPECT_EQ(FilesOf(key).size(), files) << key;
    }
}

TEST_F(CacheIndex, TheIndexFileHoldsAHeaderAndOneFixedRecordForEachFile)
{
    g_freeSpace = 2 * kGibibyte;
    EXPECT_EQ(cache.SetIndexFilePath((folder / "a" / "b").c_str()), 0);
    const auto index = folder / "a" / "b" / "cache" / "Index00.bin";
    const auto record = [](uint32_t fileNo, const std::string& chan, std::array<uint32_t, 4> timesAndFrames,
                           uint32_t state, uint32_t created, uint32_t size) {
        std::string bytes;
        AppendWord(bytes, fileNo);
        AppendField(bytes, chan);
        AppendField(bytes, "cache_" + std::to_string(fileNo) + ".mp4");
        for (const uint32_t word : timesAndFrames)
            AppendWord(bytes, word);
        for (const uint32_t word : {state, created, size})
            AppendWord(bytes, word);
        return bytes;
    };
    const auto header = [](int32_t count, uint32_t total) {
        std::string bytes;
        AppendWord(bytes, count);
        AppendWord(bytes, uint64_t{0});
        AppendWord(bytes, total);
        return bytes;
    };

    const streamformat::Buffer longer = StreamOf(*streamformat::Clip::Pattern(), 100, kOrigin);
    const int session = cache.StartInputCache("SERIAL001_1", false, "", longer.data());
    EXPECT_EQ(session, 0);
    const uint32_t created = WordAt(ReadFile(index), 16 + 152);
    EXPECT_NEAR(created, WPX_TimeNowSeconds(), 1);
    EXPECT_EQ(ReadFile(index), header(1, 0) + record(1, "SERIAL001_1", {}, 1, created, 0));

    EXPECT_EQ(cache.InputStreamData(session, longer), CacheIndexMgr::InputResult::Taken);
    EXPECT_EQ(cache.StopInputCache(session), 0);
    const auto pictures = PicturesOf(longer);
    const auto secondOf = [](const streamformat::Frame& picture) {
        return static_cast<uint32_t>(std::chrono::floor<std::chrono::seconds>(picture.time).count());
    };
    const uint32_t size = CountedBytes(longer);
    const std::string first = record(1, "SERIAL001_1",
                                     {secondOf(pictures.front()), secondOf(pictures.back()),
                                      pictures.front().number, pictures.back().number},
                                     4, created, size);
    EXPECT_EQ(ReadFile(index), header(1, size) + first);
    EXPECT_EQ(PicturesOfFile(folder / "a" / "b" / "cache" / "cache_1.mp4").size(), pictures.size());

    cache.StartInputCache("SERIAL002_3", false, "", stream.data());
    EXPECT_EQ(ReadFile(index).substr(0, 16 + 160), header(2, size) + first);
    EXPECT_EQ(ReadFile(index).size(), 16 + 2 * 160);
    EXPECT_EQ(ReadFile(index).substr(16 + 160, 4 + 64), record(2, "SERIAL002_3", {}, 1, 0, 0).substr(0, 68));
}

TEST_F(CacheIndex, ASearchFindsThePiecesOfTheChannelThatOverlapTheRange)
{
    g_freeSpace = 2 * kGibibyte;
    EXPECT_EQ(cache.SetIndexFilePath(folder.c_str()), 0);
    const int session = cache.StartInputCache("cam_1", false, "", stream.data());
    cache.InputStreamData(session, StreamOf(*streamformat::Clip::Pattern(), 200, kOrigin));
    cache.StopInputCache(session);
    std::vector<FileIdxRecord> pieces;
    ASSERT_EQ(cache.SearchCacheRecord("cam_1", {0, INT32_MAX}, pieces), 0);
    ASSERT_EQ(pieces.size(), 1u);
    const TimeRange cached = {pieces[0].startTime, pieces[0].endTime};
    ASSERT_GE(cached.end - cached.begin, 2);

    const struct
    {
        std::string channel;
        TimeRange range;
        int result;
        size_t found;
    } cases[] = {
        {"cam_1", {cached.begin - 9, cached.begin}, 0, 1}, // begins where the range ends
        {"cam_1", {cached.end, cached.end + 9}, 0, 0},     // ends where the range begins
        {"cam_1", {cached.begin + 1, cached.begin + 2}, 0, 1},
        {"cam_1", {cached.begin, cached.begin}, -1, 0},
        {"cam_2", {0, INT32_MAX}, 0, 0},
        {"", {0, INT32_MAX}, -1, 0},
    };
    for (const auto& [channel, range, result, found] : cases)
    {
        pieces.assign(3, FileIdxRecord{});
        EXPECT_EQ(cache.SearchCacheRecord(channel, range, pieces), result) << channel << " " << range.begin;
        EXPECT_EQ(pieces.size(), result == 0 ? found : 3) << channel << " " << range.begin;
    }

    std::vector<FileIdxRecord> lengths = {{.fileNo = 1, .startTime = 100, .endTime = 130},
                                          {.fileNo = 2, .startTime = 200, .endTime = 229},
                                          {.fileNo = 3, .startTime = 300, .endTime = 400}};
    CacheIndexMgr::RemoveCacheFile(lengths);
    ASSERT_EQ(lengths.size(), 2u);
    EXPECT_EQ(lengths[0].fileNo, 1u);
    EXPECT_EQ(lengths[1].fileNo, 3u);
}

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
