#pragma once

#include <wpx.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

// Notices that a running stream delivers no data any more, or no picture. It checks on a thread of its
// own; any thread may tell it what happens.
class CStreamWatchdog
{
public:
    // The reasons why nothing need arrive.
    enum class Quiet : uint32_t
    {
        StreamPaused = 1 << 0,
        PlayPaused = 1 << 1,
        Ended = 1 << 2,
        Delivering = 1 << 3, // the receiver holds the stream up; its end counts as the arrival of data
    };

    ~CStreamWatchdog() { Stop(); }

    // `onSilence` runs on the check thread, once for each period of silence.
    void Start(std::function<void()> onSilence);

    // Only the second waits for the thread.
    void RequestStop();
    void Stop();

    void WatchPictures(bool watch) { m_watchPictures = watch; }
    void SetQuiet(Quiet reason, bool quiet);
    void NotePicture();

    // These outlive a stream, so that a reconnect can learn from them.
    int PictureSilences() const { return m_pictureSilences; }
    bool ShouldFallBackToRelay() const { return m_relayFallback; }
    void ForgetSilences();

private:
    enum class Silence
    {
        None,
        Data,
        Picture,
    };

    void Run(WPX_Clock::time_point started, const std::function<void()>& onSilence);
    bool SleepUntil(WPX_Clock::time_point deadline);
    Silence Check() const;
    void Count(Silence silence);
    void RestartPeriods();

    WPX_Mutex m_threadLock; // the check thread never takes it
    WPX_Thread m_thread GUARDED_BY(m_threadLock);

    WPX_Mutex m_stopLock;
    WPX_Condition m_stopChanged;
    bool m_stopping GUARDED_BY(m_stopLock) = false;

    std::atomic<bool> m_watchPictures = false;
    std::atomic<uint32_t> m_quiet = 0;
    std::atomic<WPX_Clock::time_point> m_lastData;
    std::atomic<WPX_Clock::time_point> m_lastPicture;
    std::atomic<int> m_dataSilences = 0;
    std::atomic<int> m_pictureSilences = 0;
    std::atomic<bool> m_relayFallback = false;
};
