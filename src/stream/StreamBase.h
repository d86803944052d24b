#pragma once

#include "stream/StreamRequest.h"
#include "stream/StreamTypes.h"

#include <wpx.h>

#include <atomic>
#include <cstdint>
#include <span>
#include <string>

namespace Json {
class Value;
}

// How a transport reaches the stream front, on its library's threads. The options and their `info` records
// are the library's own.
using TransMsgCallback = int (*)(int session, uint32_t option, void* user, uint32_t errorId,
                                 const void* info);
using TransDataCallback = int (*)(int session, StreamWay way, void* user, int32_t dataType,
                                  std::span<const uint8_t> data);

// What the host's one-token callback is asked for.
struct TkTokenInfo
{
    enum Type : int
    {
        kNone = -1,
        kP2PDownload = 2,
        kPreview = 4,
        kPlayback = 5,
    };

    std::string serial;
    int channel = 0;
    Type type = kNone;
};

// One route to one stream. An operation returns 0 for success, and leaves the reason of a failure in the
// thread's last error. The stream front never lets two operations on a session overlap; GetStatisticInfo,
// IsViaProxy and ShouldProxySwitch may be called from any thread at any time.
class CStreamBase
{
public:
    CStreamBase();
    virtual ~CStreamBase() = default;

    CStreamBase(const CStreamBase&) = delete;
    CStreamBase& operator=(const CStreamBase&) = delete;

    // The handle that the other operations take, or -1. A transport holds one session at a time.
    virtual int CreateSession(TransMsgCallback onMessage, TransDataCallback onData, void* user) = 0;
    virtual int DestroySession(int session) = 0;

    // Starts the stream and books the attempt: as the first one, or as the retry.
    virtual int GetStream(int session, StreamRequest& request, bool retry);
    virtual int Stop(int session) = 0;

    virtual int Play(int session, const char* startTime, const char* stopTime, float speed);
    virtual int Pause(int session) = 0;
    virtual int Resume(int session) = 0;
    virtual int Seek(int session, const char* begin, const char* end, const char* seekId) = 0;
    virtual int SetScale(int session, int speed, const char* osdTime, int mode) = 0;
    virtual int ChangeRange(int session, const char* position);

    // The attempts as a JSON text.
    virtual std::string GetStatisticInfo() = 0;
    virtual int GetErrorInfo(int& code, std::string& detail) const;
    virtual bool IsViaProxy() const { return false; }
    virtual bool ShouldProxySwitch() const { return false; }

    // How often a failed start may be repeated. Only the relay lets the count be set and read.
    virtual void InitRetryCount() { m_retryCount = 1; }
    virtual void SetRetryCount(uint32_t) {}
    virtual uint32_t GetRetryCount() const { return 0; }

    // Uses up one retry. False when none is left, or the thread's last error is not worth it.
    bool TakeRetry();
    virtual bool IsRetryableError() const { return true; }
    virtual bool DidOperationCodeExpire(int) const { return false; }
    virtual bool DidTokenExpire(int) const { return false; }

    int ReGetStreamOfCodeExpire(int session, StreamRequest& request);
    int ReGetStreamOfTokenExpire(int session, StreamRequest& request);
    virtual int ReGetStreamOfVTmExpire(int, StreamRequest&) { return -1; }
    virtual int switchVTMaddress(int, StreamRequest&, size_t) { return 0; }

    void ResetStartTick();
    void SetTraceId(std::string traceId);
    std::string GetTraceId() const;

    // Each fills its credentials in and sets `cost` to the milliseconds that it took. 0 or -1.
    static int GetOperationCodeAndKey(StreamOpenParam& param, uint32_t& cost, bool retry);
    static int GetToken(StreamOpenParam& param, uint32_t& cost);
    static int GetTokenByParam(const std::string& tokenUrl, const std::string& clientSession,
                               const TkTokenInfo& tkInfo, std::string& token, uint32_t& cost);

protected:
    struct Step
    {
        uint32_t cost = 0;
        int error = 0;
    };

    struct Attempt
    {
        Step token;
        Step operationCode;
        Step start;
    };

    virtual int Start(int session, StreamRequest& request) = 0;
    int StartAndBook(int session, StreamRequest& request, bool retry);
    virtual void InitStatistic(StreamRequest& request);

    // The request's device parameters; for another kind null, with QV_ERROR_BAD_ARGUMENT.
    static StreamOpenParam* RequireDeviceParam(StreamRequest& request);

    // Whether both ends of a seek are given; logs when they are not.
    bool IsRange(const char* begin, const char* end) const;

    // The number in the device's channel text where that is one, else its channel number.
    static int ChannelNumber(const DevInfoV17& device);

    void SetCallBack(TransMsgCallback onMessage, TransDataCallback onData, void* user);
    void ForwardMessage(int session, uint32_t option, uint32_t errorId, const void* info) const;
    void ForwardData(int session, StreamWay way, int32_t dataType, std::span<const uint8_t> data);

    // The signalling, header and data costs all count from BeginSignalling, which returns that time.
    long long BeginSignalling();
    void EndSignalling();

    Attempt& Booked(bool retry) REQUIRES(m_lock) { return retry ? m_retryAttempt : m_firstAttempt; }

    // The members that the reports of all device streams share.
    Json::Value CommonStatistics(int initialRetryCount) const REQUIRES(m_lock);

    std::atomic<int> m_session = -1;
    std::atomic<uint32_t> m_retryCount = 0;
    std::atomic<uint32_t> m_startTick;

    // Also guards the fields of the derived transports. Never held across a call into a library or a
    // callback.
    mutable WPX_Mutex m_lock;
    Attempt m_firstAttempt GUARDED_BY(m_lock);
    Attempt m_retryAttempt GUARDED_BY(m_lock);

private:
    struct Callbacks
    {
        TransMsgCallback onMessage = nullptr;
        TransDataCallback onData = nullptr;
        void* user = nullptr;
    };

    Callbacks CurrentCallbacks() const;
    void getStreamHeadCost();
    void getStreamDataCost();
    void TakeCost(std::atomic<int>& cost, const char* name);

    mutable WPX_Mutex m_setupLock; // a leaf, so that a log line can name the trace id under any lock
    Callbacks m_callbacks GUARDED_BY(m_setupLock);
    std::string m_traceId GUARDED_BY(m_setupLock);

    std::atomic<long long> m_signalStartTime = 0;
    std::atomic<int> m_signalCost = 0;
    std::atomic<int> m_headCost = 0;
    std::atomic<int> m_dataCost = 0;
    std::atomic<bool> m_dataCostTaken = false;
};
