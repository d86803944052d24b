#pragma once

#include <corva_records.h>

#include <string>

// One format of a current device: what it is polled with, and how the polls have gone.
struct CDevFormatRecorder
{
    enum Status
    {
        Formatting = 0,
        Done = 1,
        PollFailed = -2
    };

    static constexpr int kComplete = 100;

    // Whether the device is to be polled. Otherwise the format is done, or has failed too often.
    bool needProgress() const;
    // A progress of 0 or less is no news. A success does not forgive the earlier failures.
    void NoteProgress(int percent);
    void NoteFailure(int error, std::string detail);

    int32_t operationId = 0;
    std::string clientId;
    ServerAddr server{};
    OperationCodeInfo code{};
    uint32_t diskNumber = 0;

    int32_t progress = 0;
    Status status = Formatting;
    bool stop = false; // its failure has been reported

    int32_t lastErrorNo = 0;
    uint32_t lastErrorNoTimes = 0; // how often that error has come again
    std::string lastErrorDetail;
    uint32_t retrytimes = 0; // all failed polls
};
