#include "talk/TalkAudio.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "talk/AudioDevices.h"

#include <algorithm>
#include <utility>

namespace {
constexpr int kInputAttempts = 10;
constexpr int kLoudest = 100;
constexpr uint16_t kChannels = 1;
constexpr uint16_t kBitsPerSample = 16;

struct AudioFormat
{
    int deviceAudioType;
    int streamType;
    uint32_t sampleRate;
    uint32_t bitRate;
    VoxlaneEncoder encoder;
};

// The first row also serves every device audio type that has none.
constexpr AudioFormat kFormats[] = {
    {1, 2, 8000, 64000, VOXLANE_G711_A},  {0, 3, 16000, 16000, VOXLANE_AAC_LOW_RATE},
    {2, 1, 8000, 64000, VOXLANE_G711_MU}, {5, 5, 16000, 64000, VOXLANE_G722},
    {6, 4, 8000, 16000, VOXLANE_G726},    {7, 9, 16000, 32000, VOXLANE_AAC},
    {27, 27, 8000, 32000, VOXLANE_G726},  {99, 0, 16000, 32000, VOXLANE_MPEG_AUDIO},
};

constexpr std::pair<int, int> kAudioErrors[] = {
    {1, QV_ERROR_NONE},         {2, QV_ERROR_AUDIO_2},      {3, QV_ERROR_AUDIO_3},   {4, QV_ERROR_AUDIO_4},
    {5, QV_ERROR_AUDIO_DEVICE}, {6, QV_ERROR_AUDIO_DEVICE}, {7, QV_ERROR_AUDIO_7},   {8, QV_ERROR_AUDIO_8},
    {9, QV_ERROR_AUDIO_9},      {10, QV_ERROR_AUDIO_10},    {11, QV_ERROR_AUDIO_11}, {12, QV_ERROR_AUDIO_12},
    {13, QV_ERROR_AUDIO_13},    {14, QV_ERROR_AUDIO_14},    {99, QV_ERROR_AUDIO_99},
};

const AudioFormat& FormatOf(int deviceAudioType)
{
    for (const AudioFormat& format : kFormats)
    {
        if (format.deviceAudioType == deviceAudioType)
            return format;
    }
    return kFormats[0];
}

// Takes the result of a call that concerned the handle; a failure becomes the last error.
bool Succeeded(int result, const int& handle)
{
    if (result != VOXLANE_TRUE)
        SetSDKLastError(VoiceDLG2Vantrel(VOXLANE_GetLastError(handle)));
    return result == VOXLANE_TRUE;
}

void ReleaseHandles(int capture, int play)
{
    if (capture != VOXLANE_NO_HANDLE)
    {
        VOXLANE_StopCapture(capture);
        VOXLANE_ReleaseCaptureHandle(capture);
    }
    if (play != VOXLANE_NO_HANDLE)
    {
        VOXLANE_StopPlay(play);
        VOXLANE_ReleasePlayHandle(play);
    }
}
} // namespace

int VoiceDLG2Vantrel(int audioError)
{
    WriteStatLog("[%d] STAT   INFO \t<%s>\t<%d>,Voxlane, error:%d", GetCurrentProcessId(), THIS_FUNCTION,
                 __LINE__, audioError);
    for (const auto& [from, to] : kAudioErrors)
    {
        if (from == audioError)
            return to;
    }
    return QV_ERROR_LIBRARY_CALL;
}

int CTalkAudio::OpenAudio(const Request& request)
{
    const CTimePrint timer("Open Voice Player");
    if (m_bAudioOpened)
    {
        LOG_INFO("Audio Already Opened");
        return 0;
    }

    const AudioFormat& row = FormatOf(request.deviceAudioType);
    m_nAudioStreamType = row.streamType;
    const auto captureName = ChooseAudioDevice(AudioDirection::Capture, request.captureDevice);
    const auto playName =
        captureName ? ChooseAudioDevice(AudioDirection::Play, request.playDevice) : std::nullopt;
    if (!playName)
        return -1;

    const TalkAudioParam format{kChannels, kBitsPerSample, row.sampleRate, row.bitRate, row.encoder};
    int capture = VOXLANE_NO_HANDLE;
    int play = VOXLANE_NO_HANDLE;
    const bool opened =
        Succeeded(VOXLANE_CreateCaptureHandleEx(&capture, captureName->c_str()), capture) &&
        Succeeded(VOXLANE_CreatePlayHandleEx(&play, playName->c_str()), play) &&
        Succeeded(VOXLANE_RegisterOutputDataCallBackEx(capture, &format, request.onCaptured, request.user),
                  capture) &&
        Succeeded(VOXLANE_StartCapture(capture), capture) &&
        Succeeded(VOXLANE_OpenStreamEx(play, &format), play) && Succeeded(VOXLANE_StartPlay(play), play);
    if (!opened)
    {
        ReleaseHandles(capture, play);
        return -1;
    }

    m_iAudioCapture = capture;
    m_iAudioPlay = play;
    m_bAudioOpened = true;
    return 0;
}

void CTalkAudio::Close()
{
    m_bAudioOpened = false;
    ReleaseHandles(std::exchange(m_iAudioCapture, VOXLANE_NO_HANDLE),
                   m_iAudioPlay.exchange(VOXLANE_NO_HANDLE));
}

int CTalkAudio::PlayAudioData(std::span<const uint8_t> packet) const
{
    for (int attempt = 0; attempt < kInputAttempts; ++attempt)
    {
        const int play = m_iAudioPlay;
        if (play == VOXLANE_NO_HANDLE)
            return -1;
        if (VOXLANE_InputStreamData(play, packet.data(), packet.size()) == VOXLANE_TRUE)
            return 0;
        LOG_ERROR("VOXLANE_InputStreamData failed, error:%d", VOXLANE_GetLastError(play));
    }
    LOG_ERROR("inputVoiceData failed");
    return -1;
}

int CTalkAudio::SetVolume(int volume) const
{
    const int play = m_iAudioPlay;
    const float share = static_cast<float>(std::clamp(volume, 0, kLoudest)) / kLoudest;
    return play != VOXLANE_NO_HANDLE && VOXLANE_SetVolume(play, share) == VOXLANE_TRUE ? 0 : -1;
}

int CTalkAudio::GetVolume() const
{
    const int play = m_iAudioPlay;
    if (play == VOXLANE_NO_HANDLE)
        return -1;
    float volume = 0;
    if (VOXLANE_GetVolume(play, &volume) == 0)
    {
        LOG_ERROR("VOXLANE_GetVolume failed, error:%d", VOXLANE_GetLastError(play));
        return -1;
    }
    return static_cast<int>(double{volume} * kLoudest / VOXLANE_FULL_VOLUME);
}
