// The machine's sound devices, as the audio library lists them.
#pragma once

#include <optional>
#include <string>

enum class AudioDirection
{
    Capture,
    Play
};

// The device of exactly that name, or the first one when no name is wanted. None, with QV_ERROR_AUDIO_DEVICE
// as the last error, when there is no such device.
std::optional<std::string> ChooseAudioDevice(AudioDirection direction, const std::string& wanted);

// Writes what fits of the JSON list into the host's buffer. 0, or -1 with QV_ERROR_AUDIO_DEVICE.
int ListAudioDevices(AudioDirection direction, char* buffer, int length);
