#include "units/VocraUnitMgr.h"

#include "core/LastError.h"

namespace {
constexpr UnitDescription kDescription{
    .loaderName = "CVocraUnitMgr::LoadVocraUnitLib",
    .unloaderName = "CVocraUnitMgr::UnloadVocraUnitLib",
    .loadError = QV_ERROR_LOAD_TALK,
    .pauseBeforeUnload = true,
    .alreadyLoaded = {"Vocra.dll Already Load, m_iInitCount = %d"},
    .loadFailed = {"Load Vocra failed[syserr: %d]", LogLevel::Error},
    .loaded = {"Vocra.dll Load Succ, m_iInitCount = %d"},
    .notLoaded = {"Vocra.dll Not Load, m_iInitCount = %d"},
    .released = {"Vocra.dll UnLoad, m_iInitCount = %d"},
    .unloaded = {"Vocra.dll UnLoad, m_iInitCount = %d"},
};

template <class Function, class... Arguments>
int Call(const Function& function, Arguments... arguments)
{
    return function ? function(arguments...) : Fail(QV_ERROR_TALK_FUNCTION_MISSING);
}
} // namespace

CVocraUnitMgr::CVocraUnitMgr() : CUnit(kDescription, m_api) {}

int CVocraUnitMgr::InitLib()
{
    if (!m_api.VOCRACLN_InitLib)
        return Fail(QV_ERROR_TALK_FUNCTION_MISSING);
    // A client that reports a failure stays loaded.
    if (m_api.VOCRACLN_InitLib() != 0)
        SetSDKLastError(QV_ERROR_TALK_INIT);
    return 0;
}

int CVocraUnitMgr::FiniLib()
{
    if (!m_api.VOCRACLN_FiniLib)
        return Fail(QV_ERROR_INIT_FUNCTION_MISSING);
    m_api.VOCRACLN_FiniLib();
    return 0;
}

VocraTalk* CVocraUnitMgr::CreateTalk()
{
    if (m_api.VOCRACLN_CreateTalk)
        return m_api.VOCRACLN_CreateTalk();
    SetSDKLastError(QV_ERROR_TALK_FUNCTION_MISSING);
    return nullptr;
}

int CVocraUnitMgr::DestroyTalk(VocraTalk* talk)
{
    return Call(m_api.VOCRACLN_DestroyTalk, talk);
}

int CVocraUnitMgr::SetTalkEcdhEncry(VocraTalk* talk, const uint8_t* publicKey, int keyLength,
                                    uint8_t keyVersion)
{
    return Call(m_api.VOCRACLN_SetTalkEcdhEncry, talk, publicKey, keyLength, keyVersion);
}

int CVocraUnitMgr::SetMsgCallBack(VocraTalk* talk, VocraMsgCallback callback, void* user)
{
    return Call(m_api.VOCRACLN_SetMsgCallBack, talk, callback, user);
}

int CVocraUnitMgr::SetDataCallBack(VocraTalk* talk, VocraDataCallback callback, void* user)
{
    return Call(m_api.VOCRACLN_SetDataCallBack, talk, callback, user);
}

int CVocraUnitMgr::StartTalkEx(VocraTalk* talk, const char* url, int* audioType, int64_t timestamp,
                               const char* uuid)
{
    const int result = Call(m_api.VOCRACLN_StartTalkEx, talk, url, audioType, timestamp, uuid);
    LOG_INFO("StartTalkEx iRet:%d, audio type:%d", result, audioType ? *audioType : -1);
    return result;
}

int CVocraUnitMgr::InputAudioData(VocraTalk* talk, const uint8_t* data, int length)
{
    return Call(m_api.VOCRACLN_InputAudioData, talk, data, length);
}

int CVocraUnitMgr::StopTalk(VocraTalk* talk)
{
    return Call(m_api.VOCRACLN_StopTalk, talk);
}
