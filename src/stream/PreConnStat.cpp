#include "stream/PreConnStat.h"

#include "core/Json.h"
#include "core/Log.h"

#include <algorithm>

namespace {
constexpr size_t kTextLength = 63;
constexpr size_t kDescriptionLength = 255;
constexpr uint32_t kReportedSteps[] = {0, 1, 3};

std::string Cut(const std::string& text)
{
    return text.substr(0, kTextLength);
}
} // namespace

std::string CPreConnStat::GetStatJson() const
{
    Json::Value report;
    report["casIP"] = Cut(casIP);
    report["casPort"] = casPort;
    report["clientType"] = clientType;
    report["cnt"] = cnt;
    report["desc"] = desc.substr(0, kDescriptionLength);
    report["devSerial"] = Cut(devSerial);
    report["deviceIP"] = Cut(deviceIP);
    report["devicePort"] = devicePort;
    report["devinnerIP"] = Cut(devinnerIP);
    report["devinnerPort"] = devinnerPort;
    report["dnt"] = dnt;
    report["punchType"] = punchType;
    report["retryCount"] = retryCount;
    report["stunIP"] = Cut(stunIP);
    report["stunPort"] = stunPort;
    report["tid"] = Cut(tid);
    report["upnpIP"] = Cut(upnpIP);
    report["upnpPort"] = upnpPort;
    report["ver"] = ver;
    ReportStageTimes(report, stageTimes, kReportedSteps);

    const auto failed = std::find_if(stageTimes.begin(), stageTimes.end(), [](const StageTime& stage) {
        return stage.step != 0 && stage.error != 0;
    });
    if (failed != stageTimes.end())
    {
        report["r"] = failed->error;
    }
    else
    {
        report["r"] = GetErr();
        LOG_INFO("pre-connection reporting r field value:%d, pre-connection ID:%s", GetErr(), tid.c_str());
    }
    return WriteJson(report);
}
