// The device commands and queries.
#include "corva/Client.h"

#include "cameras/Time.h"

#include <algorithm>
#include <cstdio>
#include <limits>

using namespace corva;

namespace {
constexpr size_t kIpv4TextSize = 16;
constexpr int kClientPort = 50123;
constexpr char kDiskNumber[] = "1";
// Recordings are made up as they are played, so their size is an estimate.
constexpr int64_t kRecordedBytesPerSecond = 32 * 1024;

struct Envelope
{
    Call call;
    const char* clientId;
    const ServerAddr* server;
    const OperationCodeInfo* code;
    bool viaServer;
};

// Runs an action that returns a CorvaError, once the camera has taken the command.
template <class Action>
int Send(const Envelope& envelope, const Arguments& arguments, Action action)
{
    const OperationCodeInfo& code = *envelope.code;
    const auto camera = Network::Get().Find(code.serial);
    if (!camera)
        return Result(CORVA_ERROR_OFFLINE);
    if (const int error =
            camera->Admit(envelope.call, arguments + Arguments{{"clientId", envelope.clientId},
                                                               {"server", Endpoint(*envelope.server)},
                                                               {"operationCode", code.operationCode},
                                                               {"viaServer", envelope.viaServer}}))
        return Result(error);
    if (!envelope.viaServer && !camera->Has(Route::Direct))
        return Result(CORVA_ERROR_CONNECT_REFUSED);
    // The server passes a movement on without an operation code.
    if (envelope.call != Call::Ptz || *code.operationCode)
        if (const int error = CheckCredentials(*camera, code.operationCode, code.key))
            return Result(error);
    return Result(action(*camera));
}

// For a command that the camera only has to remember.
int Send(const Envelope& envelope, const Arguments& arguments)
{
    return Send(envelope, arguments, [](Camera&) { return CORVA_OK; });
}

Arguments ArgumentsOf(const V17PtzParam& param)
{
    return {{"command", param.command},
            {"action", param.action},
            {"channel", param.channel},
            {"speed", param.speed},
            {"index", param.presetIndex}};
}

RecordFileEntry EntryOf(const Camera& camera, const Recording& recording)
{
    const auto length =
        std::chrono::floor<std::chrono::seconds>(*ParseTime(recording.stop) - *ParseTime(recording.start));
    RecordFileEntry entry{.fileSize =
                              static_cast<int32_t>(std::min<int64_t>(length.count() * kRecordedBytesPerSecond,
                                                                     std::numeric_limits<int32_t>::max()))};
    Fill(entry.fileName, camera.FileName(recording));
    Fill(entry.startTime, recording.start);
    Fill(entry.stopTime, recording.stop);
    return entry;
}

std::string DaysWithRecordings(const Camera& camera, int year, int month)
{
    const std::chrono::year_month_day_last last = std::chrono::year(year) / month / std::chrono::last;
    std::string days;
    for (unsigned day = 1; last.ok() && day <= static_cast<unsigned>(last.day()); ++day)
    {
        char date[32];
        std::snprintf(date, sizeof(date), "%04d%02d%02u", year, month, day);
        const auto first = ParseTime(std::string(date) + "T000000Z");
        const auto final = ParseTime(std::string(date) + "T235959Z");
        if (first && final && !camera.Recorded(*first, *final + 1s).empty())
            days += (days.empty() ? "" : ",") + std::to_string(day);
    }
    return days;
}
} // namespace

int Corva_GetDevOperationCodeEx(const ServerAddr* server, const char* clientId, const char* machineSignature,
                                const char* const* serials, int serialCount, OperationCodeInfo* codes,
                                int* codeCount)
{
    *codeCount = std::min(*codeCount, serialCount);
    for (int i = 0; i < *codeCount; ++i)
    {
        const auto camera = Network::Get().Find(serials[i]);
        if (!camera)
            return Result(CORVA_ERROR_OFFLINE);
        if (const int error = camera->Admit(Call::OperationCode, {{"clientId", clientId},
                                                                  {"server", Endpoint(*server)},
                                                                  {"machineSignature", machineSignature}}))
            return Result(error);
        if (TextOf(clientId).empty())
            return Result(CORVA_ERROR_USER_RIGHTS);
        if (TextOf(machineSignature).empty())
            return Result(CORVA_ERROR_MACHINE_SIGNATURE);

        const Camera::Credentials issued = camera->OperationCode();
        codes[i] = {};
        Fill(codes[i].serial, camera->Describe().serial);
        Fill(codes[i].operationCode, issued.code);
        Fill(codes[i].key, issued.key);
    }
    return Result(CORVA_OK);
}

int Corva_QueryBasicInfo(const ServerAddr* device, const OperationCodeInfo* code, int /*timeoutMs*/,
                         DevBasicInfo* answer)
{
    const auto describe = [&](Camera& camera) {
        *answer = {.name = "Simulated camera"};
        Fill(answer->serial, camera.Describe().serial);
        return CORVA_OK;
    };
    return Send({Call::BasicInfo, "", device, code, /*viaServer=*/false}, {}, describe);
}

int Corva_QueryInternetAddress(const char* serverIp, int serverPort, char* address, int* port)
{
    const Network& network = Network::Get();
    if (const int error =
            network.Requests()->Admit(Call::PublicAddress, {{"server", Endpoint(serverIp, serverPort)}}))
        return Result(error);
    const std::string found = network.GetServers().clientAddress;
    if (found.empty())
        return Result(CORVA_ERROR_CONNECT_REFUSED);
    Fill({address, kIpv4TextSize}, found);
    *port = kClientPort;
    return Result(CORVA_OK);
}

int Corva_SearchRecordFileEx(const ServerAddr* server, const char* clientId, const OperationCodeInfo* code,
                             const RecordSearchCondition* condition, RecordFileEntry* files, int* count,
                             int* endFlag, bool viaServer)
{
    const auto search = [&](Camera& camera) {
        const auto begin = ParseTime(condition->startTime);
        const auto end = ParseTime(condition->stopTime);
        if (!begin || !end || *count < 1)
            return CORVA_ERROR_PARAMETER;
        const auto found = camera.Recorded(*begin, *end);
        *endFlag = std::ssize(found) <= *count;
        *count = std::min(*count, static_cast<int>(found.size()));
        for (int i = 0; i < *count; ++i)
            files[i] = EntryOf(camera, *found[i].recording);
        return CORVA_OK;
    };
    return Send({Call::Search, clientId, server, code, viaServer},
                {{"begin", condition->startTime},
                 {"end", condition->stopTime},
                 {"channel", condition->channel},
                 {"recordType", condition->recordType}},
                search);
}

int Corva_SearchRecordByMounth(const ServerAddr* server, const char* clientId, const OperationCodeInfo* code,
                               const RecordSearchCondition* condition, RecordDayList* days, bool viaServer)
{
    const auto search = [&](Camera& camera) {
        Fill(days->days, DaysWithRecordings(camera, condition->year, condition->month));
        return CORVA_OK;
    };
    return Send({Call::SearchMonth, clientId, server, code, viaServer},
                {{"year", condition->year}, {"month", condition->month}, {"channel", condition->channel}},
                search);
}

int Corva_FormatDisk(const ServerAddr* server, const char* clientId, const OperationCodeInfo* code,
                     uint32_t disk, bool viaServer)
{
    return Send({Call::Format, clientId, server, code, viaServer}, {{"disk", disk}},
                [](Camera& camera) { return camera.Equipped().Format(); });
}

int Corva_GetDevStorageStatus(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                              V17DiskStatus* disks, int* count, int* formatProgress, bool viaServer)
{
    const auto read = [&](Camera& camera) {
        const auto disk = camera.Equipped().ReadDisk();
        *count = disk ? 1 : 0;
        if (disk)
        {
            Fill(disks->number, kDiskNumber);
            Fill(disks->status, std::to_string(disk->state));
            *formatProgress = disk->formatProgress;
        }
        return CORVA_OK;
    };
    return Send({Call::StorageStatus, clientId, server, code, viaServer}, {}, read);
}

int Corva_DevDefence(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                     const V17DefenceParam* params, int count, bool viaServer)
{
    if (count != 1)
        return Result(CORVA_ERROR_PARAMETER);
    return Send({Call::Defence, clientId, server, code, viaServer}, {{"type", params->type},
                                                                     {"status", params->status},
                                                                     {"actor", params->actor},
                                                                     {"channel", params->channel}});
}

int Corva_DevUpgrade(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                     bool viaServer, int channel)
{
    return Send({Call::Upgrade, clientId, server, code, viaServer}, {{"channel", channel}});
}

int Corva_SetAlarmSound(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                        const V17AlarmSoundParam* param, bool viaServer)
{
    return Send({Call::AlarmSound, clientId, server, code, viaServer},
                {{"enable", param->enable}, {"soundType", param->soundType}});
}

int Corva_SetGlintLight(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                        const V17LightItem* items, int count, bool viaServer)
{
    const auto write = [&](Camera& camera) {
        for (int i = 0; i < count; ++i)
            camera.Equipped().SetLights({{items[i].index, items[i].light}});
        return CORVA_OK;
    };
    return Send({Call::SetLight, clientId, server, code, viaServer}, {{"count", count}}, write);
}

int Corva_QueryGlintLight(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                          V17LightItem* items, int* count, bool viaServer)
{
    const auto read = [&](Camera& camera) {
        *count = 0;
        for (const auto& [index, light] : camera.Equipped().Lights())
            if (const int slot = (*count)++; slot < CORVA_MAX_LIGHT_ITEMS)
                items[slot] = {index, light};
        return CORVA_OK;
    };
    return Send({Call::QueryLight, clientId, server, code, viaServer}, {}, read);
}

int Corva_PtzCtrl(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                  const V17PtzParam* param, bool viaServer)
{
    return Send({Call::Ptz, clientId, server, code, viaServer}, ArgumentsOf(*param));
}

int Corva_PtzPresetCtrl(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                        const V17PtzParam* param, bool viaServer)
{
    return Send({Call::Preset, clientId, server, code, viaServer}, ArgumentsOf(*param));
}

int Corva_DisplayCtrl(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                      const V17DisplayParam* param, bool viaServer)
{
    return Send({Call::Display, clientId, server, code, viaServer},
                {{"command", param->command}, {"channel", param->channel}});
}

int Corva_SetSwitchEnable(const char* clientId, const ServerAddr* server, const OperationCodeInfo* code,
                          int channel, int enable, int operateType, bool viaServer)
{
    return Send({Call::Switch, clientId, server, code, viaServer},
                {{"channel", channel}, {"enable", enable}, {"operateType", operateType}});
}
