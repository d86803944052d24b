#pragma once

#include "core/CostTimer.h"
#include "params/CloudPlayParam.h"
#include "params/PreviewParamV17.h"
#include "stream/PreConnInterface.h"
#include "stream/StreamBase.h"
#include "stream/StreamLink.h"
#include "stream/StreamTypes.h"
#include "stream/StreamWatchdog.h"

#include <wpx.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

class CStreamDirectConn;
class CStreamPreP2P;
class CStreamViaVtdu;

// Where an open puts the stream header. `length` is the capacity before the open, and the header's length
// after it. The data callback gets the header as well, and earlier.
struct StreamHeader
{
    std::array<uint8_t, kStreamHeaderCapacity> bytes{};
    uint32_t length = kStreamHeaderCapacity;
};

// The stream front of one session: opens a stream through the transport of the chosen method, passes its
// packets on, forwards the play controls, watches for silence, and opens the side stream of a switch and
// the P2P pre-connection. Operations return 0, or -1 with the reason in the thread's last error.
//
// Threads. The main stream, a side stream and the pre-connection are each opened by one thread at a time;
// everything else may be called from any thread. The data callback runs on the transport's thread from the
// moment that the open begins, for one packet of the main stream at a time.
//
// Stopping. setStopGetStream never blocks, so it is what a stop request calls, even inside a callback;
// closeGetStream then does the work on the session's own thread. closeGetStream, the Stop and Destory
// operations and the destructor wait for the callbacks that still run: call them without a lock that a
// callback takes, and not on a thread that a callback may wait for. Inside a callback of this front they
// only end the deliveries, and leave the rest to the next close. A callback must not destroy the front.
class CStreamTrans
{
public:
    // Runs on the opening thread while the failed transport can still be asked for its statistics.
    using PlayFailedCallback = std::function<void(DirectKind directKind, int error, const std::string& text)>;
    using P2PStatusCallback = std::function<void(uint32_t status)>;

    CStreamTrans();
    ~CStreamTrans();

    CStreamTrans(const CStreamTrans&) = delete;
    CStreamTrans& operator=(const CStreamTrans&) = delete;

    // Set before an open.
    void SetSessionInfo(int playId, const std::string& sessionId);
    void SetCostTimer(CCostTimer* timer) { m_pCostTimer = timer; }
    void SetPlayFailedCallBack(PlayFailedCallback callback);
    void SetViaStreamer(StreamMethod method);
    StreamMethod GetViaStreamer() const { return m_nStreamerVersion; }

    // Only a Playback gets its end marks with their own statuses; an Audio open waits for nothing.
    void SetBusinessType(BusinessType type) { m_businessType = type; }

    // For the strategies: what the next relay open reports about the other routes.
    void SetSwitchCause(SwitchCause cause);
    void SetRouteStatus(const RouteStatus& status);

    // Each first closes whatever stream the front has, and starts the check thread when it succeeds.
    // Open_V17 returns once the header and the first data have come, the other two after the header. They
    // do not run the play-failed callback when they were stopped, or when the method has no transport.
    int Open_V17(const PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header, void* user);
    int Open_Cloud(const CloudPlayParam& param, StreamDataCallback callback, StreamHeader& header,
                   void* user);
    int Open(const UrlStreamParam& param, StreamDataCallback callback, StreamHeader& header, void* user);

    // Ends the check thread, the main stream and every side stream, and a side open under way; no data
    // callback runs afterwards. -1, without an error code, when there was no main stream.
    int closeGetStream();

    // Closes the main stream alone, after a switch; from then on the side stream is watched, and its
    // callback hears of its loss.
    void DestoryStreamObject();

    // While the flag is set every open of a stream gives up at once, also one that is waiting. The session
    // clears it before its next play.
    void SetExternalClose(bool closed);
    bool IsExternalClose() const { return m_bExternalClose; }

    // SetExternalClose(true) and stopCheckThread, and forgets the silences of the play.
    void setStopGetStream();

    // True from a successful open until a pause or a close.
    bool IsGetStreaming() const { return m_bGetStreaming; }
    void SetGetStreaming(bool streaming);

    // Whether a playback's final end mark has come. Every open clears it.
    void SetRecvEndMarkStatus(int32_t dataType);
    bool GetRecvEndMarkStatus() const;

    // The transport of the main stream, for its statistics; null when there is none.
    std::shared_ptr<CStreamBase> GetStreamBase() const { return m_main.Transport(); }

    // The controls of the main stream; QV_ERROR_WRONG_ORDER without one. Seek returns the transport's own
    // result; an empty `seekId` is an ordinary seek. SetScale leaves the stream running, even when it fails.
    int Play(const char* startTime, const char* stopTime, float speed);
    int Pause();
    int Resume();
    int Seek(const char* begin, const char* end, const char* seekId);
    int StreamSeek(const char* position);
    int ChangeRange(const char* startTime, const char* stopTime);
    int SetScale(int scale, const char* osdTime, int mode);

    // The check thread gives StreamStatus::Silence after 17 s without data, or, once SetNoWindow(false) was
    // called, without NoteDecodedPicture. It is quiet while the stream is paused, while the session says
    // that the play is paused or stepping (an open clears that), and after a final end mark.
    void SetNoWindow(bool noWindow) { m_watchdog.WatchPictures(!noWindow); }
    void SetPlayPaused(bool paused) { m_watchdog.SetQuiet(CStreamWatchdog::Quiet::PlayPaused, paused); }
    void NoteDecodedPicture() { m_watchdog.NotePicture(); }
    void stopCheckThread() { m_watchdog.RequestStop(); }

    // Both last across reconnects. The count is of the silences with data but no picture since the last
    // picture; the flag is set by the second silence of either kind without a picture in between.
    int GetSilenceCount() const { return m_watchdog.PictureSilences(); }
    bool ShouldFallBackToRelay() const { return m_watchdog.ShouldFallBackToRelay(); }

    // Punches the link, after closing a side stream that runs on the previous one. The callback gets the
    // link's later states on the cloud access client's thread, and must not stop it there.
    // A play's stop does not concern it.
    int StartP2PConnections(const PreviewParamV17& task, P2PStatusCallback callback);

    // Tears the link down, also while it is being punched, and takes the device off the pre-connected list.
    int StopP2PConnections(const std::string& serial, int channel);
    int ReleasePreConnStreamObj();

    bool IsPreConnecting() const { return m_bPreConnecting; }
    int GetPreConnSession() const { return m_preConnection.Session(); } // negative when there is none
    IPreConnInterface& GetPreConnInterface() const;

    // The side stream of a switch. A Start returns once its header has come, and leaves nothing open when
    // it fails. Its packets go to its own callback, beside those of the main stream. A Stop also ends a
    // Start under way, and gives -1 when there was no such stream.
    int StartSwitchWithPreConnection(const PreviewParamV17& task, StreamDataCallback callback,
                                     StreamHeader& header, void* user);
    int StartSwitchWithOldP2P(const PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header,
                              void* user);
    int StartSwitchWithDirect(const PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header,
                              void* user);
    int StartSwitchWithProxy(const PreviewParamV17& task, StreamDataCallback callback, StreamHeader& header,
                             void* user);
    void StopSwitchWithPreConnection();
    int StopSwitchWithOldP2P();
    int StopSwitchWithDirect();
    int StopSwitchWithProxy();
    void DestoryProxyStreamObject();

    // Whether a move to the proxy is worth trying, going by the relay's last GetStatisticInfo.
    bool ISProxySwichStream() const;

    // For the report of a switch. The direct and older P2P side streams use the session's cost timer.
    CStreamBase& GetPrePlayTransport() const { return *m_prePlay.Transport(); }
    CStreamBase& GetDirectSideTransport() const { return *m_directSide.Transport(); }
    CCostTimer& GetPreConnCostTimer() { return m_preConnCostTimer; }
    CCostTimer& GetProxyCostTimer() { return m_proxyCostTimer; }

private:
    struct SideRoute;

    // StreamTransOpen.cpp
    bool BeginOpen(CStreamLink::Receiver receiver);
    int FinishOpen(int result, const std::optional<DirectKind>& reportAs);
    int PrepareStreamObject();
    int FetchCloudStream(StreamRequest& request, StreamHeader& header);
    int FetchUrlStream(StreamRequest& request, StreamHeader& header);
    int FetchDeviceStream(StreamRequest& request, StreamHeader& header);
    int StartGetObjectForStream(StreamRequest& request, std::optional<size_t> relayAddress = {});
    int vtduRetryStreamRetrieva(StreamRequest& request);
    int RetryOnce(StreamRequest& request);
    int WaitGetStreamHeader(CStreamLink& link, StreamHeader& header, bool shortWait);
    int WaitGetStreamData();
    StreamRequest MakeRequest(const PreviewParamV17& task, StreamMethod method) const;

    // StreamTrans.cpp
    std::string SessionId() const;
    bool IsStopped(const CStreamLink& link) const { return m_bExternalClose || link.IsClosed(); }
    void CloseStreams();
    void StartCheckThread(CStreamLink::Receiver receiver);
    static void KeepingLastError(const std::function<void(int error, const std::string& text)>& cleanUp);

    // StreamTransControls.cpp
    bool HasStream(const char* operation) const;
    int Restart(const char* operation, const std::function<int(CStreamBase&, int)>& control);

    // StreamTransCallbacks.cpp
    static int msg_cbf_v17(int session, uint32_t option, void* user, uint32_t errorId, const void* info);
    static int msg_cbf_switch(int session, uint32_t option, void* user, uint32_t errorId, const void* info);
    static int data_cbf_v17(int session, StreamWay way, void* user, int32_t dataType,
                            std::span<const uint8_t> data);
    static int data_cbf_switch(int session, StreamWay way, void* user, int32_t dataType,
                               std::span<const uint8_t> data);
    static int p2p_status_cbf(int session, uint32_t status, void* user);
    int data_cbf_ex(CStreamLink& link, const StreamPacket& packet);
    void CallRecvDataCBFunc(CStreamLink& link, const StreamPacket& packet);
    void HandleLinkMessage(CStreamLink& link, uint32_t option, uint32_t errorId, const void* info);
    bool SpeaksForThePlay(const CStreamLink& link) const;
    void ReportStreamLost(CStreamLink& link);
    void ReportRelayMessage(std::span<const uint8_t> text) const;
    void Post(int type, int error, const char* text = "") const;

    // StreamTransSwitch.cpp
    int SetupPreConnection(StreamRequest& request, bool reGetCode);
    int OpenWithDirect(const PreviewParamV17& task, StreamMethod method, const char* what,
                       CStreamLink::Receiver receiver, StreamHeader& header);
    int OpenSideStream(const SideRoute& route, StreamRequest request, CStreamLink::Receiver receiver,
                       StreamHeader& header);
    int FetchSideStream(const SideRoute& route, StreamRequest& request, StreamHeader& header);
    int AttemptSideStream(const SideRoute& route, StreamRequest& request);
    int StopSideStream(CStreamLink& link, const char* what);
    void CloseWithPreConnection();

    mutable WPX_Mutex m_lock; // a leaf
    std::string m_strSessionId GUARDED_BY(m_lock);
    PlayFailedCallback m_fPlayFailed GUARDED_BY(m_lock);
    P2PStatusCallback m_fP2PStatus GUARDED_BY(m_lock);
    std::string m_preConnSerial GUARDED_BY(m_lock); // under which the device is on the pre-connected list
    SwitchCause m_switchCause GUARDED_BY(m_lock) = SwitchCause::None;
    RouteStatus m_routeStatus GUARDED_BY(m_lock);

    std::atomic<int> m_iPlayID = -1;
    std::atomic<StreamMethod> m_nStreamerVersion = StreamMethod::None;
    std::atomic<BusinessType> m_businessType = BusinessType::Preview;
    std::atomic<bool> m_bGetStreaming = false;
    std::atomic<bool> m_bExternalClose = false;
    std::atomic<bool> m_bRecvEndMark = false;
    std::atomic<bool> m_bPreConnecting = false;
    std::atomic<bool> m_bProxySwitch = false;

    std::atomic<CCostTimer*> m_pCostTimer = nullptr;
    CCostTimer m_preConnCostTimer;
    CCostTimer m_proxyCostTimer;

    // The pre-connection and the stream over it each have a transport, since one holds one session.
    const std::shared_ptr<CStreamPreP2P> m_pool;
    const std::shared_ptr<CStreamDirectConn> m_directTransport;
    const std::shared_ptr<CStreamViaVtdu> m_proxyTransport;

    CStreamLink m_main;
    CStreamLink m_preConnection;
    CStreamLink m_prePlay;
    CStreamLink m_directSide;
    CStreamLink m_proxySide;

    WPX_Mutex m_dataLock; // held while the main stream's callback runs
    CStreamWatchdog m_watchdog;
};
