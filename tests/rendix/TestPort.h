#pragma once

#include "streamformat/Writer.h"
#include "support/Folders.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <Rendix.h>
#include <gmock/gmock.h>

#include <bit>
#include <mutex>

// 2024-01-05 10:00:00 UTC. Minutes and seconds are the same in every time zone that a test may run in.
constexpr streamformat::Millis kOrigin = 1704448800s;

// A port that notes what it shows, and can be fed a clip as a camera would feed it.
class TestPort
{
public:
    TestPort()
    {
        EXPECT_TRUE(Rndx_GetPort(&m_port));
        Rndx_SetDisplayCallBackEx(m_port, &OnDisplay, this);
        Rndx_SetFileEndCallback(
            m_port, [](int, void* self) { ++static_cast<TestPort*>(self)->fileEnds; }, this);
    }
    ~TestPort() { Rndx_FreePort(m_port); }

    operator int() const { return m_port; }

    bool Open(uint32_t bufferSize = 0x400000)
    {
        const auto header = writer.StreamHeader();
        return Rndx_OpenStream(m_port, header.data(), header.size(), bufferSize);
    }

    // Plays the generated pattern, clear and bare.
    void PlayPattern(void* window = nullptr, Rndx_StreamMode mode = RNDX_STREAM_LIVE)
    {
        EXPECT_TRUE(Rndx_SetStreamOpenMode(m_port, mode) && Open() && Rndx_Play(m_port, window));
    }

    bool Input(streamformat::Bytes bytes) const { return Rndx_InputData(m_port, bytes.data(), bytes.size()); }

    // Feeds the clip's next pictures with the sound between them, and returns how many bytes that was.
    size_t Feed(int pictures)
    {
        size_t size = 0;
        while (pictures > 0)
        {
            const auto frame = clip->At(next++, kOrigin);
            const auto bytes = writer.Write(frame);
            EXPECT_TRUE(Input(bytes));
            size += bytes.size();
            pictures -= frame.IsVideo();
        }
        return size;
    }

    [[nodiscard]] bool Drained() const
    {
        return Eventually([&] { return Rndx_GetSourceBufferRemain(m_port) == 0; });
    }

    struct Picture
    {
        int stamp;
        WPX_Clock::time_point shownAt;
    };
    std::vector<Picture> Pictures() const
    {
        const std::lock_guard guard(m_lock);
        return m_pictures;
    }
    size_t Count() const { return Pictures().size(); }
    [[nodiscard]] bool Shows(size_t count) const
    {
        return Eventually([&] { return Count() >= count; });
    }

    Rndx_PackedTime OsdTime() const { return std::bit_cast<Rndx_PackedTime>(Rndx_GetSpecialData(m_port)); }

    std::shared_ptr<const streamformat::Clip> clip = streamformat::Clip::Pattern();
    streamformat::Writer writer{clip->Audio()};
    uint64_t next = 0;
    std::atomic<int> fileEnds = 0;

private:
    static void OnDisplay(const Rndx_DisplayInfo* info)
    {
        auto& self = *static_cast<TestPort*>(info->pUser);
        const std::lock_guard guard(self.m_lock);
        self.m_pictures.push_back({info->nStamp, WPX_Clock::now()});
    }

    int m_port = -1;
    mutable std::mutex m_lock;
    std::vector<Picture> m_pictures;
};
