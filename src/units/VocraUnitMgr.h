#pragma once

#include "units/Unit.h"

#include <vocra.h>

struct VocraApi : CFunctionTable
{
    UNIT_FUNCTION(VOCRACLN_InitLib);
    UNIT_FUNCTION(VOCRACLN_FiniLib);
    UNIT_FUNCTION(VOCRACLN_CreateTalk);
    UNIT_FUNCTION(VOCRACLN_SetTalkEcdhEncry);
    UNIT_FUNCTION(VOCRACLN_DestroyTalk);
    CFunctionEntry VOCRACLN_StartTalk{this, "VOCRACLN_StartTalk"};
    UNIT_FUNCTION(VOCRACLN_StopTalk);
    UNIT_FUNCTION(VOCRACLN_SetMsgCallBack);
    UNIT_FUNCTION(VOCRACLN_SetDataCallBack);
    UNIT_FUNCTION(VOCRACLN_InputAudioData);
    UNIT_FUNCTION(VOCRACLN_StartTalkEx);
};

// The adapter of the talk client. Any thread may call it. Each call returns the client's result, or -1 (a
// null handle) with QV_ERROR_TALK_FUNCTION_MISSING when the client lacks the function.
class CVocraUnitMgr : public CUnit
{
public:
    CVocraUnitMgr();
    static CVocraUnitMgr& GetInstance() { return WPX_Immortal<CVocraUnitMgr>(); }

    bool LoadVocraUnitLib(const char* path) { return Load(path); }
    bool UnloadVocraUnitLib() { return Unload(); }
    VocraApi& GetVocraAPI() { return m_api; }

    VocraTalk* CreateTalk();
    int DestroyTalk(VocraTalk* talk);
    int SetTalkEcdhEncry(VocraTalk* talk, const uint8_t* publicKey, int keyLength, uint8_t keyVersion);
    int SetMsgCallBack(VocraTalk* talk, VocraMsgCallback callback, void* user);
    int SetDataCallBack(VocraTalk* talk, VocraDataCallback callback, void* user);
    int StartTalkEx(VocraTalk* talk, const char* url, int* audioType, int64_t timestamp, const char* uuid);
    int InputAudioData(VocraTalk* talk, const uint8_t* data, int length);
    int StopTalk(VocraTalk* talk);

private:
    bool Initialize() override { return InitLib() == 0; }
    void Finish() override { FiniLib(); }
    int InitLib();
    int FiniLib();

    VocraApi m_api;
};
