#pragma once

#include "core/CostTimer.h"
#include "core/TaskDo.h"
#include "core/TimeText.h"
#include "params/DownloadTask.h"
#include "params/LocalRecordDevInfo.h"
#include "params/PreviewParamV17.h"
#include "params/UrlPlayTask.h"
#include "params/XmlServerInfo.h"
#include "play/CoverLink.h"
#include "play/HeldCount.h"
#include "play/HostCallbacks.h"
#include "play/PlayerFeed.h"
#include "play/PlayerPort.h"
#include "play/PreConnectionKeeper.h"
#include "play/RateMeter.h"
#include "play/Reconnect.h"
#include "play/Recorder.h"
#include "play/SeekWatchdog.h"
#include "play/SwitchDriver.h"
#include "record/DownloadRanges.h"
#include "record/DownloagFileMgr.h"
#include "record/Mergix.h"
#include "record/SearchRecordSessionBase.h"
#include "stream/StatisticsMgr.h"
#include "stream/StreamSwitch.h"
#include "stream/StreamTrans.h"

#include <Rendix.h>
#include <vantrel/vantrel.h>
#include <wpx.h>

#include <atomic>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which kind of request has started on the session last. It decides which task stops the play.
enum class PlayRoad
{
    Url = 0, // the older devices and local files; also a session that has not played yet
    V17 = 1, // the current devices and cloud storage
};

enum class PlayState
{
    Stopped = 0,
    Playing = 1,
    Paused = 2,
    SingleFrame = 3,
    NeverStarted = 4,
};

// The values of "StreamAuthType" that have the host asked before a play, named by what it is told.
constexpr int kAuthenticateBusinessType = 1;
constexpr int kAuthenticateBusinessClass = 2;

// A play session: runs every play of one session slot. Each responsibility has a source file of its own, and
// a member object where it has state of its own.
//
// Threads
//   - A request of the host queues a task and returns. Starts and stops run on the task thread.
//   - The transports' threads bring the stream and hand it to the host, the player and the recorder.
//   - The player's thread reports the pictures.
//   - The reconnect, the flow control, the switch and the pre-connection have threads of their own.
//
// A stop request can come from any of them, the host's callbacks included, so it only raises flags and never
// waits. The stop task then ends the threads and closes the stream and the player.
//
// Lock order
//   the session manager's m_StreamLock
//   -> m_PlayerLock
//   -> m_RequestLock
//   -> the locks of the member objects and of the stream front
//   -> m_StateLock
// No lock of this class is held while the host is called. The transports' and the player's threads never take
// m_PlayerLock, since its holder may be waiting for them; they borrow the port instead (see CPlayerPort).
class CVantrel : public CTask_Do
{
public:
    // `postDeviceSwitch` asks every session of a device to move its preview; it must not wait for them.
    CVantrel(int playId, CPreConnectionKeeper::DeviceSwitchFunc postDeviceSwitch);
    // Waits for the session's threads and callbacks, so none of them may be the caller.
    ~CVantrel() override;

    // Unless said otherwise an operation returns 0, or -1 with the reason in the last error. Arguments are
    // checked here, and a text that the host may omit may be null.

    // The session itself.
    int SetSessionId(const char* sessionId);
    CHostCallbacks& HostCallbacks() { return m_HostCallbacks; }

    // Starting and stopping. Either stop request stops a play of any road.
    int StartPlay_V17(void* window, const char* clientId, BusinessType businessType, const DevInfoV17& device,
                      const ServerInfoV17& server, const char* startTime, const char* stopTime,
                      uint32_t streamType);
    int StopPlay_V17();
    int StopPlay();
    int GetPlayOperationId(std::string& operationId) const;

    // The player and its picture.
    bool HasPlayerPort() const { return m_PlayerPort.IsOpen(); }
    int ResetPlayWnd(void* window);
    int SetDisplayRegion(unsigned region, const QV_Rect* rectangle, void* window, bool enable);
    int GetPictureSize(int* width, int* height);
    int GetPlayedTime();
    int GetOSDTime(int* time);
    int GetStreamInfo(unsigned* frameRate, unsigned* byteRate, uint64_t* totalBytes);
    int JPEGCapturePicture(const char* path);
    // The caller frees the picture with delete[].
    int JPEGCapturePictureEx(unsigned char** picture, int* size);

    // Sound.
    int OpenSound();
    int CloseSound();
    // Another session has taken the sound.
    void YieldSound();
    int SetVolume(uint16_t volume);
    uint16_t GetVolume();

    // Recording.
    int StartRecord(const char* path, unsigned packType);
    int SwitchFile(const char* path);
    int StopRecord();
    uint32_t GetRecFileSize() const { return m_Recorder.FileSize(); }
    int GetSpecificTime(int* time, unsigned selector) const;

    // Playback control.
    int Pause();
    int Resume();
    int VantrelCtrl(int scale, const char* osdTime, unsigned mode);
    int GetScale() const { return m_iPreSpeed; }
    int Slow();
    int Frame();
    int Seek(const char* startTime, const char* stopTime);
    int ChangeRange(const char* startTime, const char* stopTime);
    int RefreshPlay();

    // Local files.
    int PlayFile(const char* path, unsigned startMs, void* window, const char* key);
    int SetDecPos(unsigned positionMs);

    // Cloud storage. The replay returns 1 when it is queued and 0 when its key is missing.
    int StartCloudReplay(void* window, const char* serverJson, const char* fileJson);
    int StartDownloadCloudFileEx(const CloudPlayParam& param, const char* beginTime, const char* endTime);
    int StopDownloadCloudFile();

    // Record search. A start returns the play id; the stop 1 when there is a search, else 0.
    int StartRecSearch(const char* url, const char* text);
    int StartRecSearch_V17(const char* clientId, unsigned searchType, const char* deviceJson,
                           const char* serverJson, const char* startTime, const char* stopTime);
    int StopRecSearch();

    // Record covers. A request returns the bytes written, the connect the link's handle.
    int GetlocalRecordCover(const LocalRecordDevInfo& request);
    int GetlocalRecordCoverEx(const LocalRecordDevInfo& request);
    int LocalRecordCoverConnect(const LocalRecordDevInfo& request);
    int LocalRecordCoverDisconnect();

    // The URL road of the older devices.
    int StartPlay(const char* url, const char* authentication, int linkMode, void* window,
                  const char* startTime, const char* stopTime, const char* serverInfo,
                  UrlStreamKind forcedKind);
    int ReStartPlay();

    // Moving a preview off the relay. The two questions may be asked under the session manager's lock.
    bool IsSameDevice(const std::string& serial, int channel, bool preConnected);
    bool IsVTDUTransmittingForSerial(const std::string& serial);
    void CreateSwitchTask(const std::string& serial, SwitchType type);

    // The P2P pre-connection. The start waits for the first series of attempts.
    int StartPreConnection(const char* clientId, const DevInfoV17& device, const ServerInfoV17& server);
    int StopPreConnection();

    // Cache playback. There is no record for a kind that the manager does not know.
    int SetNextRecordInfo(const std::optional<RecordSource>& record, const std::string& channelKey,
                          const char* beginTime, const char* endTime);

private:
    static constexpr int kNormalSpeed = 1;
    static constexpr uint32_t kPlayBufSize = 8 << 20; // the player's source buffer

    // Vantrel.cpp
    void Task_Do(OperTask& task) override;
    void RunTask(OperTask& task);
    std::string SessionId() const;
    std::string Key() const;
    std::shared_ptr<const PreviewParamV17> PreviewParam() const; // null when there is none
    void SetPlayState(PlayState state);
    // A message with the thread's last error. The first is dropped while a stop is requested.
    void Notify(int type, std::string_view text = {}) const;
    void NotifyAlways(int type, std::string_view text = {}) const;

    // VantrelStart.cpp
    void QueueStart(std::unique_ptr<PreviewParamV17> task) REQUIRES(m_RequestLock);
    void TaskStartPlay_V17(PreviewParamV17& task);
    // The first step of every start task. A stop that is already requested still ends its open.
    void BeginStart(PlayRoad road);
    bool PrepareReconnectStart(PreviewParamV17& task);
    bool Authenticate(const std::string& serial, int channel, int businessType);
    void ReportStartFailure();
    void RenewOperationCode(const PreviewParamV17& task);

    // VantrelStream.cpp. The three opens return true when the stream runs, and its player if it has one.
    struct OpenFindings
    {
        bool renewOperationCode = false;
    };
    bool startGetStream(PreviewParamV17& task, OpenFindings& findings);
    bool StartGetCloudStream(const CloudPlayParam& param);
    bool GetStreamRequest(const UrlStreamParam& request, StreamMethod method);
    static BusinessType GetBusinessTypeFromUrl(const char* url);
    void ChangeStatusCallBack(StreamMethod method) const;
    void PrepareStream(BusinessType type, bool noWindow, const std::string& key);
    int OpenStreamPlayer(const StreamHeader& header);
    void BeginPlaying();
    // Closes the stream that the session still has, if any, without stopping its play. For the task thread.
    void AbandonStream();
    // Also the side stream of a switch. The reconnect thread may call it beside the task thread.
    void CloseStream();

    // VantrelStop.cpp
    int RequestStop();
    // The play ends itself. False when a stop is under way: that one stands, and so does the play behind it.
    bool StopOwnPlay();
    void InterruptPlay() REQUIRES(m_RequestLock);
    void ForgetPreviewParam() REQUIRES(m_RequestLock);
    void TaskStopPlay_V17();
    void TaskStopPlay();
    void EndPlay();

    // VantrelData.cpp
    static void RecvDataCallBack(const StreamPacket& packet, void* session);
    static void RecvSwitchDataCallBack(const StreamPacket& packet, void* session);
    static void SwitchDataCallBack(int32_t dataType, std::span<const uint8_t> data, void* session);
    static void DownloadDataCallBack(const StreamPacket& packet, void* session);
    void OnStreamPacket(const StreamPacket& packet);
    void OnSidePacket(const StreamPacket& packet);
    void StartPreview(const StreamPacket& packet);
    bool IsDroppedForSeek(const StreamPacket& packet);
    void OnStreamData(std::span<const uint8_t> data);
    void OnStreamLost(StreamStatus status);
    CPlayerFeed::Patience FeedPatience() const;
    void CheckVtduTimeLimit();

    // VantrelPlaybackEnd.cpp
    void OnEndMark();
    void OnFinalEndMark();
    bool IsPlayerDrained();
    void CheckRtpEndFlag(std::span<const uint8_t> packet);
    int64_t GetPlayBackEndTime() const; // -1 when not known

    // VantrelPlayer.cpp. OpenPlayer closes the last port first, and opens no stream for a file.
    static bool IsFile(BusinessType type);
    int OpenPlayer();
    int PreparePort(int port) REQUIRES(m_PlayerLock);
    void RegisterPlayerCallbacks(int port);
    void ClosePlayer();
    static void DrawFunCallBack(int port, void* deviceContext, int32_t playId);
    static void PlayerDisplayCBFun(const Rndx_DisplayInfo* info);
    static void DecodeCallBack(int port, const uint8_t* data, int size, const Rndx_FrameInfo* info,
                               int32_t playId, int32_t reserved);
    static void EncTypeChangeCallBack(int port, int32_t playId);
    void Display(const Rndx_DisplayInfo& info);

    // VantrelPicture.cpp. The time of the picture on the screen; none, 0 or empty when it has none.
    std::optional<CalendarTime> ShownTime();
    int64_t GetOSDTimeT();
    std::string ConvertOSDTime();

    // VantrelSound.cpp
    int SilencePlayer();
    void SaveSoundState() const;

    // VantrelReconnect.cpp
    void StartReconnect();
    void DoReconnect();
    bool RequestRestart(int tryNumber);
    void RestartV17Play() REQUIRES(m_RequestLock);
    void RestartUrlPlay() REQUIRES(m_RequestLock);

    // VantrelReports.cpp
    void SetPlayStartEvent(DirectKind directKind);
    void PlayFailedCallBack(DirectKind directKind, int error, const std::string& text);
    void SetPlayFailedEvent(DirectKind directKind, int error, const std::string& text);
    void SetPlaySwitchEvent(bool success, int error, const std::string& comment, SwitchType type);
    CStatisticsMgr BeginReport(ReportResult result, int error, const std::string& comment) const;
    std::optional<std::string> FinishOpenReport(CStatisticsMgr& statistics);
    void SendOpenReport(int error, const std::string& json) const;

    // VantrelPlayback.cpp
    int ResumeStream();
    int ResumePlayer() REQUIRES(m_PlayerLock);
    int ResumeStreamOfPlayer(bool stepping) REQUIRES(m_PlayerLock);
    // 0 while a playback or a local file plays; else -1 with the reason.
    int CheckRecordedPlay() const;
    void DropUnplayedData();
    // Ends the flow control and the seek watchdog. For the task thread, without m_PlayerLock.
    void StopPlaybackControl();

    // VantrelSpeed.cpp. Setting a stream's speed also ends its pause.
    int ChangeSpeed(int code, const char* osdTime, int mode) REQUIRES(m_PlayerLock);
    int ChangePlayerSpeed(int code) REQUIRES(m_PlayerLock);
    int SetStreamSpeed(int code) REQUIRES(m_PlayerLock);

    // VantrelFlowControl.cpp
    bool HasFlowControl() const;
    void StartFlowControl();
    void PlayBackCtrl();
    void AwaitBacklogRoom();

    // VantrelFile.cpp
    void TaskPlayFile(const UrlPlayTask& task);
    int StartPlayCacheFile(const std::string& fileName, uint32_t startMs);
    bool IsPlayingFile() const;
    static void FileEndCallBack(int port, void* session);
    void OnPlayFileEnd();
    void TaskEndFile();

    // VantrelCloud.cpp
    int StartCloudReplayFromRecords(void* window, const CloudServerInfo& server, const CloudFileInfo& file);
    void TaskCloudReplay(CloudPlayParam& param);
    void OpenCloudReplay(const CloudPlayParam& param);
    int SeekCloudReplay(const CloudPlayParam& param);
    int SeekCloudStream(const std::string& offset);
    void AwaitCloudSeek();

    // VantrelCloudDownload.cpp
    void TaskStartDownloadCloudFile();
    void StartCloudDownloadEx(const CloudPlayParam& param);
    bool StartGetCloudStreamEx(const CloudPlayParam& param);
    bool IsDownloadStopped() const { return m_bDownloadStopping || m_bPlayStopping; }
    void CloseDownload();
    void TaskStopDownload();

    // VantrelSearch.cpp
    template <class Search, class Start>
    int ReplaceRecSearch(Start start);
    void ReleaseRecSearch();

    // VantrelUrl.cpp
    UrlPlayTask CurrentUrlPlay() const;
    void QueueUrlStart(const UrlPlayTask& task) REQUIRES(m_RequestLock);
    // The start that follows a stop which the task thread has just run. A stop, or another play, that the
    // host has asked for meanwhile has the last word: then nothing is queued.
    void QueueUrlStartAfterStop(const UrlPlayTask& task);
    void TaskStartPlay(const UrlPlayTask& task);
    void TaskRestartPlay(const UrlPlayTask& task);
    // None when the password is not to be had. Otherwise the play's credentials are rebuilt with it.
    std::optional<std::string> SettlePassword(UrlPlayTask& play);
    // Both tell the host why they fail. The second is false also when the play is stopped meanwhile.
    bool ReadUrlPlay(const UrlPlayTask& play, XmlServerInfo& server);
    bool AdmitUrlPlay(const UrlPlayTask& play, const XmlServerInfo& server, UrlStreamKind& kind);
    UrlStreamKind ChooseUrlRoute(const UrlPlayTask& play, XmlServerInfo& server);
    void FinishUrlStart(bool running, const std::string& url, const std::string& password);
    void ReportUrlFault(int error);
    void BeginUrlReport(const UrlPlayTask& play, const XmlServerInfo& server, UrlStreamKind kind,
                        DirectKind directKind);
    void SendUrlReport(ReportResult result);
    void TaskContinuePlayBack();
    void EndUrlPlayback();

    // VantrelUrlStream.cpp. Those that return a bool say whether the stream runs.
    bool TryUrlRoutes(const UrlPlayTask& play, XmlServerInfo& server, UrlStreamKind kind);
    bool TryUrlRoute(const UrlPlayTask& play, XmlServerInfo& server, UrlStreamKind kind);
    std::optional<std::string> GetURL(const UrlPlayTask& play, XmlServerInfo& server, UrlStreamKind kind);
    std::optional<RecordFilePosition> FindPlaybackFile(const UrlPlayTask& play, int streamType);
    bool GetPSIAStreamRequest(const UrlPlayTask& play);
    bool ReGetPsiaStreamRequest(const UrlPlayTask& play);
    bool RequestUrlStream(const UrlPlayTask& play, const std::string& url, UrlStreamKind kind);

    // VantrelSwitch.cpp
    void ConfigureSwitches(const PreviewParamV17& task);
    void RequestSwitches(const PreviewParamV17& task);
    void SwitchTaskList_Add(SwitchType type, std::chrono::milliseconds delay);
    CSwitchDriver::Session SwitchDriverHooks();
    std::optional<CSwitchDriver::Plan> PlanSwitch(const PreviewParamV17& play) const;
    bool CanSwitchToPreConnection(const CSwitchDriver::Plan& plan) const;
    bool IsVTDUTransmitting(bool noProxy) const;

    // VantrelPreConnection.cpp
    void PreparePunch();
    bool IsPreConnectionSucceed(const std::string& serial, int channel) const;

    // VantrelCache.cpp
    static std::vector<TimeRange> GetDownloadList(TimeRange wanted, const std::vector<FileIdxRecord>& pieces);
    int StartCacheRecord(const char* path);
    int StopCacheRecord();
    void ReleaseDownloadMgr();

    const int m_iPlayID;

    // Makes a request one step: the flags, the preview parameters and the queue change together.
    WPX_Mutex m_RequestLock;
    WPX_Condition m_StopRequested;
    std::atomic<bool> m_bPlayStopping = false; // from a stop request until its task has run
    std::atomic<PlayRoad> m_iPlayRoad = PlayRoad::Url;
    WPX_Event m_bStopInput; // set while the task thread ends a stream; ends every wait for the player

    mutable WPX_Mutex m_StateLock;
    // The first V17 request since the last stop: what a reconnect and the reports go by.
    std::shared_ptr<const PreviewParamV17> m_PreviewParamV17 GUARDED_BY(m_StateLock);
    std::string m_strSessionId GUARDED_BY(m_StateLock);
    std::string m_szKey GUARDED_BY(m_StateLock);              // of the stream; empty for a clear one
    std::string m_strPlayOperationId GUARDED_BY(m_StateLock); // of a cloud replay
    std::string m_strStopTime GUARDED_BY(m_StateLock);        // of a cloud replay or a URL playback
    UrlPlayTask m_UrlPlay GUARDED_BY(m_StateLock);            // the current play of the URL road

    // The current play.
    std::atomic<BusinessType> m_iBusinessType = BusinessType::Preview;
    std::atomic<void*> m_hPlayWnd = nullptr;
    std::atomic<bool> m_bNoWindow = false;
    std::atomic<bool> m_bPlaying = false; // its player runs
    std::atomic<PlayState> m_iPlayState = PlayState::NeverStarted;
    std::atomic<int> m_iPreSpeed = kNormalSpeed;
    std::atomic<int> m_iVtduTimeLimit = 0;
    std::atomic<int64_t> m_llPlayStartSec = 0;
    std::atomic<bool> m_iReconnectStarts = false; // a start of this reconnect has been made already

    // The reports.
    CCostTimer m_CostTimer;
    std::atomic<int> m_iReportSeq = 0;
    std::atomic<int> m_iStrategyId = 0;
    CStatisticsMgr m_StatisticsMgr; // of a cloud replay or a URL play; the task thread's

    // The player.
    WPX_Mutex m_PlayerLock; // opening, closing and steering it
    StreamHeader m_byStreamHeader GUARDED_BY(m_PlayerLock);
    bool m_bFilePort GUARDED_BY(m_PlayerLock) = false;
    CPlayerPort m_PlayerPort;
    CPlayerFeed m_PlayerFeed{m_PlayerPort, m_bStopInput};
    std::atomic<bool> m_bFirstDisplay = false; // the first picture has been reported
    std::atomic<bool> m_bSoundOpen = false;
    std::atomic<uint16_t> m_wVolume = 0;
    std::atomic<bool> m_bVolumeSet = false; // until then a port keeps the volume that it starts with

    // The stream, and those who get it.
    CHostCallbacks m_HostCallbacks{m_iPlayID};
    CRateMeter m_RateMeter;
    CRecorder m_Recorder;
    StreamSwitch m_StreamSwitch;
    CStreamTrans m_StreamTrans;
    CReconnect m_Reconnect{[this] { DoReconnect(); }};

    // Playback control.
    std::atomic<bool> m_bRecvData = false; // data has come since the flow control last asked for more
    std::atomic<uint64_t> m_seekDropLogTick = 0;
    CSeekWatchdog m_SeekWatchdog{m_iPlayID}; // started and stopped under m_PlayerLock
    WPX_Timer m_hPlayBackCtrlThread;         // the flow control
    bool m_bSuspendedOnce GUARDED_BY(m_PlayerLock) = false;
    bool m_bStreamSlowed GUARDED_BY(m_PlayerLock) = false; // for stepping, whatever the play's speed

    // A local file.
    std::string m_strFileName; // the task thread's
    std::atomic<bool> m_bFileEnded = false;

    // The download of a cloud file.
    CDownloadRanges m_DownloadRanges;
    std::atomic<bool> m_bDownloading = false;      // the stream is a download's
    std::atomic<bool> m_bDownloadStopping = false; // from its stop request until that task has run
    CHeldCount m_DownloadEnds; // a short one can end before the host has heard of its start

    // The record covers.
    WPX_Mutex m_CoverLock;
    std::unique_ptr<CCoverLink> m_pCoverLink GUARDED_BY(m_CoverLock);

    // The record search. Its thread uses nothing of the session, so the lock is held while it is ended.
    WPX_Mutex m_SearchLock;
    std::unique_ptr<CSearchRecordSessionBase> m_pRecSearch GUARDED_BY(m_SearchLock);

    // The URL road.
    std::atomic<bool> m_iPlaybackByTime = true; // otherwise file by file
    std::atomic<bool> m_bContinueQueued = false;

    // Cache playback.
    std::atomic<bool> m_bPlayCacheIng = false;
    WPX_Mutex m_CacheLock; // before the locks of the member objects
    std::unique_ptr<CDownloagFileMgr> m_pDownloadMgr GUARDED_BY(m_CacheLock);
    CMergix m_Mergix;
    const std::string m_strCacheKey; // no request names the channel, so the merger finds nothing to merge

    // The switch. Each kind is None, or the one that the device's description allows.
    std::atomic<SwitchType> m_iVTDUSwitchP2P = SwitchType::None;
    std::atomic<SwitchType> m_iVTDUSwitchDir = SwitchType::None;
    std::atomic<SwitchType> m_iVTDUSwitchProxy = SwitchType::None;
    std::atomic<SwitchType> m_iProxyStipSwitch = SwitchType::None;
    std::atomic<bool> m_bForceVtdu = false;
    std::atomic<bool> m_bFastStream = false;
    CSwitchDriver m_SwitchDriver{m_StreamTrans, m_StreamSwitch, SwitchDriverHooks()};
    CPreConnectionKeeper m_PreConnection;
};
