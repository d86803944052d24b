#pragma once

#include "rendix/PortState.h"
#include "rendix/Speaker.h"

namespace rendix {

// One play of a port, from Rndx_Play to the stop: the thread that takes each frame when it is due, decodes it
// and shows it. Only that thread touches the private members, unless they are under the port's lock.
class Playback
{
public:
    // Null if no thread can be had. The thread keeps the object alive for as long as it runs.
    static std::shared_ptr<Playback> Start(const std::shared_ptr<PortState>& port,
                                           std::shared_ptr<File> file);

    Playback(std::shared_ptr<PortState> port, std::shared_ptr<File> file);

    // Tells the thread to end. Call it under the port's lock, and then Join without it.
    void Cancel();
    // Called from a callback, this leaves the thread to end by itself when the callback returns.
    void Join();

private:
    // What the thread does next.
    struct Job
    {
        enum Kind
        {
            Quit,
            Redraw,
            Seek,
            ReadFile,
            Play,
            EndFile,
        };

        Kind kind;
        Sample sample;
        uint64_t resets = 0;
    };

    void Run();
    Job AwaitJob();
    std::optional<Job> NextJob(PortState& port, WPX_Clock::time_point& wakeUp) REQUIRES(port.lock);

    void SeekFile(Millis position);
    void ReadFile();
    void Play(const Job& job);
    void PlaySound(const Sample& sample);
    void EndFile(const Job& job);

    void ShowDecoded(const Job& job);
    void Show(const Picture& picture, const Job& job);
    void Draw();
    bool IsCurrent(const PortState& port, const Job& job) const REQUIRES(port.lock);

    // The callbacks as they are now; none once the play has been stopped.
    Callbacks CurrentCallbacks() const;

    const std::shared_ptr<PortState> m_port;
    const std::shared_ptr<File> m_file; // null for a stream
    WPX_THREAD_T* m_thread = nullptr;
    std::atomic<bool> m_cancelled = false;

    Decoder m_decoder{"h264"};
    Screen m_screen;
    std::optional<Speaker> m_speaker;
    uint64_t m_resets = 0; // the port's count when the decoder was last reset

    std::optional<Sample> m_fileSample; // read ahead
    bool m_fileExhausted = false;
    bool m_fileEnded = false;
    Millis m_hiddenBefore{0}; // the pictures between a key frame and the target of a seek are only decoded

    std::optional<Millis> m_clockOffset; // from a position to the wall clock
    std::optional<Millis> m_lastPosition;
    double m_meanInterval = 0; // milliseconds
};

} // namespace rendix
