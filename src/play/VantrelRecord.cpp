// The host's requests to record the play. A cache playback is not converted, but merged from its files.
#include "play/Vantrel.h"

#include "core/LastError.h"
#include "play/HostTime.h"

int CVantrel::StartRecord(const char* path, unsigned packType)
{
    if (!path)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    if (m_iBusinessType == BusinessType::CachePlayback)
        return StartCacheRecord(path);
    // Without a window the stream goes only to the host, and a recording would stay empty.
    if (m_Reconnect.IsActive() || m_bNoWindow)
        return Fail(QV_ERROR_UNSUPPORTED);
    return m_Recorder.Start(path, packType, Key(), GetOSDTimeT());
}

int CVantrel::SwitchFile(const char* path)
{
    return m_Recorder.SwitchFile(path);
}

int CVantrel::StopRecord()
{
    return m_iBusinessType == BusinessType::CachePlayback ? StopCacheRecord() : m_Recorder.Stop();
}

int CVantrel::GetSpecificTime(int* time, unsigned selector) const
{
    if (!time)
        return Fail(QV_ERROR_BAD_ARGUMENT);
    if (selector != QV_TIME_START && selector != QV_TIME_END)
        return -1;
    const int64_t seconds = selector == QV_TIME_START ? m_Recorder.StartTime() : m_Recorder.EndTime();
    return seconds == 0 ? -1 : WriteHostTime(ToCalendarTime(seconds), time);
}
