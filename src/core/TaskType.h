#pragma once

#include <cstdint>

// One number space for all task objects; each dispatches only on its own codes.
enum class TaskType : uint8_t
{
    // Session manager
    DeviceSwitch = 1,
    DestroySession = 100,

    // Play session
    StartPlay = 2,
    StopPlay = 3,
    StartPlayV17 = 4,
    StopPlayV17 = 5,
    ContinuePlay = 6,
    PlayFile = 60,
    CloudReplay = 62,
    DownloadRange = 80,
    EndFile = 101,
    RestartPlay = 102,

    // Cache download manager; the play session's cloud-file download shares the stop.
    StartRangeDownload = 66,
    StopRangeDownload = 67,

    // Download session
    StartDownload = 28,
    StopDownload = 29,
    StartCloudDownload = 68,
    StopCloudDownload = 69,

    // Voice talk
    StartTalk = 39,
    StopTalk = 40,

    // Record search
    StartSearch = 53,
    StopSearch = 54,

    // Device commands
    DevDefence = 55,
    DevUpgrade = 56,
    FormatDisk = 57,
    SetAlarmSound = 58,
    GetLightConfig = 70,
    SetLightConfig = 71,
    PtzControl = 72,
    PtzPreset = 73,
    DisplayControl = 74,
    SetSwitchEnable = 76
};
