// The play controls, which the stream front forwards to the transport of its main stream.
#include "stream/StreamTrans.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

bool CStreamTrans::HasStream(const char* operation) const
{
    // Session 0 is a valid stream; only a negative number means that there is none.
    if (m_main.Session() >= 0)
        return true;
    Fail(QV_ERROR_WRONG_ORDER, "In function CStreamTrans::%s, index is -1", operation);
    return false;
}

// For a control after whose success the stream runs. Returns the transport's result.
int CStreamTrans::Restart(const char* operation, const std::function<int(CStreamBase&, int)>& control)
{
    if (!HasStream(operation))
        return -1;
    return m_main.Call([&](CStreamBase& transport, int session) {
        const int result = control(transport, session);
        // After a failure the flag stays as it was, so a paused stream still counts as paused and
        // its watchdog stays quiet.
        if (result == 0)
            SetGetStreaming(true);
        return result;
    });
}

int CStreamTrans::Play(const char* startTime, const char* stopTime, float speed)
{
    const int result = Restart("Play", [&](CStreamBase& transport, int session) {
        return transport.Play(session, startTime, stopTime, speed);
    });
    return result == 0 ? 0 : -1;
}

int CStreamTrans::Pause()
{
    if (!HasStream("Pause"))
        return -1;
    return m_main.Call([&](CStreamBase& transport, int session) {
        if (transport.Pause(session) != 0)
            return -1;
        // Only once the transport has accepted the pause; otherwise the watchdog would stop
        // watching a stream that still runs.
        SetGetStreaming(false);
        return 0;
    });
}

int CStreamTrans::Resume()
{
    return Restart("Resume", &CStreamBase::Resume) == 0 ? 0 : -1;
}

int CStreamTrans::Seek(const char* begin, const char* end, const char* seekId)
{
    // Only logs: the refusal and its error code come from Restart, which makes the same check.
    if (m_main.Session() < 0)
        LOG_ERROR("CStreamTrans::Seek eeror");
    const int result = Restart("Seek", [&](CStreamBase& transport, int session) {
        return transport.Seek(session, begin, end, TextOrEmpty(seekId));
    });
    if (result != 0)
        LOG_ERROR("Seek error ret = %d", result);
    return result;
}

// Unlike Seek, this leaves m_bGetStreaming as it was, so a paused stream still counts as paused
// afterwards.
int CStreamTrans::StreamSeek(const char* position)
{
    if (!HasStream("StreamSeek"))
        return -1;
    // An empty position is refused here, because ChangeRange hands its start time to the transport
    // as it is.
    if (IsEmpty(position))
        return Fail(QV_ERROR_BAD_ARGUMENT, "In function CStreamTrans::StreamSeek, param error");
    return ChangeRange(position, nullptr);
}

// No transport moves the end of a range.
int CStreamTrans::ChangeRange(const char* startTime, const char* /*stopTime*/)
{
    if (!HasStream("ChangeRange"))
        return -1;
    return m_main.Call([&](CStreamBase& transport, int session) {
        return transport.ChangeRange(session, startTime) == 0 ? 0 : -1;
    });
}

int CStreamTrans::SetScale(int scale, const char* osdTime, int mode)
{
    if (!HasStream("SetScale"))
        return -1;
    return m_main.Call([&](CStreamBase& transport, int session) {
        // With this method a running stream is paused around the change: Pause clears
        // m_bGetStreaming, which makes the resume below run. If the pause fails, the scale is not
        // touched and the stream runs on. Pause enters m_main.Call a second time, so Call must
        // allow nesting.
        if (GetViaStreamer() == StreamMethod::PsiaV16 && m_bGetStreaming && Pause() != 0)
            return -1;
        const int result = transport.SetScale(session, scale, osdTime, mode);

        // Even at the old speed: this is how the flow control restarts a stream that it has paused.
        if (!m_bGetStreaming)
            KeepingLastError([&](int, const std::string&) { transport.Resume(session); });
        SetGetStreaming(true);
        // The scale's own result counts, not that of the resume, and KeepingLastError has
        // preserved the error that belongs to it.
        return result == 0 ? 0 : -1;
    });
}
