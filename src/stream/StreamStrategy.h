#pragma once

#include "params/PreviewParamV17.h"
#include "stream/StreamTrans.h"

#include <functional>

// A report's "Strategy".
enum StrategyId : int32_t
{
    kStrategyNone = 0,
    kStrategySpecified = 1,
    kStrategyDirect = 2,
    kStrategyPreConnection = 3,
    kStrategyRelayThenP2P = 5,
    kStrategySync = 6,
    kStrategyRelayThenDirect = 7,
};

// Decides which stream methods one open tries, and in which order; all of them end on the relay. It runs on
// the opening thread, and may change the task: its direct kind, and its stream type and use of the proxy
// when the play has to be forced to the relay.
class CStreamStrategy
{
public:
    // Told of each method before it is tried.
    using StatusCallback = std::function<void(StreamMethod method)>;

    // What every attempt passes to the stream front.
    struct Play
    {
        CStreamTrans& front;
        PreviewParamV17& task;
        StreamDataCallback callback;
        StreamHeader& header;
        void* user;
    };

    virtual ~CStreamStrategy() = default;

    void SetStatusCallBack(StatusCallback callback) { m_onStatus = std::move(callback); }

    // Judges the first method where that takes a question to the network.
    virtual int PrepareGetStream(PreviewParamV17&) { return 0; }

    // 0 once the stream runs.
    virtual int StartGetStream(const Play& play) = 0;

    StreamMethod GetStreamVersion() const { return m_eVersion; }
    bool IsCodeError() const { return m_codeError; }

protected:
    CStreamStrategy(StreamMethod method, BusinessType playType) : m_eVersion(method), m_playType(playType) {}

    bool IsLive() const { return m_playType == BusinessType::Preview; }

    // One attempt: 0, or its error code, or -1.
    int _ChangeGetStream(const Play& play, StreamMethod method);

    // True when the device wants the proxy tried first and the stream runs through it.
    bool TryProxyFirst(const Play& play);

    // Whether a live play has a standing pre-connection under that serial.
    bool HasPreConnection(const Play& play, const std::string& serial) const;

    // The method that PrepareGetStream has left, as far as this kind of play can use it. An attempt
    // overwrites it.
    StreamMethod JudgedMethod() const;

    // Whether the last attempt found the device out of stream resources.
    bool IsOutOfResources() const;

    // The last step of every strategy, for a play that was not stopped; the second also keeps the play off
    // the proxy and on the relay.
    int FallBackToRelay(const Play& play, SwitchCause cause);
    int ForceRelay(const Play& play, SwitchCause cause);
    SwitchCause UpdateVtduSwitchCause(const Play& play, bool otherMethodTried) const;

    // Whether the play was stopped, which it logs with that text.
    static constexpr char kExternallyClosed[] = "Externally closed, stopped stream fetching";
    static bool IsStopped(const Play& play, const char* text = "External shutdown, stream stopped");

    int TCPStreamVersion(PreviewParamV17& task);
    void OldP2PStreamVersion(const PreviewParamV17& task);

private:
    bool _ShouldChangeStatus();
    void _SaveDirectStatus(const Play& play) const;
    int OpenWith(const Play& play, StreamMethod method);

    StreamMethod m_eVersion;
    const BusinessType m_playType;
    bool m_attempted = false;
    bool m_codeError = false;
    StatusCallback m_onStatus;
};
