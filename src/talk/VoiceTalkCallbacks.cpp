// What the audio library, the talk client and the watchdog's timer call.
#include "talk/VoiceTalkSession.h"

#include "core/HostCallScope.h"
#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"

#include <set>

namespace {
constexpr auto kWatchdogPeriod = 5000ms;
constexpr auto kLongestSilence = 15000ms;

struct LiveSessions
{
    WPX_Mutex lock;
    WPX_Condition callbackEnded;
    std::set<const void*> admitted GUARDED_BY(lock);
    int callbacksUnderWay GUARDED_BY(lock) = 0;
};

thread_local bool t_inCallback = false;

// Runs the body on the session, with no lock held, unless its destruction has begun.
template <class Body>
void WithLiveSession(void* user, Body body)
{
    auto& live = WPX_Immortal<LiveSessions>();
    {
        WPX_Guard guard(&live.lock);
        if (!live.admitted.contains(user))
        {
            LOG_INFO(" CVoiceTalkSession this is not");
            return;
        }
        ++live.callbacksUnderWay;
    }

    const bool wasInCallback = std::exchange(t_inCallback, true);
    Guarded([&] { body(*static_cast<CVoiceTalkSession*>(user)); });
    t_inCallback = wasInCallback;

    WPX_Guard guard(&live.lock);
    --live.callbacksUnderWay;
    live.callbackEnded.NotifyAll();
}
} // namespace

void CVoiceTalkSession::AdmitCallbacks()
{
    auto& live = WPX_Immortal<LiveSessions>();
    WPX_Guard guard(&live.lock);
    live.admitted.insert(this);
}

void CVoiceTalkSession::RefuseCallbacks()
{
    auto& live = WPX_Immortal<LiveSessions>();
    WPX_Guard guard(&live.lock);
    live.admitted.erase(this);
    while (live.callbacksUnderWay > 0)
        live.callbackEnded.Wait(live.lock);
}

bool CVoiceTalkSession::IsOwnThread() const
{
    return t_inCallback || IsTaskThread();
}

void CVoiceTalkSession::DataFromWaveInEx(const VoxlaneFrame* frame, void* user)
{
    WithLiveSession(user, [&](CVoiceTalkSession& session) {
        if (frame->length >= CVoiceTrans::kLongestFrame)
            return;
        const std::span audio(frame->data, frame->length);
        session.PassToHost(QV_TALK_DATA_CAPTURED, audio, session.m_bSendHeaderSent);
        session.m_VoiceTrans.InputDataToServer(audio);
    });
}

void CVoiceTalkSession::TTSTalkDataFunc(const uint8_t* data, uint32_t length, void* user)
{
    WithLiveSession(user, [&](CVoiceTalkSession& session) {
        if (session.HasBeenStopped() || !session.m_audio.IsOpened())
            return;
        session.m_dwLastDataTick = WPX_GetTimeTick();
        if (!session.m_watchdog.IsRunning())
            session.m_watchdog.Start(kWatchdogPeriod, [user] { CBF_Timer(user); });
        session.PassToHost(QV_TALK_DATA_RECEIVED, {data, length}, session.m_bRecvHeaderSent);
        session.m_audio.PlayAudioData({data, length});
    });
}

void CVoiceTalkSession::TTSTalkMsgFunc(int code, void* user)
{
    WithLiveSession(user, [&](CVoiceTalkSession& session) {
        if (session.HasBeenStopped())
            return;
        const int error = QV_ERROR_BASE_TALK + code;
        SetSDKLastError(error);
        session.StopTalk_V17();
        LOG_ERROR("TTS callback ErrorCode:%d", error);
        SendHostMessage(session.m_nWinID, QV_MSG_TALK_STOPPED, error);
    });
}

void CVoiceTalkSession::CBF_Timer(void* user)
{
    WithLiveSession(user, [](CVoiceTalkSession& session) {
        // Read before the clock: a packet that came in between would make the difference wrap.
        const uint32_t lastData = session.m_dwLastDataTick;
        if (std::chrono::milliseconds(WPX_GetTimeTick() - lastData) >= kLongestSilence)
            session.StopTalk_V17();
    });
}

bool CVoiceTalkSession::HasBeenStopped() const
{
    WPX_Guard guard(&m_StopLock);
    if (m_bStopped)
        LOG_INFO("CVoiceTalkSession has been stop");
    return m_bStopped;
}

void CVoiceTalkSession::PassToHost(int dataType, std::span<const uint8_t> audio, bool& headerSent) const
{
    const auto host = m_fnDataCallBack.Get();
    if (!host)
        return;
    const CHostCallScope scope;
    if (!std::exchange(headerSent, true))
    {
        const std::string header = BuildRawDataHeader(dataType);
        host.function(m_nWinID, host.user, QV_TALK_DATA_HEADER,
                      reinterpret_cast<const uint8_t*>(header.c_str()), header.size());
    }
    host.function(m_nWinID, host.user, dataType, audio.data(), audio.size());
}

std::string CVoiceTalkSession::BuildRawDataHeader(int sources) const
{
    Json::Value header;
    header["AudioType"] = m_audio.StreamType();
    header["Sources"] = sources;
    return WriteStyledJson(header);
}
