#include "play/PlayerFeed.h"

#include "core/Log.h"
#include "stream/StreamTypes.h"
#include "units/RendixUnitMgr.h"

#include <string_view>

namespace {
constexpr size_t kMaxBacklog = 1000;
constexpr size_t kMaxKeptBacklog = 2 * kMaxBacklog; // a full one still takes what was on its way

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
    if (!m_held && m_port.IsOpen() && FeedBacklog(patience) && InputDataToPlayer(packet, patience))
        return;
    if (m_PlayerBacklog.size() < (patience.keeps ? kMaxKeptBacklog : kMaxBacklog))
        m_PlayerBacklog.emplace_back(packet.begin(), packet.end());
    else if (patience.keeps)
        LOG_ERROR("Input data to player failed");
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

bool CPlayerFeed::Flush()
{
    WPX_Guard guard(&m_BacklogLock);
    return FeedBacklog({.tries = 1, .keeps = true});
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

bool CPlayerFeed::IsBacklogFull() const
{
    WPX_Guard guard(&m_BacklogLock);
    return m_PlayerBacklog.size() >= kMaxBacklog;
}

bool CPlayerFeed::FeedBacklog(Patience patience)
{
    while (!m_PlayerBacklog.empty() && InputDataToPlayer(m_PlayerBacklog.front(), patience))
        m_PlayerBacklog.pop_front();
    return m_PlayerBacklog.empty();
}

bool CPlayerFeed::InputDataToPlayer(std::span<const uint8_t> packet, Patience patience)
{
    for (int tries = 1; m_port.IsOpen(); ++tries)
    {
        if (CRendixUnitMgr::GetInstance().InputData(m_port.Borrow(), packet.data(), packet.size()))
            return true;
        if (tries >= patience.tries && !patience.keeps)
            LOG_ERROR("Input data to player failed");
        if (tries >= patience.tries || m_stop.Wait(patience.pause))
            break;
    }
    return !patience.keeps;
}
