// The session's port of the player, and the player's callbacks.
#include "play/Vantrel.h"

#include "core/Guarded.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "units/RendixUnitMgr.h"

#include <array>

namespace {
// How a callback finds its session. An entry exists only while its session owns the port, and freeing a
// port waits for its callbacks.
constinit std::array<std::atomic<CVantrel*>, RNDX_MAX_PORTS> g_portTable{};

bool IsPortNumber(int port)
{
    return port >= 0 && port < RNDX_MAX_PORTS;
}

void SetSessionOfPort(int port, CVantrel* session)
{
    if (IsPortNumber(port))
        g_portTable[port] = session;
}

template <class Action>
bool WithSessionOfPort(int port, Action action)
{
    CVantrel* session = IsPortNumber(port) ? g_portTable[port].load() : nullptr;
    if (session)
        Guarded([&] { action(*session); });
    return session;
}
} // namespace

bool CVantrel::IsFile(BusinessType type)
{
    return type == BusinessType::LocalFile || type == BusinessType::CachePlayback;
}

int CVantrel::OpenPlayer()
{
    const CTimePrint timer("OpenPlayer start!");
    LOG_INFO("Start OpenPlayer: PlayID:%d, SessionId:%s", m_iPlayID, SessionId().c_str());
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    WPX_Guard guard(&m_PlayerLock);
    ClosePlayer();
    m_iPreSpeed = kNormalSpeed;

    int port = CPlayerPort::kNone;
    if (player.GetPort(port) != 0)
    {
        LOG_ERROR("GetRendixUnitMgr()->GetPort failed! ");
        return -1;
    }
    LOG_INFO("the port get form rendix is %d\n", port);
    if (PreparePort(port) != 0)
    {
        player.FreePort(port);
        return -1;
    }

    SetSessionOfPort(port, this);
    if (m_Reconnect.IsActive() && m_bSoundOpen)
    {
        player.PlaySound(port);
        if (m_bVolumeSet)
            player.SetVolume(port, m_wVolume);
    }
    RegisterPlayerCallbacks(port);
    m_PlayerPort.Publish(port);
    m_PlayerFeed.Release(FeedPatience());
    LOG_INFO("End OpenPlayer: PlayID:%d, SessionId:%s, m_iplayPort:%d", m_iPlayID, SessionId().c_str(), port);
    return 0;
}

int CVantrel::PreparePort(int port)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    if (const std::string key = Key(); !key.empty() && !player.SetSecretKey(port, key.c_str()))
    {
        LOG_ERROR("SetSecretKey fail");
        return -1;
    }

    const BusinessType type = m_iBusinessType;
    if (type == BusinessType::Playback)
        player.SetStreamOpenMode(port, RNDX_STREAM_PACED);
    else
        player.SetTimerType(port);
    m_bFilePort = IsFile(type);
    if (m_bFilePort)
        return 0;

    if (player.OpenStream(port, m_byStreamHeader.bytes.data(), m_byStreamHeader.length, kPlayBufSize) != 0)
    {
        LOG_ERROR("GetRendixUnitMgr()->OpenStream failed! iPlayPort:%d Error:%d Headlen:%d playBufSize:%d",
                  port, player.Rendix_GetLastError(port), m_byStreamHeader.length, kPlayBufSize);
        return -1;
    }
    player.SetDisplayBuf(port);
    if (player.Play(port, m_hPlayWnd) != 0)
    {
        LOG_ERROR("GetRendixUnitMgr()->Play failed! Error:%d ", player.Rendix_GetLastError(port));
        player.CloseStream(port);
        return -1;
    }
    return 0;
}

void CVantrel::RegisterPlayerCallbacks(int port)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    player.SetDecCallBackExMend(port, &DecodeCallBack, m_iPlayID);
    if (m_HostCallbacks.HasDisplay())
        player.SetDisplayCallBackEx(port, &PlayerDisplayCBFun, nullptr);
    if (m_HostCallbacks.HasDraw())
        player.RigisterDrawFun(port, &DrawFunCallBack, m_iPlayID);
    if (m_HostCallbacks.HasEncTypeChange())
        player.SetEncTypeChangeCallBack(port, &EncTypeChangeCallBack, m_iPlayID);
}

void CVantrel::ClosePlayer()
{
    WPX_Guard guard(&m_PlayerLock);
    const int port = m_PlayerPort.Withdraw();

    // A reconnect keeps the sound for its next port. A stop has saved the host's choice already, and the
    // preview parameters may by now be those of the next play.
    if (m_bPlayStopping)
        SilencePlayer();
    else if (port != CPlayerPort::kNone && !m_Reconnect.IsActive())
        CloseSound();
    if (port == CPlayerPort::kNone)
        return;

    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    player.SetDisplayCallBackEx(port, nullptr, nullptr);
    player.Stop(port);
    if (m_bFilePort)
        player.CloseFile(port);
    else
        player.CloseStream(port);
    SetSessionOfPort(port, nullptr); // before another session can get the number
    player.FreePort(port);
}

void CVantrel::DrawFunCallBack(int port, void* deviceContext, int32_t)
{
    WithSessionOfPort(port, [&](CVantrel& session) { session.m_HostCallbacks.OnDraw(deviceContext); });
}

void CVantrel::EncTypeChangeCallBack(int port, int32_t)
{
    WithSessionOfPort(port, [](CVantrel& session) { session.m_HostCallbacks.OnEncTypeChange(); });
}

void CVantrel::DecodeCallBack(int port, const uint8_t*, int, const Rndx_FrameInfo* info, int32_t, int32_t)
{
    if (info && (info->nType == RNDX_FRAME_YUV || info->nType == RNDX_FRAME_RGB))
        WithSessionOfPort(port, [](CVantrel& session) { session.m_StreamTrans.NoteDecodedPicture(); });
}

void CVantrel::PlayerDisplayCBFun(const Rndx_DisplayInfo* info)
{
    if (!info)
        LOG_ERROR("pstDisplayInfo is null");
    else if (!IsPortNumber(info->nPort))
        LOG_ERROR("pstDisplayInfo nPort error");
    else if (!WithSessionOfPort(info->nPort, [&](CVantrel& session) { session.Display(*info); }))
        LOG_ERROR("PlayerDisplayCBFun pVantrel null");
}

void CVantrel::Display(const Rndx_DisplayInfo& info)
{
    if (m_bFirstDisplay.exchange(true))
        return;
    const auto tick = static_cast<long long>(WPX_GetTimeTick64());
    LOG_INFO("display: type=%d, width=%d, height=%d nStamp=%lld", info.nType, info.nWidth, info.nHeight,
             tick);
    if (m_HostCallbacks.HasDisplay())
        m_HostCallbacks.OnDisplay(tick);
    else
        LOG_INFO("m_fDisplayCbf is null");
}
