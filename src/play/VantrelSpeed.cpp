// The speed of a recorded play. Its source and its player are each told, and have to agree.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "units/RendixUnitMgr.h"

namespace {
constexpr int kSlowestLevel = -2; // that Slow goes to

// A play at level n runs 2^n times as fast as normal. The player moves one level with each step.
int LevelOf(int speedCode)
{
    return speedCode % 2 == 0 ? speedCode / 2 : -(speedCode / 2);
}

int CodeOf(int level)
{
    return level > 0 ? 2 * level : 1 - 2 * level;
}

// Returns the level that was reached.
int StepPlayer(int port, int level, int target)
{
    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    while (level < target && player.Fast(port) == 0)
        ++level;
    while (level > target && player.Slow(port) == 0)
        --level;
    return level;
}
} // namespace

int CVantrel::VantrelCtrl(int scale, const char* osdTime, unsigned mode)
{
    WPX_Guard guard(&m_PlayerLock);
    const BusinessType type = m_iBusinessType;
    if (type != BusinessType::Playback && type != BusinessType::LocalFile &&
        type != BusinessType::OtherPlayback)
        return Fail(QV_ERROR_UNSUPPORTED);
    if (scale < 0)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    if (scale == m_iPreSpeed || m_StreamTrans.GetRecvEndMarkStatus())
        return 0;
    return ChangeSpeed(scale, osdTime, static_cast<int>(mode));
}

int CVantrel::Slow()
{
    WPX_Guard guard(&m_PlayerLock);
    if (CheckRecordedPlay() != 0)
        return -1;
    const int level = LevelOf(m_iPreSpeed) - 1;
    if (level < kSlowestLevel)
        return Fail(QV_ERROR_UNSUPPORTED);
    return ChangeSpeed(CodeOf(level), ConvertOSDTime().c_str(), /*mode=*/0);
}

int CVantrel::ChangeSpeed(int code, const char* osdTime, int mode)
{
    const bool streamed = m_iBusinessType == BusinessType::Playback;
    if (streamed)
    {
        if (m_StreamTrans.SetScale(code, osdTime, mode) != 0)
            return -1;
        m_bStreamSlowed = false;
    }

    if (streamed && m_bNoWindow)
        LOG_INFO("Only Get Stream");
    else if (ChangePlayerSpeed(code) != 0)
    {
        const int error = GetSDKLastError();
        if (streamed)
            SetStreamSpeed(m_iPreSpeed);
        return Fail(error);
    }
    m_iPreSpeed = code;
    SetPlayState(PlayState::Playing);
    return 0;
}

// A player that cannot go all the way is brought back. One that can also ends a pause.
int CVantrel::ChangePlayerSpeed(int code)
{
    const auto port = m_PlayerPort.Borrow();
    const int current = LevelOf(m_iPreSpeed);
    const int reached = StepPlayer(port, current, LevelOf(code));
    if (reached != LevelOf(code))
    {
        StepPlayer(port, reached, current);
        return -1;
    }
    if (m_iPlayState == PlayState::Paused || m_iPlayState == PlayState::SingleFrame)
        CRendixUnitMgr::GetInstance().Pause(port, false);
    return 0;
}

int CVantrel::SetStreamSpeed(int code)
{
    if (m_StreamTrans.SetScale(code, ConvertOSDTime().c_str(), /*mode=*/0) != 0)
        return -1;
    m_bStreamSlowed = false;
    return 0;
}
