#include "play/CoverLink.h"

#include "core/Guarded.h"
#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "units/CorvaUnitMgr.h"

namespace {
constexpr std::chrono::milliseconds kLinkTimeout = 10s;
constexpr int kCommandGetCover = 1;
constexpr int kRequestType = 0;

int FailInClient(const char* call)
{
    const int error = CCorvaUnitMgr::GetInstance().GetLibLastError();
    LOG_ERROR("%s failed. iError = [%d]", call, error);
    return Fail(error, "%s failed. iError = [%d]", call, error);
}
} // namespace

std::unique_ptr<CCoverLink> CCoverLink::Open(const LocalRecordDevInfo& device, int playId,
                                             CHostCallbacks& host)
{
    CorvaDataLinkParam param{.relayPort = device.RelayPort,
                             .channel = device.Channel,
                             .viaRelay = 1,
                             .encrypt = 1,
                             .publicKeyLength = static_cast<uint32_t>(device.PublicKey.size()),
                             .publicKey = device.PublicKey.c_str(),
                             .timeoutMs = kLinkTimeout.count()};
    CopyText(param.serial, device.Serial);
    CopyText(param.ticket, device.Ticket);
    CopyText(param.relayIp, device.RelayIp);

    std::unique_ptr<CCoverLink> link(new CCoverLink(playId, host));
    link->m_iRecordCoverLink = CCorvaUnitMgr::GetInstance().BuildDataLink(param, &link_cbf_RecordCover,
                                                                          &data_cbf_RecordCover, link.get());
    if (link->m_iRecordCoverLink != kNoLink)
        return link;
    FailInClient("BuildDataLink");
    return nullptr;
}

CCoverLink::~CCoverLink()
{
    if (m_iRecordCoverLink != kNoLink)
        Guarded([&] { CCorvaUnitMgr::GetInstance().DestroyDataLink(m_iRecordCoverLink); });
}

int CCoverLink::Request(const LocalRecordDevInfo& request) const
{
    Json::Value document;
    document["type"] = kRequestType;
    document["cmd"] = kCommandGetCover;
    document["seq"] = request.Seq;
    document["serial"] = request.Serial;
    document["channel"] = request.Channel;
    document["startTime"] = request.StartTime;
    document["stopTime"] = request.EndTime;

    const std::string text = WriteJson(document);
    const int written =
        CCorvaUnitMgr::GetInstance().WriteDataToLink(m_iRecordCoverLink, text.data(), text.size());
    return written == std::ssize(text) ? written : FailInClient("WriteDataToLink");
}

int CCoverLink::link_cbf_RecordCover(int, uint32_t, void* user)
{
    return user ? 0 : -1;
}

int CCoverLink::data_cbf_RecordCover(int, void* user, uint32_t dataType, const uint8_t* data, uint32_t length)
{
    auto* link = static_cast<CCoverLink*>(user);
    if (!link)
        return -1;
    if (dataType == CORVA_DATA_LINK_LOST)
        return Guarded([&] { return link->OnRelayLost(); });
    return data ? Guarded([&] { return link->OnChunk(dataType, {data, length}); }) : -1;
}

int CCoverLink::OnChunk(uint32_t dataType, std::span<const uint8_t> chunk)
{
    std::vector<uint8_t> cover;
    const CCoverAssembler::Progress progress = m_answer.Add(chunk, cover);
    if (progress == CCoverAssembler::Progress::Complete)
        m_host.OnCover(static_cast<int>(dataType), cover.data(), cover.size());
    return progress == CCoverAssembler::Progress::Dropped ? -1 : 0;
}

int CCoverLink::OnRelayLost()
{
    m_answer.Drop();
    SendHostMessage(m_iPlayID, QV_MSG_COVER_FAILED, QV_ERROR_COVER_RELAY);
    return Fail(QV_ERROR_COVER_RELAY, "Connect relay server failed. iError = [%d]", QV_ERROR_COVER_RELAY);
}
