#pragma once

#include <Voxlane.h>

#include <atomic>
#include <span>
#include <string>

// The error code for an error of the audio library.
int VoiceDLG2Vantrel(int audioError);

// The sound of a talk: the microphone's encoder and the speaker's decoder. One thread at a time opens and
// closes it; any thread may use the rest.
class CTalkAudio
{
public:
    struct Request
    {
        int deviceAudioType;
        std::string captureDevice; // empty: any
        std::string playDevice;
        VoxlaneFrameCallback onCaptured; // runs on the audio library's thread, until Close has returned
        void* user;
    };

    ~CTalkAudio() { Close(); }

    // 0 once both directions run, or -1 with the last error set and nothing open.
    int OpenAudio(const Request& request);
    void Close();

    bool IsOpened() const { return m_bAudioOpened; }
    // As the host's raw-audio callback is told it.
    int StreamType() const { return m_nAudioStreamType; }

    // -1 when the packet is dropped.
    int PlayAudioData(std::span<const uint8_t> packet) const;

    // From 0 to 100. Both give -1 while nothing plays.
    int SetVolume(int volume) const;
    int GetVolume() const;

private:
    std::atomic<bool> m_bAudioOpened = false;
    std::atomic<int> m_nAudioStreamType = 1;
    int m_iAudioCapture = VOXLANE_NO_HANDLE;
    std::atomic<int> m_iAudioPlay = VOXLANE_NO_HANDLE;
};
