#include "stream/StreamSwitch.h"

#include "core/Guarded.h"
#include "core/Json.h"
#include "core/Log.h"
#include "core/Text.h"

#include <algorithm>
#include <iterator>

namespace {
constexpr size_t kBufferLimit = 6000;
constexpr size_t kOutboxLimit = 2 * kBufferLimit; // room for both routes' buffers
constexpr auto kRelayPassTime = 1s;
constexpr auto kGrowthTimeout = 8s;

CPacketAssembler::Block CopyBlock(int32_t dataType, std::span<const uint8_t> data)
{
    return {dataType, {data.begin(), data.end()}};
}
} // namespace

void StreamSwitch::SetDataCallBack(DataCallback callback, void* user)
{
    const WPX_Guard guard(&m_lock);
    m_callback = callback;
    m_user = user;
}

void StreamSwitch::SetStreamType(uint16_t streamType)
{
    const WPX_Guard guard(&m_lock);
    m_streamType = streamType;
}

void StreamSwitch::UpdateStreamHeader(Side side, std::span<const uint8_t> header)
{
    if (header.empty() || header.size() > kStreamHeaderCapacity)
    {
        LOG_ERROR("UpdateStreamHeader,input error");
        return;
    }
    const WPX_Guard guard(&m_lock);
    (side == Side::P2P ? m_p2p : m_relay).SetHeader(header);
}

void StreamSwitch::Reset()
{
    const WPX_Guard guard(&m_lock);
    EndSwitch();
    m_phase = Phase::Prepared;
}

void StreamSwitch::BeginSwitch()
{
    const WPX_Guard guard(&m_lock);
    CreateAnalyzers();
    m_startTime = m_growthTime = WPX_Clock::now();
    m_phase = Phase::Switching;
}

void StreamSwitch::EndSwitch()
{
    const WPX_Guard guard(&m_lock);
    DestroyAnalyzers();
    CleanStreamBuffer();
    m_phase = HasCutOver() ? Phase::Moved : Phase::Idle;
    m_status = SwitchStatus::Initial;
    m_shown = {};
    m_overflowed = false;
    m_cost = m_p2pBlocksTaken = m_vtduPacketsTaken = m_p2pBlocksSaved = m_vtduBlocksSaved = 0;
    m_changed.NotifyAll();
}

void StreamSwitch::CreateAnalyzers()
{
    m_p2p.CreateAnalyzer();
    m_relay.CreateAnalyzer();
}

void StreamSwitch::DestroyAnalyzers()
{
    m_p2p.DestroyAnalyzer();
    m_relay.DestroyAnalyzer();
}

int StreamSwitch::SaveVTDUStream(int32_t dataType, std::span<const uint8_t> data)
{
    const WPX_Guard guard(&m_lock);
    if (m_phase == Phase::CutOver)
        return 0;
    if (m_phase != Phase::Switching || WPX_Clock::now() - m_startTime <= kRelayPassTime)
    {
        if (!IsDeliveryPending())
            return -1;
        QueueBehindDelivery(dataType, data);
        return 0;
    }

    LOG_INFO("SaveVTDUStream stData.iIndex:%u", m_vtduBlocksSaved++);
    if (std::optional<Packet> packet = m_relay.Add(CopyBlock(dataType, data)))
    {
        LOG_INFO("SaveVTDUCurPacketStreamData");
        LOG_INFO("stPacketInfo.iDataTime:%u, packettype:%d,stOnePacket.vtStreamData.size():%zu",
                 packet->iDataTime, packet->iPacketType, packet->vtStreamData.size());
        m_vtduBuffer.push_back(std::move(*packet));
        m_overflowed |= m_vtduBuffer.size() >= kBufferLimit;
        m_changed.NotifyAll();
    }
    return 0;
}

int StreamSwitch::SaveP2PStream(int32_t dataType, std::span<const uint8_t> data)
{
    WPX_Guard guard(&m_lock);
    if (HasCutOver())
    {
        if (IsDeliveryPending())
            return QueueBehindDelivery(dataType, data);
        m_delivering = true;
        guard.Release();
        Deliver(dataType, data);
        DeliverRest();
        return 0;
    }

    m_overflowed |= m_p2pBuffer.size() >= kBufferLimit;
    if (m_phase == Phase::Idle || m_overflowed)
        return -1;
    m_p2pBuffer.push_back(CopyBlock(dataType, data));
    LOG_INFO("SaveP2PStream data.iIndex:%u", m_p2pBlocksSaved++);
    m_changed.NotifyAll();
    return 0;
}

int StreamSwitch::GetOneVTDUPacket()
{
    {
        const WPX_Guard guard(&m_lock);
        if (m_vtduBuffer.empty())
            return -1;
        Packet& packet = m_vtduBuffer.front();
        m_shown = {packet.iDataTime, packet.iPacketType, !packet.vtStreamData.empty()};
        LOG_INFO("GetOneVTDUPacket:1, time:%u,iPacketType:%d", packet.iDataTime, packet.iPacketType);
        Queue(std::move(packet.vtStreamData));
        m_vtduBuffer.pop_front();
        ++m_vtduPacketsTaken;
        m_shownChanged = true;
        m_changed.NotifyAll();
    }
    DeliverQueued();
    return 0;
}

SwitchStatus StreamSwitch::DoSwitchLogic()
{
    WPX_Guard guard(&m_lock);
    if (m_phase == Phase::Switching && m_status < SwitchStatus::Finished)
        Step();
    const SwitchStatus status = m_status;
    guard.Release();
    DeliverQueued();
    return status;
}

void StreamSwitch::Step()
{
    m_shownChanged = false;
    AssembleP2PPackets();

    // A stream that has lost a block to a full buffer could not be continued without a gap.
    if (m_overflowed || WPX_Clock::now() - m_growthTime > kGrowthTimeout)
    {
        LOG_ERROR("等待切换推流超时");
        SetStatus(SwitchStatus::ReceiveTimeout);
        return;
    }

    const uint32_t newest = m_p2pSwitchBuffer.empty() ? 0 : m_p2pSwitchBuffer.back().iDataTime;
    if (newest == 0 || m_shown.time == 0)
        return;
    SetStatus(m_shown.time < newest ? SwitchStatus::RelayLater : SwitchStatus::RelayAhead);
    if (m_status == SwitchStatus::RelayLater && m_shown.type != QORANA_PACKET_KEY_FRAME)
        CutOverAtMeetingFrame();
}

void StreamSwitch::AssembleP2PPackets()
{
    for (; !m_p2pBuffer.empty(); m_p2pBuffer.pop_front())
    {
        ++m_p2pBlocksTaken;
        m_p2p.CreateAnalyzer();
        if (std::optional<Packet> packet = m_p2p.Add(std::move(m_p2pBuffer.front())))
        {
            m_p2pSwitchBuffer.push_back(std::move(*packet));
            LOG_INFO("stPacketInfo.iDataTime:%u, packettype:%d m_p2pSwitchBuffer.size() = %zu",
                     m_p2pSwitchBuffer.back().iDataTime, m_p2pSwitchBuffer.back().iPacketType,
                     m_p2pSwitchBuffer.size());
            m_growthTime = WPX_Clock::now();
        }
    }
}

void StreamSwitch::CutOverAtMeetingFrame()
{
    // What follows a side's first packet begins wherever that side was joined, perhaps inside a frame; only
    // from the second packet on do both sides cut at the same places.
    const auto isShown = [time = m_shown.time](const Packet& packet) { return packet.iDataTime == time; };
    const auto meeting = std::find_if(m_p2pSwitchBuffer.begin() + 1, m_p2pSwitchBuffer.end(), isShown);
    if (!m_shown.hadBlocks || meeting == m_p2pSwitchBuffer.end())
        return;

    LOG_INFO("SWITCH_VTDU_LATER, vtdu packet info, time:%d, packet:%d", m_shown.time, m_shown.type);
    LOG_INFO("SWITCH_VTDU_LATER, but find the same packet in m_p2pSwitchBuffer, do switch and sign "
             "SWITCH_FINISHED");
    LOG_INFO("DoSwitchLogic() UploadAllP2PBufferedPackets");
    // By position, not by time: the time of day starts again at midnight.
    CutOver(std::find_if_not(meeting, m_p2pSwitchBuffer.end(), isShown) - m_p2pSwitchBuffer.begin(),
            "SWITCH_VTDU_LATER");
}

SwitchStatus StreamSwitch::CompareLastVTDUTimeAndFirstP2PTime()
{
    WPX_Guard guard(&m_lock);
    LOG_INFO("uVTDUTime:%u", m_shown.time);
    if (m_phase == Phase::Switching && m_status < SwitchStatus::Finished)
    {
        const auto first = std::find_if(m_p2pSwitchBuffer.begin(), m_p2pSwitchBuffer.end(),
                                        [](const Packet& packet) { return packet.iDataTime != 0; });
        if (m_shown.time != 0 && first != m_p2pSwitchBuffer.end() && first->iDataTime >= m_shown.time)
        {

            LOG_INFO(" Compare UploadAllP2PBufferedPackets");
            CutOver(0, "COMPARE LAST VTDU AND FIRST P2P");
        }
        else
        {
            SetStatus(SwitchStatus::Initial);
        }
    }
    const SwitchStatus status = m_status;
    guard.Release();
    DeliverQueued();
    return status;
}

void StreamSwitch::CutOver(size_t firstPacket, const char* occasion)
{
    for (size_t index = firstPacket; index < m_p2pSwitchBuffer.size(); ++index)
    {
        Packet& packet = m_p2pSwitchBuffer[index];
        LOG_INFO("%s, upload p2p time:%u", occasion, packet.iDataTime);
        Queue(std::move(packet.vtStreamData));
    }
    UploadAllP2PBufferedPackets();
    CleanStreamBuffer();
    m_phase = Phase::CutOver;
    SetStatus(SwitchStatus::Finished);
}

void StreamSwitch::UploadAllP2PBufferedPackets()
{
    std::vector<Block> remainder = m_p2p.TakeRemainder();
    size_t index = m_p2pBlocksTaken - remainder.size();
    for (const Block& block : remainder)
        LOG_INFO("uplpad p2p packet, datalen:%zu, index:%zu", block.data.size(), index++);
    Queue(std::move(remainder));
    std::move(m_p2pBuffer.begin(), m_p2pBuffer.end(), std::back_inserter(m_outbox));
    m_p2pBuffer.clear();
}

void StreamSwitch::UploadAllVTDUBufferedPackets()
{
    LOG_INFO("upload all vtdu buffer");
    {
        const WPX_Guard guard(&m_lock);
        if (HasCutOver())
            return;
        for (Packet& packet : m_vtduBuffer)
            Queue(std::move(packet.vtStreamData));
        m_vtduBuffer.clear();
        Queue(m_relay.TakeRemainder());
        m_phase = Phase::Idle;
        m_changed.NotifyAll();
    }
    DeliverQueued();
}

void StreamSwitch::CleanStreamBuffer()
{
    LOG_INFO("m_p2pBuffer.size():%zu, m_vtduBuffer.size:%zu m_p2pSwitchBuffer.size =%zu", m_p2pBuffer.size(),
             m_vtduBuffer.size(), m_p2pSwitchBuffer.size());
    m_p2pBuffer.clear();
    m_vtduBuffer.clear();
    m_p2pSwitchBuffer.clear();
    m_p2p.TakeRemainder();
    m_relay.TakeRemainder();
}

void StreamSwitch::Queue(std::vector<Block> blocks)
{
    std::move(blocks.begin(), blocks.end(), std::back_inserter(m_outbox));
}

// The limit is reached only when the callback has not returned for minutes.
int StreamSwitch::QueueBehindDelivery(int32_t dataType, std::span<const uint8_t> data)
{
    if (m_outbox.size() >= kOutboxLimit)
        return -1;
    m_outbox.push_back(CopyBlock(dataType, data));
    return 0;
}

void StreamSwitch::DeliverQueued()
{
    {
        const WPX_Guard guard(&m_lock);
        if (m_outbox.empty() || std::exchange(m_delivering, true))
            return;
    }
    DeliverRest();
}

// For the thread that has set m_delivering.
void StreamSwitch::DeliverRest()
{
    while (true)
    {
        WPX_Guard guard(&m_lock);
        m_delivering = !m_outbox.empty();
        if (!m_delivering)
            return;
        const Block block = std::move(m_outbox.front());
        m_outbox.pop_front();
        guard.Release();
        Deliver(block.dataType, block.data);
    }
}

void StreamSwitch::Deliver(int32_t dataType, std::span<const uint8_t> data)
{
    WPX_Guard guard(&m_lock);
    const DataCallback callback = m_callback;
    void* const user = m_user;
    guard.Release();
    if (callback)
        Guarded([&] { callback(dataType, data, user); });
}

void StreamSwitch::WaitForSwitchStep(std::chrono::milliseconds timeout)
{
    const WPX_Guard guard(&m_lock);
    m_changed.WaitFor(m_lock, timeout, [&]() REQUIRES(m_lock) {
        return !IsSwitching() || m_shownChanged || !m_p2pBuffer.empty();
    });
}

void StreamSwitch::WaitForVTDUPacket(std::chrono::milliseconds timeout)
{
    const WPX_Guard guard(&m_lock);
    m_changed.WaitFor(m_lock, timeout,
                      [&]() REQUIRES(m_lock) { return !IsSwitching() || !m_vtduBuffer.empty(); });
}

void StreamSwitch::SetSwitchStatus(SwitchStatus status)
{
    const WPX_Guard guard(&m_lock);
    SetStatus(status);
}

void StreamSwitch::SetStatus(SwitchStatus status)
{
    if (std::exchange(m_status, status) == status)
        return;
    LOG_INFO("switch status changed to %d", static_cast<int>(status));
    if (status < SwitchStatus::Finished)
        return;
    m_cost = std::chrono::duration_cast<std::chrono::milliseconds>(WPX_Clock::now() - m_startTime).count();
    m_changed.NotifyAll();
}

SwitchStatus StreamSwitch::GetSwitchStatus() const
{
    const WPX_Guard guard(&m_lock);
    return m_status;
}

bool StreamSwitch::IsSwitching() const
{
    const WPX_Guard guard(&m_lock);
    return m_phase == Phase::Switching && m_status < SwitchStatus::Finished;
}

bool StreamSwitch::IsSwitchFinished() const
{
    const SwitchStatus status = GetSwitchStatus();
    return status == SwitchStatus::Finished || status == SwitchStatus::Deadline ||
           status == SwitchStatus::Stopped;
}

bool StreamSwitch::IsBufferEmpty() const
{
    const WPX_Guard guard(&m_lock);
    return m_p2pBuffer.empty() && m_p2p.IsEmpty();
}

std::string StreamSwitch::GetSwitchStatJson() const
{
    const WPX_Guard guard(&m_lock);
    const std::chrono::duration<double> cost = std::chrono::milliseconds(m_cost);
    const auto perSecond = [&](uint32_t count) { return cost.count() > 0 ? count / cost.count() : 0.0; };

    Json::Value report;
    report["Cost"] = m_cost;
    report["ErrCode"] = static_cast<int>(m_status);
    report["ErrDesc"] = FormatText("StreamType:%d, packets per sec: p2p(%5.1f), vtdu(%5.1f)", m_streamType,
                                   perSecond(m_p2pBlocksTaken), perSecond(m_vtduPacketsTaken));
    return WriteJson(report);
}
