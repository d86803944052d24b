// Voice talk.
#include "api/Export.h"
#include "api/Shutdown.h"

#include <system.h>

namespace {
constexpr const char* kTalkRunning = "The voice has been opened";

// What QV_setVoiceTalkCallback stored last. It serves the talks that start with its window id.
struct TalkCallback
{
    WPX_Mutex lock;
    int windowId GUARDED_BY(lock) = 0;
    VoiceTalkDataCallBack function GUARDED_BY(lock) = nullptr;
    void* user GUARDED_BY(lock) = nullptr;
};

// In this process or in any other.
bool IsTalking()
{
    return GetSharedSectionWord() >= 1;
}

int ListAudioDevices(const char* buffer, int length)
{
    if (!buffer || length < 1)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    return Fail(QV_ERROR_UNSUPPORTED);
}
} // namespace

void StopVoiceTalk() {}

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

    return Guarded([&]() -> int {
        if (IsTalking())
        {
            SetSDKLastError(QV_ERROR_TALK_RUNNING);
            LOG_ERROR("%s", kTalkRunning);
            return QV_TALK_START_BUSY;
        }
        return Fail(QV_ERROR_UNSUPPORTED);
    });
}

int QV_StopVoiceTalk_V17(int /*talkId*/)
{
    LOG_ERROR("pSession IS NULL");
    return -1;
}

int QV_FreeVoiceSession_V17(int /*talkId*/)
{
    return 0;
}

int QV_GetVoiceTalkCapture_V17(char* buffer, int length)
{
    return ListAudioDevices(buffer, length);
}

int QV_GetVoiceTalkPlay_V17(char* buffer, int length)
{
    return ListAudioDevices(buffer, length);
}

int QV_setVoiceTalkVolume_V17(int /*talkId*/, int /*volume*/)
{
    return -1;
}

int QV_getVoiceTalkVolume_V17(int /*talkId*/)
{
    return -1;
}
