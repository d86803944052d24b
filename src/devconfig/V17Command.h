// A command to a current device on its way, and what sets each kind of command apart.
#pragma once

#include "core/TaskType.h"

#include <corva_records.h>

#include <string>

class CJsonReader;

// A command as the host gave it.
struct V17DevConfigTask
{
    std::string clientId;
    std::string parameterJson;
    std::string serverJson;
    int32_t operationId = 0;
};

// The device's own addresses.
struct V17DevAddress
{
    std::string InternetIP;
    int32_t InternetCmdPort = -1;
    std::string InnerIP;
    int32_t InnerCmdPort = -1;
    int32_t NATType = -1;
};

struct V17Command
{
    const V17DevConfigTask& task;
    ServerAddr server{};
    ServerAddr target{}; // the server, or the device itself
    bool viaServer = true;
    OperationCodeInfo code{};
    std::string label; // names the command in its messages, its logs and its error report

    // Each kind fills its own.
    V17DefenceParam defence{};
    V17PtzParam ptz{};
    V17DisplayParam display{};
    V17AlarmSoundParam alarmSound{};
    V17LightItem lights[CORVA_MAX_LIGHT_ITEMS]{};
    int32_t lightCount = 0;
    V17DevAddress address;
    int32_t channel = 0;
    int32_t enable = 0;
    int32_t operateType = 0;
    uint32_t diskNumber = 0;

    const char* ClientId() const { return task.clientId.c_str(); }
};

struct V17CommandKind
{
    using Text = std::string (*)(const V17Command& command, int error);

    enum class Route
    {
        Server,
        ServerWithoutCode, // the server passes the command on without an operation code
        DeviceIfReachable
    };

    TaskType type;
    int doneMessage;
    int failedMessage;
    Route route = Route::Server;

    // Takes the keys beside "Serial", and extends the label, which starts as the serial.
    void (*read)(CJsonReader& reader, V17Command& command);
    // Logs how it went. On failure the last error is set, and the target is the one tried last.
    bool (*send)(V17Command& command);

    // What the label is made of, for the log of a refused operation code; null for a kind that logs no label.
    const char* labelName = "serial";
    // The texts of the two messages; the label unless given.
    Text doneText = nullptr;
    Text failedText = nullptr;
};

// Null for a task code that is no command.
const V17CommandKind* FindV17CommandKind(TaskType type);

// Reads the parameter document. False, with QV_ERROR_JSON_PARSE, also for a text that its record has no room
// for.
bool ReadV17Parameters(const V17CommandKind& kind, V17Command& command);
