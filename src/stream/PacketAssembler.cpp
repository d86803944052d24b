#include "stream/PacketAssembler.h"

#include "core/Log.h"

#include <chrono>
#include <iterator>

namespace {
constexpr uint32_t kLastYear = 10000;
constexpr uint32_t kLastMonth = 12;
constexpr uint32_t kLastDay = 31;

uint32_t TimeOfDay(const QORANA_PacketInfo& frame)
{
    using namespace std::chrono;
    if (frame.dwYear > kLastYear || frame.dwMonth > kLastMonth || frame.dwDay > kLastDay)
        return 0;
    const milliseconds time = hours(frame.dwHour) + minutes(frame.dwMinute) + seconds(frame.dwSecond) +
                              milliseconds(frame.dwMillisecond);
    return static_cast<uint32_t>(time.count());
}
} // namespace

void CPacketAssembler::SetHeader(std::span<const uint8_t> header)
{
    m_header = {};
    std::copy(header.begin(), header.end(), m_header.begin());
}

void CPacketAssembler::CreateAnalyzer()
{
    if (m_analyzer)
        return;
    ParsivoUnit& analyzer = ParsivoUnit::GetInstance();
    m_analyzer = analyzer.CreateStream(m_header.data());
    if (m_analyzer)
        analyzer.InputData(m_analyzer.get(), m_header.data(), kStreamHeaderSize);
}

std::optional<CPacketAssembler::Packet> CPacketAssembler::Add(Block block)
{
    std::optional<Packet> packet = ParseStreamDataTime(block.data);
    m_pending.push_back(std::move(block));
    if (packet)
        packet->vtStreamData = std::exchange(m_heldBack, std::exchange(m_pending, {}));
    return packet;
}

std::vector<CPacketAssembler::Block> CPacketAssembler::TakeRemainder()
{
    std::move(m_pending.begin(), m_pending.end(), std::back_inserter(m_heldBack));
    m_pending.clear();
    return std::exchange(m_heldBack, {});
}

// A packet without blocks that carries the time and type of the last picture which the data completes.
std::optional<CPacketAssembler::Packet> CPacketAssembler::ParseStreamDataTime(std::span<const uint8_t> data)
{
    if (!m_analyzer || data.empty())
        return std::nullopt;
    ParsivoUnit& analyzer = ParsivoUnit::GetInstance();
    if (!analyzer.InputData(m_analyzer.get(), data.data(), data.size()))
    {
        LOG_ERROR("input switch vtdu data faild, datalen:%zu", data.size());
        return std::nullopt;
    }

    std::optional<Packet> packet;
    for (QORANA_PacketInfo frame{}; analyzer.GetOnePacket(m_analyzer.get(), frame);)
    {
        LOG_INFO("packet %04u-%02u-%02u %02u:%02u:%02u.%03u, type:%u", frame.dwYear, frame.dwMonth,
                 frame.dwDay, frame.dwHour, frame.dwMinute, frame.dwSecond, frame.dwMillisecond,
                 frame.dwPacketType);
        if (frame.dwPacketType == QORANA_PACKET_AUDIO || frame.dwPacketType == QORANA_PACKET_PRIVATE)
            continue;
        packet = Packet{{}, TimeOfDay(frame), static_cast<int32_t>(frame.dwPacketType)};
        LOG_INFO("iDataTime:%u iPacketType:%d", packet->iDataTime, packet->iPacketType);
    }
    return packet;
}
