#pragma once

#include "units/CorvaApi.h"
#include "units/Unit.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The adapter of the cloud access client. Any thread may call it.
//
// An operation returns the client's result, normally 0 for success. When the client lacks the function that
// is -1 with QV_ERROR_FUNCTION_MISSING; any other failure leaves the client's error plus QV_ERROR_BASE_CAS as
// the thread's last error, with a detail text. Success clears both, unless the operation says otherwise.
class CCorvaUnitMgr : public CUnit
{
public:
    // Replaces the record by a fresh one; 0, or non-zero with the last error set.
    using CodeRefetcher = int (*)(const char* clientId, OperationCodeInfo* code);

    CCorvaUnitMgr();
    static CCorvaUnitMgr& GetInstance() { return WPX_Immortal<CCorvaUnitMgr>(); }

    bool LoadCorvaUnitLib(const char* path) { return Load(path); }
    bool UnloadCorvaUnitLib() { return Unload(); }
    CorvaApi& GetCorvaAPI() { return m_api; }

    // The client's last error on this thread plus QV_ERROR_BASE_CAS; 0 when the client cannot tell.
    int GetLibLastError();
    // Leaves the outputs as they are when the client cannot tell.
    void GetLastDetailError(int* subError, int* sslError, int* sysError);
    // True when sending the command again is pointless.
    static bool CheckRetryError(int code);
    // Ends the retries of every command under way, on whatever thread. The next command lowers the flag.
    void setStopSend();
    void SetCodeRefetcher(CodeRefetcher refetcher) { m_refetcher = refetcher; }

    void SetP2PConfig(const std::string& serial, std::vector<ServerAddr> servers);
    // The device's P2P servers, or else those stored as "common". False when there are neither.
    bool GetP2PConfig(const std::string& serial, std::vector<ServerAddr>& servers) const;

    // ---- Sessions. Both leave the last error alone on success; the first returns the handle.
    int CreateSession(CorvaMsgCallback onMessage, CorvaDataCallback onData, void* user);
    int DestroySession(int session);

    // ---- Live view and device playback
    int Start(int session, DevConnInfo device, int linkType);
    int PlaybcakStart(int session, DevConnInfo device, const char* startTime, const char* stopTime);
    int Stop(int session);
    int PlaybcakPuse(int session);
    int PlaybcakResume(int session);
    int PlaybackChangeRate(int session, int rate, int viaPublicAddress);
    int PlaybackSeek(int session, const CorvaTimeRange& range, const char* seekId);

    // ---- P2P. The key configuration counts as taken whatever the client answers.
    int SetP2PV3ConfigInfo(const P2PV3KeyConfig& config);
    int SetupPreConnection(int session, const CorvaPreConnParam& param);
    int StartP2PPlay(int session, const CorvaP2PPlayParam& param);
    int StopP2PPlay(int session);
    int P2PPlaybackControl(int session, const CorvaP2PControl& control);

    // ---- Cloud storage. A start resolves the server's address, and writes the result back.
    int CloudPlayStart(int session, ServerAddr& server, ST_CLOUDVIDEO_INFO info);
    int CloudReplayStart(int session, ServerAddr& server, CloudDownloadInfo info);
    int CloudDownloadStart(int session, ServerAddr& server, CloudDownloadInfo info);
    int CloudUploadStart(int session, ServerAddr& server, CloudUploadInfo info);
    int CloudPlaySeek(int session, const char* time);
    int CloudControl(int session, CorvaCloudControl speed);
    int CloudControlEx(int session, CorvaCloudControl seek);
    int CloudInputData(int session, const uint8_t* data, uint32_t length);
    int CloudUploadStop(int session);
    int CloudDownloadStop(int session);

    // ---- Voice talk. The input never touches the last error, but for a missing function.
    int VoiceTalkStartEx(int session, DevConnInfo device, int64_t timestamp);
    int VoiceTalkInputData(int session, const uint8_t* data, uint32_t length);
    int VoiceTalkStop(int session);

    // ---- Raw data links
    // Returns the link, or -1.
    int BuildDataLink(const CorvaDataLinkParam& param, CorvaLinkCallback onStatus, CorvaDataCallback onData,
                      void* user);
    // Returns the bytes written, and then leaves the last error alone.
    int WriteDataToLink(int link, const char* data, uint32_t length);
    int DestroyDataLink(int link);

    // ---- Commands that are sent once more after any failure that is worth it. One that fails for an expired
    // operation code leaves a fresh code in the caller's record.
    int FormatDisk(const ServerAddr& server, const char* clientId, OperationCodeInfo& code, uint32_t disk);
    // The disks need room for CORVA_MAX_DISKS.
    int GetDevStorageStatus(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                            V17DiskStatus* disks, int* count, int* formatProgress);
    int DevDefence(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                   V17DefenceParam param);
    int DevUpgrade(const char* clientId, const ServerAddr& server, OperationCodeInfo& code, int channel);
    int SetAlarmSound(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                      V17AlarmSoundParam param);
    // The count is the room on entry, and the number of files found on return.
    int SearchRecordFileEx(const ServerAddr& server, const char* clientId, OperationCodeInfo& code,
                           RecordSearchCondition condition, RecordFileEntry* files, int* count, int* endFlag);
    int SearchRecordByMounth(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                             RecordSearchCondition condition, RecordDayList* days);

    // ---- Commands that are sent once more only with a fresh operation code.
    // The time-out is always 500 ms, and the caller's record stays as it is.
    int QueryBasicInfo(const char* clientId, const ServerAddr& device, OperationCodeInfo code, int timeoutMs,
                       DevBasicInfo* answer);
    int SetLightCfg(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                    const V17LightItem* items, int count);
    // The items need room for CORVA_MAX_LIGHT_ITEMS.
    int QueryLightCfg(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                      V17LightItem* items, int* count);
    int PtzCtrl(const char* clientId, const ServerAddr& server, OperationCodeInfo& code, V17PtzParam param);
    int PresetCrtl(const char* clientId, const ServerAddr& target, OperationCodeInfo& code, V17PtzParam param,
                   bool viaServer);
    int DisplayCrtl(const char* clientId, const ServerAddr& server, OperationCodeInfo& code,
                    V17DisplayParam param);

    // ---- Commands that are sent once.
    int SetSwitchEnable(const char* clientId, ServerAddr target, OperationCodeInfo code, int channel,
                        int enable, int operateType, bool viaServer);
    // The address needs room for 16 bytes.
    int QueryInternetAddress(const char* serverIp, int serverPort, char* address, int* port);
    // Asks for the first serial only, whatever the count.
    int GetDevOperationCodeEx(ServerAddr server, const char* clientId, const char* machineSignature,
                              const char* const* serials, int serialCount, OperationCodeInfo* codes,
                              int* codeCount);

private:
    // How one operation reads the client's result and words its failure.
    struct Operation
    {
        enum Failure
        {
            NonZero,
            Negative,
            MinusOne
        };

        const char* name;
        Failure failure = NonZero;
        bool clearsError = true;
        // Stands between the name and the codes in the detail text.
        std::string peer;
        // Stands before the detail text in the log.
        const char* logPrefix = "";
    };

    // A command for one device, which can be sent again with another operation code.
    struct Command
    {
        Operation operation;
        const CFunctionEntry& function;
        const char* clientId;
        const ServerAddr& server;
        OperationCodeInfo& code;
        std::function<int(const ServerAddr* server, const OperationCodeInfo* code)> send;
        // For a command that logs around the fetch of a fresh code.
        std::function<void(int error)> beforeRefetch;
        std::function<void()> afterRefetch;
    };

    bool Initialize() override { return InitLib() == 0; }
    void Finish() override { FiniLib(); }
    void OnLoadFailed(const char* path, int systemError) override;
    int InitLib();
    int FiniLib();

    // The error rule, in its parts and as a whole.
    static int FailMissing(const char* name);
    int Conclude(const Operation& operation, int result);
    template <class Function, class... Arguments>
    int Call(const Operation& operation, const Function& function, Arguments... arguments)
    {
        return function ? Conclude(operation, function(arguments...)) : FailMissing(operation.name);
    }

    template <class Function, class Info>
    int StartCloud(const char* name, const Function& function, int session, ServerAddr& server,
                   const Info& info);

    int SendWithRetry(const Command& command);
    int SendWithFreshCode(const Command& command);
    static int Send(const Command& command);
    bool RefetchCode(const Command& command, int error);
    bool IsStopRequested() const;

    CorvaApi m_api;
    std::atomic<bool> m_activeExit = false;
    std::atomic<CodeRefetcher> m_refetcher = nullptr;

    mutable WPX_Mutex m_p2pServersLock;
    std::map<std::string, std::vector<ServerAddr>> m_p2pServers GUARDED_BY(m_p2pServersLock);
};
