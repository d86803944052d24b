// The request to the talk server: its token and its URL.
#include "talk/VoiceTalkSession.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/Text.h"
#include "core/TimePrint.h"
#include "services/OperationCodeMgr.h"
#include "services/TokenMgr.h"

namespace {
constexpr int kTalkTokenType = 6;
constexpr uint32_t kTalkTypeGb28181 = 1;

int FetchTkToken(const VoiceTalkDeviceInfoV17& device, std::string& token)
{
    return CTokenMgr::GetInstance().GetTkToken(device.Serial, device.RealChannel, kTalkTokenType, token);
}

int FetchFirstToken(const VoiceTalkTaskParam& request, std::string& token)
{
    const CTimePrint timer("Voice get Token");
    auto& tokens = CTokenMgr::GetInstance();
    if ((tokens.UsesTkToken() ? FetchTkToken(request.device, token)
                              : tokens.GetOneTokenEx(request.clientId, token)) == 0)
        return 0;
    LOG_ERROR(
        "Failed to get token from authentication server, clientId:%s, serial:%s, tokenUrl:%s, authUrl:%s",
        Masked(request.clientId).c_str(), request.device.Serial.c_str(), request.server.tokenUrl.c_str(),
        request.server.tokenAuthUrl.c_str());
    return -1;
}

int FetchSecondToken(const VoiceTalkTaskParam& request, std::string& token)
{
    auto& tokens = CTokenMgr::GetInstance();
    const bool fromHost = tokens.UsesTkToken();
    const int result = fromHost ? FetchTkToken(request.device, token)
                                : tokens.GetOneToken(request.server.tokenUrl, request.server.tokenAuthUrl,
                                                     request.clientId, token);
    if (result != 0)
        LOG_ERROR("Failed to %s GetTkToken from authentication server", fromHost ? "get" : "obtain");
    return result;
}
} // namespace

int CVoiceTalkSession::CreateParamAndReqTalk(VoiceTalkTaskParam& request, int& audioType)
{
    std::string token;
    if (FetchFirstToken(request, token) != 0)
        return -1;
    if (m_bExternalStop)
    {
        LOG_INFO("TraceId:%s External stopped talk", m_strTraceId.c_str());
        return -1;
    }

    const auto timestamp = static_cast<int64_t>(WPX_GetTimeTick64());
    const char* const ending = request.server.TalkType == kTalkTypeGb28181 ? "&devProto=gb28181" : "";
    if (RequestTalk(request, token, ending, audioType, timestamp) == 0)
        return 0;

    // Refused credentials are fetched afresh, once.
    if (GetSDKLastError() != QV_ERROR_TALK_CREDENTIALS ||
        COperationCodeMgr::GetInstance().ReGetOperationCode(request.clientId.c_str(),
                                                            &request.operationCode) != 0 ||
        FetchSecondToken(request, token) != 0)
        return -1;
    return RequestTalk(request, token, "&biz=NULL", audioType, timestamp);
}

int CVoiceTalkSession::RequestTalk(const VoiceTalkTaskParam& request, const std::string& token,
                                   const char* urlEnding, int& audioType, int64_t timestamp)
{
    const VoiceTalkDeviceInfoV17& device = request.device;
    const char* authssn = token.empty() ? "NULL" : token.c_str();
    if (!device.Token.empty())
    {
        LOG_INFO("TraceId:%s set stream token ", m_strTraceId.c_str());
        authssn = device.Token.c_str();
    }

    const std::string url =
        FormatText("tts://%s:%d/talk?dev=%s&chann=%d&encodetype=%d&authssn=%s&cln=%u%s",
                   request.server.ttsIP.c_str(), request.server.ttsPort, device.Serial.c_str(),
                   device.Channel, device.AudioType, authssn, device.ClientType, urlEnding);
    if (url.size() > kLongestTalkText)
    {
        LOG_ERROR("TraceId:%s The talk URL is too long: %zu characters", m_strTraceId.c_str(), url.size());
        return Fail(QV_ERROR_TALK_PARAMETER);
    }
    return m_VoiceTrans.Open_V17(url, {&TTSTalkMsgFunc, &TTSTalkDataFunc, this}, audioType, timestamp,
                                 request);
}
