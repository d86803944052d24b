// Voice talk.
#include "api/Export.h"
#include "api/Shutdown.h"
#include "talk/TalkFlag.h"
#include "talk/VoiceTalkSession.h"

namespace {
constexpr int kTalkId = 0;
constexpr auto kTimeToStop = 500ms;
constexpr const char* kTalkRunning = "The voice has been opened";

// What QV_setVoiceTalkCallback stored last. It serves the talks that start with its window id.
struct TalkCallback
{
    WPX_Mutex lock;
    int windowId GUARDED_BY(lock) = 0;
    VoiceTalkDataCallBack function GUARDED_BY(lock) = nullptr;
    void* user GUARDED_BY(lock) = nullptr;
};

void HandOverCallback(CVoiceTalkSession& talk, int windowId)
{
    auto& stored = WPX_Immortal<TalkCallback>();
    WPX_Guard guard(&stored.lock);
    if (stored.function && stored.windowId == windowId)
        talk.SetDataCallBack(stored.function, stored.user);
}

// A callback of the talk cannot wait for the talk's threads, so from there the id stays taken.
void FreeTalk(int talkId)
{
    auto& talks = CVoiceTalkMgr::GetInstance();
    if (const auto talk = talks.GetSession(talkId); !talk || talk->IsOwnThread())
        return;
    talks.DestroySession(talkId);
}

int StartTalk(int windowId, const char* clientId, const char* deviceJson, const char* serverJson)
{
    auto& talks = CVoiceTalkMgr::GetInstance();
    int index = kTalkId;
    talks.CreateSession(&index); // fails when an earlier talk has left its session, which then serves
    auto talk = talks.GetSession(kTalkId);
    if (!talk)
    {
        LOG_ERROR("create session failed");
        return -1;
    }

    talk->SetWindowId(windowId);
    HandOverCallback(*talk, windowId);
    if (talk->StartTalk_V17(clientId, deviceJson, serverJson) != 0)
    {
        LOG_ERROR("StartTalk_V17 fail");
        talk.reset();
        FreeTalk(kTalkId);
        return -1;
    }
    LOG_INFO("talkId:%d", kTalkId);
    return kTalkId;
}

int ListDevices(int (*list)(char*, int), char* buffer, int length)
{
    if (!buffer || length < 1)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Guarded([&] { return list(buffer, length); });
}

template <class Operation>
int UseVolume(int talkId, const char* failure, Operation operation)
{
    return Guarded([&] {
        const auto talk = CVoiceTalkMgr::GetInstance().GetSession(talkId);
        if (!talk)
            return -1;
        if (!IsTalking())
        {
            LOG_INFO("Voice hasbeen closed");
            return 0;
        }
        const int result = operation(*talk);
        if (result < 0)
            LOG_ERROR("%s", failure);
        return result;
    });
}
} // namespace

void StopVoiceTalk()
{
    FreeTalk(kTalkId);
}

int QV_setVoiceTalkCallback(int windowId, VoiceTalkDataCallBack callback, void* user)
{
    LOG_INFO("windowId:%d, callback:%p, user:%p", windowId, reinterpret_cast<void*>(callback), user);
    if (!callback)
    {
        LOG_INFO("pDataClalBack is null");
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }

    return Guarded([&]() -> int {
        if (IsTalking())
        {
            LOG_INFO("%s", kTalkRunning);
            return QV_TALK_CALLBACK_BUSY;
        }
        auto& stored = WPX_Immortal<TalkCallback>();
        WPX_Guard guard(&stored.lock);
        stored.windowId = windowId;
        stored.function = callback;
        stored.user = user;
        return 0;
    });
}

int QV_StartVoiceTalk_V17(int windowId, const char* clientId, const char* deviceJson, const char* serverJson)
{
    LOG_INFO("windowId:%d", windowId);
    if (!clientId || !deviceJson || !serverJson)
        return REFUSE_ARGUMENTS("parameter error");

    return StartBackgroundWork([&]() -> int {
        if (IsTalking())
        {
            SetSDKLastError(QV_ERROR_TALK_RUNNING);
            LOG_ERROR("%s", kTalkRunning);
            return QV_TALK_START_BUSY;
        }
        return StartTalk(windowId, clientId, deviceJson, serverJson);
    });
}

int QV_StopVoiceTalk_V17(int talkId)
{
    return Guarded([&] {
        auto talk = CVoiceTalkMgr::GetInstance().GetSession(talkId);
        if (!talk)
        {
            LOG_ERROR("pSession IS NULL");
            return -1;
        }
        talk->StopTalk_V17();
        talk.reset();
        WPX_Sleep(kTimeToStop);
        FreeTalk(talkId);
        return 0;
    });
}

int QV_FreeVoiceSession_V17(int talkId)
{
    return Perform([&] { FreeTalk(talkId); });
}

int QV_GetVoiceTalkCapture_V17(char* buffer, int length)
{
    return ListDevices(&CVoiceTalkSession::StartGetCapture_V17, buffer, length);
}

int QV_GetVoiceTalkPlay_V17(char* buffer, int length)
{
    return ListDevices(&CVoiceTalkSession::StartGetTalkPlay_V17, buffer, length);
}

int QV_setVoiceTalkVolume_V17(int talkId, int volume)
{
    return UseVolume(talkId, "set voicetalk volume failed",
                     [&](const CVoiceTalkSession& talk) { return talk.setVoiceTalkVolume(volume); });
}

int QV_getVoiceTalkVolume_V17(int talkId)
{
    return UseVolume(talkId, "get voicetalk volume failed",
                     [](const CVoiceTalkSession& talk) { return talk.getVoiceTalkVolume(); });
}
