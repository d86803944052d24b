#include "talk/VoiceTrans.h"

#include "core/Crypto.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/TimePrint.h"
#include "units/VocraUnitMgr.h"

namespace {
constexpr auto kPauseBeforeDestroy = 500ms;
} // namespace

int CVoiceTrans::Open_V17(const std::string& url, const Callbacks& callbacks, int& audioType,
                          int64_t timestamp, const VoiceTalkTaskParam& request)
{
    const CTimePrint timer("TTS Open Voice Stream");
    auto& client = CVocraUnitMgr::GetInstance();
    VocraTalk* const talk = client.CreateTalk();
    const auto fail = [&](const char* step, int error) {
        if (talk)
            client.DestroyTalk(talk);
        LOG_ERROR("TraceId:%s TALK_VTDU %s error, serial:%s, error:%d", m_strTraceId.c_str(), step,
                  request.device.Serial.c_str(), error);
        return Fail(error);
    };

    if (!talk)
        return fail("CreateTalk", QV_ERROR_TALK_CREATE);
    if (client.SetDataCallBack(talk, callbacks.onData, callbacks.user) == -1)
        return fail("SetDataCallBack", QV_ERROR_TALK_DATA_CALLBACK);
    if (client.SetMsgCallBack(talk, callbacks.onMessage, callbacks.user) == -1)
        return fail("SetMsgCallBack", QV_ERROR_TALK_MESSAGE_CALLBACK);
    Encrypt(talk, request);
    if (const int result =
            client.StartTalkEx(talk, url.c_str(), &audioType, timestamp, request.server.UUID.c_str()))
        return fail("StartTalkEx", QV_ERROR_BASE_TALK + result);

    m_hTalk = talk;
    return 0;
}

void CVoiceTrans::Encrypt(VocraTalk* talk, const VoiceTalkTaskParam& request) const
{
    if (!SupportEcdh(request.device.SupportECDH, EcdhLink::Talk) || request.server.PublicKey.empty())
        return;
    const std::optional<std::string> key = Base64DecodeEx(request.server.PublicKey);
    if (!key)
    {
        LOG_ERROR("TraceId:%s talk_encrypt ssl_base64_decodeEx error", m_strTraceId.c_str());
        return;
    }
    const int result = CVocraUnitMgr::GetInstance().SetTalkEcdhEncry(
        talk, reinterpret_cast<const uint8_t*>(key->data()), static_cast<int>(key->size()),
        static_cast<uint8_t>(request.server.PublicKeyVer));
    LOG_INFO("TraceId:%s SetTalkEcdhEncry result:%d", m_strTraceId.c_str(), result);
}

void CVoiceTrans::Close_V17()
{
    if (!m_hTalk)
        return;
    auto& client = CVocraUnitMgr::GetInstance();
    client.StopTalk(m_hTalk);
    WPX_Sleep(kPauseBeforeDestroy);
    client.DestroyTalk(std::exchange(m_hTalk, nullptr));
}

int CVoiceTrans::InputDataToServer(std::span<const uint8_t> frame) const
{
    if (frame.size() > kLongestFrame)
        return -1;
    CVocraUnitMgr::GetInstance().InputAudioData(m_hTalk, frame.data(), static_cast<int>(frame.size()));
    return 0;
}
