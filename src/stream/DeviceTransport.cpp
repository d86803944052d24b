#include "stream/DeviceTransport.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"

#include <json/value.h>

int CDeviceTransport::GetStream(int session, StreamRequest& request, bool retry)
{
    StreamOpenParam* param = RequireDeviceParam(request);
    if (!param)
        return -1;
    if (!retry)
        InitStatistic(request);

    Step code;
    const int result = NeedsOperationCode(*param) ? GetOperationCodeAndKey(*param, code.cost, retry) : 0;
    if (result != 0)
        code.error = GetSDKLastError();
    {
        const WPX_Guard guard(&m_lock);
        Booked(retry) = {.operationCode = code};
    }
    return result != 0 ? result : StartAndBook(session, request, retry);
}

int CDeviceTransport::GetErrorInfo(int& code, std::string& detail) const
{
    const WPX_Guard guard(&m_lock);
    const int codeError = m_firstAttempt.operationCode.error;
    code = codeError != 0 ? codeError : m_firstAttempt.start.error;
    detail.clear();
    return 0;
}

bool CDeviceTransport::DidOperationCodeExpire(int error) const
{
    if (error != QV_ERROR_CAS_OPERATION_KEY && error != QV_ERROR_CAS_OPERATION_CODE)
        return false;
    LOG_ERROR("TraceId:%s operation code error or signaling key error", GetTraceId().c_str());
    return true;
}

void CDeviceTransport::InitStatistic(StreamRequest& request)
{
    CCorvaTransport::InitStatistic(request);
    const StreamOpenParam& param = *request.DeviceParam();
    const WPX_Guard guard(&m_lock);
    m_deviceAddress = param.DeviceAddress();
    m_devicePort = param.StreamPort();
}

Json::Value CDeviceTransport::DeviceStatistics(int initialRetryCount) const
{
    Json::Value report = CommonStatistics(initialRetryCount);
    report["DevIP"] = m_deviceAddress;
    report["DevPort"] = m_devicePort;
    report["GetKeyCost"] = m_firstAttempt.operationCode.cost;
    report["GetKeyErr"] = m_firstAttempt.operationCode.error;
    report["ReGetKeyCost"] = m_retryAttempt.operationCode.cost;
    report["ReGetKeyErr"] = m_retryAttempt.operationCode.error;
    report["ReGetTokenErr"] = m_retryAttempt.token.error;
    report["ReCasDNSCost"] = -1;
    report["ReCasDNSCostErr"] = 0;
    return report;
}

StageTime& CDeviceTransport::StageOf(const StageTime& stage)
{
    const auto known = std::find_if(m_stageTimes.begin(), m_stageTimes.end(),
                                    [&](const StageTime& other) { return other.step == stage.step; });
    return known != m_stageTimes.end() ? *known : m_stageTimes.emplace_back(stage);
}

CorvaTimeRange CDeviceTransport::MakeRange(std::string_view begin, std::string_view end)
{
    CorvaTimeRange range{};
    CopyText(range.startTime, begin);
    CopyText(range.stopTime, end);
    return range;
}

void CDeviceTransport::CopySuperSerial(std::span<char> field, const DevInfoV17& device)
{
    if (device.SuperSerial.size() < field.size())
        CopyText(field, device.SuperSerial);
}
