#include "play/PlayerFeed.h"

#include "core/Log.h"
#include "stream/StreamTypes.h"
#include "units/RendixUnitMgr.h"

#include <string_view>

namespace {
constexpr size_t kMaxBacklog = 1000;

bool IsStreamHeader(std::span<const uint8_t> packet)
{
    if (packet.size() != kStreamHeaderSize)
        return false;
    const std::string_view text(reinterpret_cast<const char*>(packet.data()), packet.size());
    return text.starts_with("IMZW") || text.starts_with("4ZWH") || text.starts_with("4MSZ");
}
} // namespace

void CPlayerFeed::Input(std::span<const uint8_t> packet, Patience patience)
{
    if (packet.empty())
    {
        LOG_ERROR("input param errpr!!");
        return;
    }
    if (IsStreamHeader(packet))
    {
        LOG_INFO("stream header not input!!");
        return;
    }

    WPX_Guard guard(&m_BacklogLock);
    if (!m_held && m_port.IsOpen())
    {
        FeedBacklog(patience);
        InputDataToPlayer(packet, patience);
    }
    else if (m_PlayerBacklog.size() < kMaxBacklog)
        m_PlayerBacklog.emplace_back(packet.begin(), packet.end());
}

void CPlayerFeed::Hold()
{
    WPX_Guard guard(&m_BacklogLock);
    m_PlayerBacklog.clear();
    m_held = true;
}

void CPlayerFeed::Release(Patience patience)
{
    WPX_Guard guard(&m_BacklogLock);
    m_held = false;
    FeedBacklog(patience);
}

void CPlayerFeed::ClearBacklog()
{
    WPX_Guard guard(&m_BacklogLock);
    m_PlayerBacklog.clear();
}

bool CPlayerFeed::HasBacklog() const
{
    WPX_Guard guard(&m_BacklogLock);
    return !m_PlayerBacklog.empty();
}

void CPlayerFeed::FeedBacklog(Patience patience)
{
    for (const auto& packet : m_PlayerBacklog)
        InputDataToPlayer(packet, patience);
    m_PlayerBacklog.clear();
}

void CPlayerFeed::InputDataToPlayer(std::span<const uint8_t> packet, Patience patience)
{
    for (int tries = 1; m_port.IsOpen(); ++tries)
    {
        if (CRendixUnitMgr::GetInstance().InputData(m_port.Borrow(), packet.data(), packet.size()))
            return;
        if (tries >= patience.tries)
        {
            LOG_ERROR("Input data to player failed");
            return;
        }
        if (m_stop.Wait(patience.pause))
            return;
    }
}
