#pragma once

#include "core/BaseEngine.h"
#include "core/HostCallback.h"
#include "core/TaskDo.h"
#include "talk/AudioDevices.h"
#include "talk/TalkAudio.h"
#include "talk/VoiceTrans.h"

#include <vantrel/vantrel.h>

#include <atomic>

// One two-way talk with a device, through the talk server. The host's threads ask for the start and the stop,
// and the task thread does both. The microphone's frames come on the audio library's thread, the device's
// audio and errors on the talk client's, and the watchdog runs on a timer's.
class CVoiceTalkSession : public CTask_Do
{
public:
    explicit CVoiceTalkSession(int index);
    // Ends the talk, and sends QV_MSG_TALK_STOPPED even if the stop has sent it already.
    ~CVoiceTalkSession() override;

    // The session of every message, and the first argument of the raw-audio callback.
    void SetWindowId(int windowId) { m_nWinID = windowId; }
    void SetDataCallBack(VoiceTalkDataCallBack callback, void* user) { m_fnDataCallBack.Set(callback, user); }

    // Both return at once; the outcome comes by message. The start fails only for a text that does not parse.
    int StartTalk_V17(const char* clientId, const char* deviceJson, const char* serverJson);
    void StopTalk_V17();

    // The machine's sound devices, as JSON. They need no session.
    static int StartGetCapture_V17(char* buffer, int length)
    {
        return ListAudioDevices(AudioDirection::Capture, buffer, length);
    }
    static int StartGetTalkPlay_V17(char* buffer, int length)
    {
        return ListAudioDevices(AudioDirection::Play, buffer, length);
    }

    int setVoiceTalkVolume(int volume) const { return m_audio.SetVolume(volume); }
    int getVoiceTalkVolume() const { return m_audio.GetVolume(); }

    // Whether the destructor would have to wait for the calling thread.
    bool IsOwnThread() const;

private:
    // VoiceTalkSession.cpp
    void Task_Do(OperTask& task) override;
    void TaskStartTalk_V17(VoiceTalkTaskParam& request);
    void TaskStopTalk_V17();
    void FetchOperationCode(VoiceTalkTaskParam& request);
    void ReportStartFailure(int error, const std::string& statistics = {}) const;
    void CloseTalk();

    // VoiceTalkRequest.cpp
    int CreateParamAndReqTalk(VoiceTalkTaskParam& request, int& audioType);
    int RequestTalk(const VoiceTalkTaskParam& request, const std::string& token, const char* urlEnding,
                    int& audioType, int64_t timestamp);

    // VoiceTalkCallbacks.cpp
    void AdmitCallbacks();
    // Returns once those under way have ended.
    void RefuseCallbacks();
    static void DataFromWaveInEx(const VoxlaneFrame* frame, void* user);
    static void TTSTalkDataFunc(const uint8_t* data, uint32_t length, void* user);
    static void TTSTalkMsgFunc(int code, void* user);
    static void CBF_Timer(void* user);
    bool HasBeenStopped() const;
    void PassToHost(int dataType, std::span<const uint8_t> audio, bool& headerSent) const;
    std::string BuildRawDataHeader(int sources) const;

    const int m_nSessionIndex;
    std::atomic<int> m_nWinID = 0;
    CHostCallback<VoiceTalkDataCallBack> m_fnDataCallBack;

    mutable WPX_Mutex m_StopLock; // keeps the flag and the queue in step
    bool m_bStopped GUARDED_BY(m_StopLock) = false;
    std::atomic<bool> m_bExternalStop = false;
    std::atomic<bool> m_begun = false; // a start was queued

    std::string m_strTraceId; // the task thread's
    CVoiceTrans m_VoiceTrans;
    CTalkAudio m_audio;
    bool m_bSendHeaderSent = false; // the capture thread's
    bool m_bRecvHeaderSent = false; // the talk client's

    // Started by the talk client's thread, and stopped once that is silent.
    WPX_Timer m_watchdog;
    std::atomic<uint32_t> m_dwLastDataTick = 0;
};

class CVoiceTalkMgr : public CBaseEngine<CVoiceTalkSession, 1>
{
public:
    static CVoiceTalkMgr& GetInstance() { return WPX_Immortal<CVoiceTalkMgr>(); }
};
