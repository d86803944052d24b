#include "stream/StatisticsBase.h"

#include "core/Json.h"
#include "services/StunInfoMgr.h"

namespace {
const char* MethodName(ReportMethod method)
{
    constexpr const char* kNames[] = {"PSIA_LAN_V16",   "PSIA_UPNP_V16",   "P2P_V16",       "VTDU_V16",
                                      "DIRECT_LAN_V17", "DIRECT_UPNP_V17", "P2P_V17",       "VTDU_V17",
                                      "CLOUD",          "P2P_PRE_V17",     "DIRECT_REVERSE"};
    const size_t index = static_cast<size_t>(method) - static_cast<size_t>(ReportMethod::PsiaLanV16);
    return index < std::size(kNames) ? kNames[index] : "METHOD_UNKNOW";
}

void AddJsonOrText(Json::Value& report, const char* key, const std::string& text)
{
    if (text.empty())
        return;
    Json::Value value;
    report[key] = ParseJson(text, value) ? value : Json::Value(text);
}
} // namespace

std::string CStatisticsBase::GetStatJson() const
{
    const CStunInfoMgr& nat = CStunInfoMgr::GetInstance();

    Json::Value report;
    report["CltNatType"] = nat.DetectedNatType();
    report["DevNatType"] = static_cast<int>(m_devNatType);
    report["Err"] = m_err;
    report["ErrDesc"] = m_comment;
    report["InternetIp"] = nat.GetClientInternetIp();
    report["OpId"] = OpId;
    report["Ret"] = static_cast<int>(m_ret);
    report["Strategy"] = Strategy;
    report["Type"] = static_cast<int>(m_type);
    report["drtid"] = drtid;
    report["seq"] = seq;
    AddJsonOrText(report, "TimeDetail", m_timeDetail);
    AddJsonOrText(report, MethodName(m_type), m_streamDetail);
    for (const auto& [key, text] : m_details)
    {
        if (Json::Value detail; ParseJson(text, detail))
            report[key] = detail;
    }
    return WriteJson(report);
}
