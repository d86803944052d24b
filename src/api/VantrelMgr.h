#pragma once

#include "core/TaskDo.h"
#include "play/Vantrel.h"

#include <vantrel/vantrel.h>
#include <wpx.h>

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Owns the play sessions, and turns the session index of an export into a call of that session. Any thread
// may use it. Its own task thread takes the device-switch decisions.
//
// A slot holds one counted reference and every call in progress another, so a session that is freed during a
// call lives until that returns. Its destructor joins its threads and waits for its callbacks. So it never
// runs under m_StreamLock, and when the last reference goes inside a host callback it runs on the task
// thread.
//
// Lock order: m_StreamLock before any lock of a session.
class CVantrelMgr : public CTask_Do
{
public:
    using SessionRef = std::shared_ptr<CVantrel>;

    ~CVantrelMgr() override { Task_Stop(); }

    // Starts the task thread, and has the device network cache post its switches to it. Sessions can be
    // allocated from here on.
    void Start();

    // Frees every session, waits until all are destroyed, and stops the task thread. Until the next Start,
    // none can be allocated.
    void Finish();

    int AllocSession(int* pIndex);
    int FreeSession(int index);

    // Null for an empty slot, and with QV_ERROR_BAD_ARGUMENT for an index out of range.
    SessionRef GetVantrelObject(int index) const;

    // From here on, an operation with an index fails with -1 when it finds no session.

    // ---- Plays (VantrelMgrPlay.cpp)
    int StartPlay_V17(int index, void* window, const char* clientId, int playType, const char* deviceJson,
                      const char* serverJson, const char* startTime, const char* stopTime,
                      uint32_t streamType);
    int StartPlay_V17(int index, void* window, const char* clientId, int playType, DevInfoV17 device,
                      const ServerInfoV17& server, const char* startTime, const char* stopTime,
                      uint32_t streamType);
    int StartPlay(int index, const char* url, const char* auth, int linkMode, void* window,
                  const char* startTime, const char* stopTime, const char* serverInfo,
                  UrlStreamKind forcedKind);
    int StopPlay(int index);
    int StopPlay_V17(int index);
    int GetPlayOperationId(int index, std::string& operationId);
    int SetDecPos(int index, unsigned positionMs);
    int OpenSound(int index);

    // ---- P2P (VantrelMgrP2P.cpp)
    static int SetP2PV3ConfigInfo(const char* json);
    int StartPreConnection(int index, const char* clientId, const char* deviceJson, const char* serverJson,
                           const char* p2pServerJson);
    int StopPreConnection(int index);

    // A better route to the device is ready. The task thread finds the sessions that are to move to it.
    void PostDeviceSwitchTask(const std::string& serial, int channel, SwitchType type);

    // ---- Recordings (VantrelMgrRecords.cpp)
    int GetlocalRecordCover(int index, const char* json);
    int GetlocalRecordCoverEx(int index, const char* json);
    int LocalRecordCoverConnect(int index, const char* json);
    int LocalRecordCoverDisconnect(int index);
    int StartDownloadCloudFile(int index, const char* serverJson, const char* fileJson);
    int StopDownloadCloudFile(int index);
    int SetNextRecordInfo(int index, const char* clientId, int recordType, const char* recordJson,
                          const char* serverJson, const char* startTime, const char* stopTime);

    // ---- Every other operation is the session's own: a member of CVantrel, or anything callable with one.
    // An operation without a result gives 0.
    template <class Operation, class... Arguments>
    int Forward(int index, Operation operation, Arguments... arguments)
    {
        const SessionRef session = Find(index);
        if (!session)
            return -1;
        if constexpr (std::is_void_v<std::invoke_result_t<Operation, CVantrel&, Arguments...>>)
            return std::invoke(operation, *session, arguments...), 0;
        else
            return std::invoke(operation, *session, arguments...);
    }

    // GetVantrelObject, with the log line of an operation that finds no session.
    SessionRef Find(int index, const char* failure = "GetVantrel failed. iIndex") const;

private:
    struct DeviceSwitchTask
    {
        std::string serial;
        int channel;
        SwitchType type;
    };
    class CSessionOwner;

    void Task_Do(OperTask& task) override;
    SessionRef MakeSession(int index);
    void Release(int index);
    std::vector<SessionRef> SelectSessions(const std::function<bool(CVantrel&)>& wanted) const;
    void StartDeviceSwitch(const std::string& serial, int channel, SwitchType type);
    int RequestCover(int index, const char* json, int (CVantrel::*operation)(const LocalRecordDevInfo&),
                     const char* name);

    // 0, or -1 with a log line for a session's operation that has returned -1.
    static int Conclude(int index, const char* operation, int result);
    static int ParseDescriptions(const char* deviceJson, const char* serverJson, DevInfoV17& device,
                                 ServerInfoV17& server);

    mutable WPX_Mutex m_StreamLock;
    std::array<SessionRef, QV_MAX_SESSIONS> m_SteamArray GUARDED_BY(m_StreamLock);
    bool m_open GUARDED_BY(m_StreamLock) = false;    // sessions can be allocated
    int m_liveSessions GUARDED_BY(m_StreamLock) = 0; // those in a slot, and those not yet destroyed
    WPX_Condition m_sessionDestroyed;
};

inline CVantrelMgr& SessionManager()
{
    return WPX_Immortal<CVantrelMgr>();
}
