#pragma once

#include "units/FunctionTable.h"

#include <corva.h>

// The functions of the cloud access client. A plain CFunctionEntry is one that is resolved but never called.
struct CorvaApi : CFunctionTable
{
    UNIT_FUNCTION(Corva_InitLib);
    UNIT_FUNCTION(Corva_FiniLib);
    UNIT_FUNCTION(Corva_CreateSession);
    UNIT_FUNCTION(Corva_DestroySession);
    UNIT_FUNCTION(Corva_Start);
    UNIT_FUNCTION(Corva_Stop);
    CFunctionEntry Corva_GetDevOperationCode{this, "Corva_GetDevOperationCode"};
    UNIT_FUNCTION(Corva_GetDevOperationCodeEx);
    CFunctionEntry Corva_SearchRecordFile{this, "Corva_SearchRecordFile"};
    UNIT_FUNCTION(Corva_SearchRecordFileEx);
    UNIT_FUNCTION(Corva_FormatDisk);
    UNIT_FUNCTION(Corva_DevDefence);
    UNIT_FUNCTION(Corva_DevUpgrade);
    UNIT_FUNCTION(Corva_SetAlarmSound);
    UNIT_FUNCTION(Corva_GetDevStorageStatus);
    CFunctionEntry Corva_VoiceTalkStart{this, "Corva_VoiceTalkStart"};
    UNIT_FUNCTION(Corva_VoiceTalkStop);
    UNIT_FUNCTION(Corva_VoiceTalkInputData);
    UNIT_FUNCTION(Corva_GetLastError);
    UNIT_FUNCTION(Corva_QueryBasicInfo);
    UNIT_FUNCTION(Corva_PlaybackStart);
    CFunctionEntry Corva_PlaybackStop{this, "Corva_PlaybackStop"};
    UNIT_FUNCTION(Corva_PlaybackPause);
    UNIT_FUNCTION(Corva_PlaybackResume);
    UNIT_FUNCTION(Corva_PlaybackChangeRate);
    UNIT_FUNCTION(Corva_CloudPlayStart);
    UNIT_FUNCTION(Corva_CloudReplayStart);
    UNIT_FUNCTION(Corva_CloudSeek);
    UNIT_FUNCTION(Corva_CloudUploadStart);
    UNIT_FUNCTION(Corva_CloudInputData);
    UNIT_FUNCTION(Corva_CloudUploadStop);
    UNIT_FUNCTION(Corva_CloudDownloadStart);
    UNIT_FUNCTION(Corva_CloudDownloadStop);
    UNIT_FUNCTION(Corva_SetGlintLight);
    UNIT_FUNCTION(Corva_QueryGlintLight);
    UNIT_FUNCTION(Corva_SearchRecordByMounth);
    UNIT_FUNCTION(Corva_PtzCtrl);
    UNIT_FUNCTION(Corva_PtzPresetCtrl);
    UNIT_FUNCTION(Corva_DisplayCtrl);
    UNIT_FUNCTION(Corva_GetLastDetailError);
    UNIT_FUNCTION(Corva_VoiceTalkStartEx);
    UNIT_FUNCTION(Corva_SetSwitchEnable);
    UNIT_FUNCTION(Corva_QueryInternetAddress);
    CFunctionEntry Corva_QueryInternetAddressEx{this, "Corva_QueryInternetAddressEx"};
    UNIT_FUNCTION(Corva_isPreConnectionSucceed);
    UNIT_FUNCTION(Corva_isPrePunching);
    UNIT_FUNCTION(Corva_SetP2PStatusChangeCallBack);
    UNIT_FUNCTION(Corva_StopPreconnection);
    UNIT_FUNCTION(Corva_GetStatisticInformation);
    CFunctionEntry Corva_GetStatisticInformationEx{this, "Corva_GetStatisticInformationEx"};
    UNIT_FUNCTION(Corva_GetPreviewStatInformation);
    CFunctionEntry Corva_StartServerOfReverseDirect{this, "Corva_StartServerOfReverseDirect"};
    CFunctionEntry Corva_StopServerOfReverseDirect{this, "Corva_StopServerOfReverseDirect"};
    CFunctionEntry Corva_CheckDeviceDirectClient{this, "Corva_CheckDeviceDirectClient"};
    CFunctionEntry Corva_CanDeviceDirectClient{this, "Corva_CanDeviceDirectClient"};
    CFunctionEntry Corva_GetDevStatusInfo{this, "Corva_GetDevStatusInfo"};
    UNIT_FUNCTION(Corva_ClearDeviceListOfReverseDirect);
    UNIT_FUNCTION(Corva_setLogPrint);
    UNIT_FUNCTION(Corva_SetIntConfigInfo);
    CFunctionEntry Corva_SetMessageHandler{this, "Corva_SetMessageHandler"};
    UNIT_FUNCTION(Corva_SetP2PV3ConfigInfo);
    UNIT_FUNCTION(Corva_SetupPreConnection);
    UNIT_FUNCTION(Corva_StartP2PPlay);
    UNIT_FUNCTION(Corva_StopP2PPlay);
    CFunctionEntry Corva_SetP2PMTU{this, "Corva_SetP2PMTU"};
    UNIT_FUNCTION(Corva_CloudControlEx);
    UNIT_FUNCTION(Corva_P2PPlaybackControl);
    UNIT_FUNCTION(Corva_SetClientPublicAndPrivateKey);
    UNIT_FUNCTION(Corva_BuildDataLink);
    UNIT_FUNCTION(Corva_DestroyDataLink);
    UNIT_FUNCTION(Corva_WriteDataToLink);
    UNIT_FUNCTION(Corva_PlaybackSeek);
};
