// Gives the input to every reader of JSON: the host's descriptions and commands, and the servers' answers.
#include "core/Text.h"
#include "devconfig/V17Command.h"
#include "params/DevInfoV17.h"
#include "params/LocalRecordDevInfo.h"
#include "params/P2PV3Config.h"
#include "params/ServerInfoV17.h"
#include "params/VoiceTalkInfo.h"
#include "record/CloudFileRequest.h"
#include "services/DevInfoMgr.h"
#include "services/TokenMgr.h"
#include "services/VtmAddrMgr.h"
#include "support/Target.h"

#include <corva.h>

namespace {
// The input now being read, as the two answer callbacks see it. ReadAnswers sets it before it asks
// for a token or an address, and it views that input without owning it.
std::string_view g_answer;

// Record has to be named for a parser with two overloads, such as ParserJsonServerInfo; for the
// others it is deduced. Each call fills a fresh record, so nothing is left over from the parser
// before.
template <class Record>
void Read(int (*reader)(const char*, Record&), const char* json)
{
    Record record{};
    reader(json, record);
}

void ReadDescriptions(const char* json)
{
    Read<DevInfoV17>(ParserJsonDeviceInfo, json);
    Read<DevAddrInfo>(ParserJsonDeviceInfo, json);
    Read<ServerInfoV17>(ParserJsonServerInfo, json);
    Read<ServerAddr>(ParserJsonServerInfo, json);
    Read(ParserJsonP2PServerInfo, json);
    Read(ParserJsonP2PV3Config, json);
    Read(ParserJsonLocalRecordDeviceInfo, json);
    Read(ParserJsonVoiceTalkDeviceInfoV17, json);
    Read(ParserJsonVoiceTalkServerInfoV17, json);
    if (const auto request = ParseCloudFileRequest(json, json))
        DescribeCloudFile(request->server, request->file);
    CDevInfoMgr().CheckAllDeviceNetInfo(json);
}

void ReadCommands(const std::string& json)
{
    const V17DevConfigTask task{.parameterJson = json};
    // The counter is wider than a byte, so it can reach 256 and end the loop after type 255; a
    // uint8_t would wrap to 0. Types without a command kind are skipped.
    for (unsigned type = 0; type <= UINT8_MAX; ++type)
    {
        if (const V17CommandKind* kind = FindV17CommandKind(static_cast<TaskType>(type)))
        {
            V17Command command{task};
            ReadV17Parameters(*kind, command);
        }
    }
}

// An answer that fills its buffer has no terminator.
void ReadAnswers(std::string_view json)
{
    g_answer = json;
    CTokenMgr tokens;
    const auto onTokens = [](const char*, int, char* out, void*) {
        // Copies the shorter of the input and the buffer size, and adds no terminator of its own.
        g_answer.copy(out, QV_TOKEN_ANSWER_SIZE);
        return 0;
    };
    tokens.SetTokenCallBack(onTokens, nullptr);
    std::string token;
    tokens.GetOneTokenEx("client", token);

    std::vector<VtmAddr> addresses;
    CVtmAddrMgr::GetInstance().SynGetVtmAddr("SERIAL", 1, addresses);
}
} // namespace

void SetUp()
{
    // The manager is a singleton that outlives an input, so one callback serves them all: it looks
    // at g_answer only when it is called.
    CVtmAddrMgr::GetInstance().SetCallBack([](const char*, int, char* out) {
        g_answer.copy(out, QV_VTM_ANSWER_SIZE);
        return 0;
    });
}

void Fuzz(const std::string& input)
{
    ReadDescriptions(input.c_str());
    ReadCommands(input);
    ReadAnswers(input);
}
