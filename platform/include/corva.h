// The cloud access client (libCorva), loaded at run time: streams that do not use the relay, P2P
// pre-connections, cloud storage, raw data links and device commands.
//
// Every function may be called from any thread. Unless it says otherwise it returns 0, or -1 with the
// reason in Corva_GetLastError. Callbacks run on the client's own threads, one at a time for each stream,
// and never after the stop or destroy call has returned; that call waits for one that is running.
#pragma once

#include <annotations.h>
#include <corva_records.h>

#include <cstdint>

enum CorvaError : int32_t
{
    CORVA_OK = 0,
    CORVA_ERROR_PARAMETER = 2,
    CORVA_ERROR_KEY_EXPIRED = 3,
    CORVA_ERROR_SESSION = 5,
    CORVA_ERROR_NO_RECORDING = 8,
    CORVA_ERROR_FILE = 9,
    CORVA_ERROR_CODE_EXPIRED = 42,
    CORVA_ERROR_NO_RESOURCE = 45,
    CORVA_ERROR_NO_PRECONNECTION = 49,
    CORVA_ERROR_NO_VIDEO = 56,
    CORVA_ERROR_NO_STORAGE = 86,
    CORVA_ERROR_FORMATTING = 87,
    CORVA_ERROR_OFFLINE = 121,
    CORVA_ERROR_USER_RIGHTS = 126,
    CORVA_ERROR_MACHINE_SIGNATURE = 128,
    CORVA_ERROR_PUNCH_FAILED = 203,
    CORVA_ERROR_CONNECT_REFUSED = 209
};

enum CorvaLinkType : int32_t
{
    CORVA_LINK_DIRECT = 1,
    CORVA_LINK_P2P = 2,
    CORVA_LINK_REVERSE_DIRECT = 5
};

enum CorvaDataType : uint32_t
{
    CORVA_DATA_HEADER = 1,
    CORVA_DATA_STREAM = 2,
    // Everything after this packet comes from the new position. Only a seek with an id is answered.
    CORVA_DATA_SEEK_DONE = 21,
    // The stream ended before the end of its range.
    CORVA_DATA_END = 100,
    CORVA_DATA_FINAL_END = 200,
    // On a data link: its relay server is unreachable.
    CORVA_DATA_LINK_LOST = 300
};

enum CorvaMessage : uint32_t
{
    CORVA_MSG_STAGE = 10,
    CORVA_MSG_TALK_ERROR = 20,
    CORVA_MSG_STREAM_ERROR = 30,
    CORVA_MSG_STREAM_LOST = 62
};

enum CorvaP2PStatus : uint32_t
{
    CORVA_P2P_CONNECTED = 1,
    CORVA_P2P_LOST = 2,
    CORVA_P2P_CLOSED_BY_DEVICE = 3,
    CORVA_P2P_TIMED_OUT = 4
};

enum CorvaConfigKey : int32_t
{
    CORVA_CONFIG_CLIENT_NAT_TYPE = 0,
    CORVA_CONFIG_NAT34_LIMIT = 12
};

// CORVA_MSG_STAGE carries a stage, valid during the callback; every other message carries an error.
union CorvaMessageValue
{
    uint32_t error;
    const CorvaStageInfo* stage;
};

using CorvaMsgCallback = int (*)(int session, uint32_t message, void* user, CorvaMessageValue value,
                                 void* info, void* extra);
using CorvaDataCallback = int (*)(int session, void* user, uint32_t dataType, const uint8_t* data,
                                  uint32_t length);
using CorvaP2PStatusCallback = int (*)(int session, uint32_t status, void* user);
using CorvaLinkCallback = int (*)(int link, uint32_t status, void* user);

extern "C" {
PLATFORM_API int Corva_InitLib();
// Destroys the sessions and links that are still open.
PLATFORM_API int Corva_FiniLib();
// Both describe the calling thread's last failure.
PLATFORM_API int Corva_GetLastError();
PLATFORM_API int Corva_GetLastDetailError(int* subError, int* sslError, int* sysError);

PLATFORM_API int Corva_setLogPrint(int enable, int toFile);
PLATFORM_API int Corva_SetIntConfigInfo(int key, int value);
PLATFORM_API int Corva_SetClientPublicAndPrivateKey(const CorvaKeyPair* keys);
PLATFORM_API int Corva_SetP2PV3ConfigInfo(const P2PV3KeyConfig* config);
// A null serial means every device.
PLATFORM_API int Corva_ClearDeviceListOfReverseDirect(const char* serial);

// Returns a handle in 0..9999, or -1. Either callback may be null.
PLATFORM_API int Corva_CreateSession(CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user);
PLATFORM_API int Corva_DestroySession(int session);

PLATFORM_API int Corva_Start(int session, const DevConnInfo* device, int linkType);
PLATFORM_API int Corva_PlaybackStart(int session, const DevConnInfo* device, const char* startTime,
                                     const char* stopTime);
// The stop, the pause and the resume also serve a cloud play.
PLATFORM_API int Corva_Stop(int session);
PLATFORM_API int Corva_PlaybackPause(int session);
PLATFORM_API int Corva_PlaybackResume(int session);
// An even speed code 2k plays 2^k times as fast, an odd one 2k+1 that many times slower.
PLATFORM_API int Corva_PlaybackChangeRate(int session, int speed, int viaPublicAddress);
PLATFORM_API int Corva_PlaybackSeek(int session, const CorvaTimeRange* ranges, int rangeCount,
                                    const char* seekId);

// Returns when the hole punching has ended, after its stages were reported.
PLATFORM_API int Corva_SetupPreConnection(int session, const CorvaPreConnParam* param);
PLATFORM_API int Corva_SetP2PStatusChangeCallBack(int session, CorvaP2PStatusCallback onStatus, void* user);
PLATFORM_API int Corva_StopPreconnection(int session);
PLATFORM_API bool Corva_isPreConnectionSucceed(const char* serial, int channel);
PLATFORM_API bool Corva_isPrePunching(const char* serial, int channel);
PLATFORM_API int Corva_GetStatisticInformation(int session, CorvaPreConnStatistic* statistic);
PLATFORM_API int Corva_StartP2PPlay(int session, const CorvaP2PPlayParam* param);
PLATFORM_API int Corva_StopP2PPlay(int session);
PLATFORM_API int Corva_P2PPlaybackControl(int session, const CorvaP2PControl* control);
PLATFORM_API int Corva_GetPreviewStatInformation(int session, CorvaPreviewStatistic* statistic);

PLATFORM_API int Corva_CloudPlayStart(int session, const ServerAddr* server, const ST_CLOUDVIDEO_INFO* info);
PLATFORM_API int Corva_CloudReplayStart(int session, const ServerAddr* server, const CloudDownloadInfo* info);
PLATFORM_API int Corva_CloudSeek(int session, const char* time);
PLATFORM_API int Corva_CloudControlEx(int session, const CorvaCloudControl* control);
PLATFORM_API int Corva_CloudDownloadStart(int session, const ServerAddr* server,
                                          const CloudDownloadInfo* info);
PLATFORM_API int Corva_CloudDownloadStop(int session);
PLATFORM_API int Corva_CloudUploadStart(int session, const ServerAddr* server, const CloudUploadInfo* info);
PLATFORM_API int Corva_CloudInputData(int session, const uint8_t* data, uint32_t length);
PLATFORM_API int Corva_CloudUploadStop(int session);

PLATFORM_API int Corva_VoiceTalkStartEx(int session, const DevConnInfo* device, int audioType,
                                        int64_t timestamp);
PLATFORM_API int Corva_VoiceTalkInputData(int session, const uint8_t* data, uint32_t length);
PLATFORM_API int Corva_VoiceTalkStop(int session);

// Returns the link's handle, or -1.
PLATFORM_API int Corva_BuildDataLink(const CorvaDataLinkParam* param, CorvaLinkCallback onStatus,
                                     CorvaDataCallback onData, void* user);
// Returns the number of bytes written, or -1.
PLATFORM_API int Corva_WriteDataToLink(int link, const char* data, uint32_t length);
PLATFORM_API int Corva_DestroyDataLink(int link);

// A command goes through the server at the given address or, with viaServer false, to the device itself.
PLATFORM_API int Corva_GetDevOperationCodeEx(const ServerAddr* server, const char* clientId,
                                             const char* machineSignature, const char* const* serials,
                                             int serialCount, OperationCodeInfo* codes, int* codeCount);
PLATFORM_API int Corva_QueryBasicInfo(const ServerAddr* device, const OperationCodeInfo* code, int timeoutMs,
                                      DevBasicInfo* answer);
// The address needs room for 16 bytes.
PLATFORM_API int Corva_QueryInternetAddress(const char* serverIp, int serverPort, char* address, int* port);
// The count is the room on entry and the number found on return; the end flag is 1 on the last page.
PLATFORM_API int Corva_SearchRecordFileEx(const ServerAddr* server, const char* clientId,
                                          const OperationCodeInfo* code,
                                          const RecordSearchCondition* condition, RecordFileEntry* files,
                                          int* count, int* endFlag, bool viaServer);
PLATFORM_API int Corva_SearchRecordByMounth(const ServerAddr* server, const char* clientId,
                                            const OperationCodeInfo* code,
                                            const RecordSearchCondition* condition, RecordDayList* days,
                                            bool viaServer);
PLATFORM_API int Corva_FormatDisk(const ServerAddr* server, const char* clientId,
                                  const OperationCodeInfo* code, uint32_t disk, bool viaServer);
PLATFORM_API int Corva_GetDevStorageStatus(const char* clientId, const ServerAddr* server,
                                           const OperationCodeInfo* code, V17DiskStatus* disks, int* count,
                                           int* formatProgress, bool viaServer);
PLATFORM_API int Corva_DevDefence(const char* clientId, const ServerAddr* server,
                                  const OperationCodeInfo* code, const V17DefenceParam* params, int count,
                                  bool viaServer);
PLATFORM_API int Corva_DevUpgrade(const char* clientId, const ServerAddr* server,
                                  const OperationCodeInfo* code, bool viaServer, int channel);
PLATFORM_API int Corva_SetAlarmSound(const char* clientId, const ServerAddr* server,
                                     const OperationCodeInfo* code, const V17AlarmSoundParam* param,
                                     bool viaServer);
PLATFORM_API int Corva_SetGlintLight(const char* clientId, const ServerAddr* server,
                                     const OperationCodeInfo* code, const V17LightItem* items, int count,
                                     bool viaServer);
PLATFORM_API int Corva_QueryGlintLight(const char* clientId, const ServerAddr* server,
                                       const OperationCodeInfo* code, V17LightItem* items, int* count,
                                       bool viaServer);
PLATFORM_API int Corva_PtzCtrl(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                               const V17PtzParam* param, bool viaServer);
PLATFORM_API int Corva_PtzPresetCtrl(const char* clientId, const ServerAddr* server,
                                     const OperationCodeInfo* code, const V17PtzParam* param, bool viaServer);
PLATFORM_API int Corva_DisplayCtrl(const char* clientId, const ServerAddr* server,
                                   const OperationCodeInfo* code, const V17DisplayParam* param,
                                   bool viaServer);
PLATFORM_API int Corva_SetSwitchEnable(const char* clientId, const ServerAddr* server,
                                       const OperationCodeInfo* code, int channel, int enable,
                                       int operateType, bool viaServer);
}
