#include "streamformat/Barrier.h"
#include "streamformat/Header.h"
#include "streamformat/LocalTime.h"
#include "streamformat/Reader.h"

#include <Parsivo.h>

namespace parsivo {
namespace {

using namespace streamformat;

QORANA_PacketInfo Describe(const Packet& packet)
{
    const Frame& frame = packet.frame;
    const LocalTime time(frame.time);
    const auto pictureType = frame.IsKey() ? QORANA_PACKET_KEY_FRAME : QORANA_PACKET_P_FRAME;
    return {.dwYear = time.year,
            .dwMonth = time.month,
            .dwDay = time.day,
            .dwHour = time.hour,
            .dwMinute = time.minute,
            .dwSecond = time.second,
            .dwMillisecond = time.millisecond,
            .dwFrameNum = frame.number,
            .dwPacketType = frame.IsVideo() ? pictureType : QORANA_PACKET_AUDIO,
            .dwPacketSize = static_cast<uint32_t>(packet.bytes.size()),
            .pPacketBuffer = packet.bytes.data(),
            .dwEncrypted = packet.keyCheck != 0};
}

class Analyser
{
public:
    explicit Analyser(size_t capacity) : m_capacity(capacity) {}

    bool Input(Bytes data)
    {
        // With nothing left to fetch no room can be made, so a frame larger than the buffer is let in.
        if (!m_drained && m_reader.Buffered() + data.size() > m_capacity)
            return false;
        m_reader.Feed(data);
        m_drained = false;
        return true;
    }

    QORANA_Result Fetch(QORANA_PacketInfo& info)
    {
        const auto packet = m_reader.Next();
        m_drained = !packet || m_reader.Buffered() == 0;
        if (!packet)
            return QORANA_ERROR_NO_PACKET;
        info = Describe(*packet);
        return QORANA_OK;
    }

private:
    const size_t m_capacity;
    Reader m_reader;
    bool m_drained = true;
};

} // namespace
} // namespace parsivo

using parsivo::Analyser;
using streamformat::Barrier;

void* QORANA_CreateStreamEx(uint32_t bufferSize, const uint8_t* header)
{
    if (!header || !streamformat::Header::Parse({header, streamformat::kHeaderSize}))
        return nullptr;
    return new (std::nothrow) Analyser(bufferSize);
}

void QORANA_Destroy(void* handle)
{
    delete static_cast<Analyser*>(handle);
}

int QORANA_InputData(void* handle, const uint8_t* data, uint32_t length)
{
    if (!handle || (!data && length != 0))
        return false;
    return Barrier(false, [&] { return static_cast<Analyser*>(handle)->Input({data, length}); });
}

int QORANA_GetOnePacketEx(void* handle, QORANA_PacketInfo* packet)
{
    if (!handle || !packet)
        return QORANA_ERROR_ARGUMENT;
    return Barrier(QORANA_ERROR_RESOURCE, [&] { return static_cast<Analyser*>(handle)->Fetch(*packet); });
}
