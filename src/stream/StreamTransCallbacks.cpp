// What the stream front does with the callbacks of its transports. All of this runs on their threads.
#include "stream/StreamTrans.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "stream/StreamDirectConn.h"
#include "stream/StreamPreP2P.h"
#include "stream/StreamRegistry.h"

#include <corva.h>
#include <quenta.h>
#include <vantrel/messages.h>

namespace {
// Further messages of the cloud access client, which are only passed on to the host.
constexpr uint32_t kOptionNotice10020 = 10020;
constexpr uint32_t kOptionNotice10030 = 10030;
// Compared with the step of a stage message. Step 2 is recorded by HandleLinkMessage, step 13 is
// posted to the host by msg_cbf_v17, and step 7 is neither.
constexpr uint32_t kNoticeStep = 13;

// The steps below this one belong to the setting up of a link.
constexpr uint32_t kLinkSteps = 4;

// One row for each relay text that the host hears of. `code` is matched against the packet's
// payload; the other three fields make up the message that is posted.
struct RelayMessage
{
    const char* code;
    int type;
    int error;
    const char* text;
};

constexpr RelayMessage kRelayMessages[] = {
    {QUENTA_MESSAGE_STREAM_TIMEOUT, QV_MSG_RELAY_STREAM_TIMEOUT, QV_ERROR_RELAY_STREAM_TIMEOUT,
     "15 seconds device stream timeout"},
    {QUENTA_MESSAGE_DEVICE_CLOSED, QV_MSG_RELAY_DEVICE_CLOSED, QV_ERROR_RELAY_DEVICE_CLOSED,
     "The device actively disconnected the TCP connection"},
};

// Runs handler(front, link), and keeps both alive meanwhile. `absent` is the result for an unknown session.
template <typename Handler>
int WithLink(int session, int absent, Handler handler, const char* complaint = "pInstance == NULL")
{
    // The link is found by its session number, and the callbacks leave their user pointer unused,
    // so a late call for a session that is gone ends here without touching a front. The lease has
    // to live until the handler has returned.
    return Guarded([&] {
        const CStreamRegistry::Lease lease(session);
        CStreamLink* link = lease.Link();
        if (link)
            return handler(link->Front(), *link);
        // The message callbacks pass 0 and so stay silent about an unknown session; the data and
        // P2P status callbacks pass -1 and log it.
        if (absent != 0)
            LOG_ERROR("%s", complaint);
        return absent;
    });
}
} // namespace

int CStreamTrans::data_cbf_v17(int session, StreamWay way, void*, int32_t dataType,
                               std::span<const uint8_t> data)
{
    return WithLink(session, -1, [&](CStreamTrans& front, CStreamLink& link) {
        StreamPacket packet{StreamStatus::Data, way, dataType, data};
        if (front.m_businessType == BusinessType::Playback && dataType == QV_DATA_END)
        {
            LOG_INFO("Recv End Mark, datatype = 100");
            packet.status = StreamStatus::EndMark;
        }
        else if (front.m_businessType == BusinessType::Playback && dataType == QV_DATA_FINAL_END)
        {
            LOG_INFO("Recv Real End Mark, datatype = 200");
            // Set before the packet is delivered, so a receiver that handles FinalEndMark already
            // finds GetRecvEndMarkStatus true.
            front.SetRecvEndMarkStatus(dataType);
            packet.status = StreamStatus::FinalEndMark;
        }
        // Makes the packets, the silence notice and the loss notice run one after another. It is
        // taken here and not in data_cbf_ex, which the side streams share.
        const WPX_Guard guard(&front.m_dataLock);
        return front.data_cbf_ex(link, packet);
    });
}

int CStreamTrans::data_cbf_switch(int session, StreamWay way, void*, int32_t dataType,
                                  std::span<const uint8_t> data)
{
    // Without m_dataLock, so a side stream's packets can run beside those of the main stream. Its
    // end marks keep the Data status, and the receiver tells them by their data type.
    return WithLink(session, -1, [&](CStreamTrans& front, CStreamLink& link) {
        return front.data_cbf_ex(link, {StreamStatus::Data, way, dataType, data});
    });
}

int CStreamTrans::data_cbf_ex(CStreamLink& link, const StreamPacket& packet)
{
    // Decided once for the whole packet. The main stream may close while the callback runs, and a
    // second look could then clear a Delivering mark that was never set, or leave one standing.
    const bool playing = SpeaksForThePlay(link);

    // Such a packet is a text about the stream and ends here: the receiver does not get it. The
    // same data type by another way is treated as an ordinary packet.
    if (packet.way == StreamWay::Relay && packet.dataType == kDataRelayMessage)
    {
        if (playing && !link.IsClosed())
            ReportRelayMessage(packet.data);
        return 0;
    }
    if (packet.dataType == QV_DATA_HEADER)
    {
        // Taking the first kStreamHeaderSize bytes of a shorter span is undefined. A short header
        // is dropped whole: it neither ends the wait of the open nor reaches the receiver. Of a
        // longer one the link takes the first part and the receiver gets everything.
        if (packet.data.size() < kStreamHeaderSize)
        {
            LOG_ERROR("[%d]stream header of %zu bytes dropped", link.Session(), packet.data.size());
            return -1;
        }
        LOG_INFO("[%d]%s WriteHeader.", link.Session(), "received stream header");
        link.SetEventWaitHeader(packet.data.first<kStreamHeaderSize>());
    }
    else if (packet.dataType == QV_DATA_STREAM && link.SetEventWaitData())
    {
        LOG_INFO("[%d]%s stream data.", link.Session(), "Received stream data");
    }

    using Quiet = CStreamWatchdog::Quiet;
    // Goes by the data type and not the status, so the watchdog also falls quiet when the business
    // type is not Playback, or when the mark comes from a side stream that has taken over.
    if (playing && packet.dataType == QV_DATA_FINAL_END)
        m_watchdog.SetQuiet(Quiet::Ended, true);
    // A receiver that is slow in its callback holds back the packets behind it; the mark keeps
    // that time from being taken for a silence of the stream.
    if (playing)
        m_watchdog.SetQuiet(Quiet::Delivering, true);
    CallRecvDataCBFunc(link, packet);
    if (playing)
        m_watchdog.SetQuiet(Quiet::Delivering, false);
    return 0;
}

void CStreamTrans::CallRecvDataCBFunc(CStreamLink& link, const StreamPacket& packet)
{
    const CStreamLink::Receiver receiver = link.GetReceiver();
    // ReportStreamLost uses the header type too, so a loss is logged here as well; nStatus tells
    // the two apart.
    if (packet.dataType == QV_DATA_HEADER)
    {
        const std::string state = FormatText(
            "SessionId:%s, m_bGetStreaming:%d, m_nStreamerVersion:%d, eStreamWay:%d, nStatus:%d, nDataType:%d",
            SessionId().c_str(), IsGetStreaming(), static_cast<int>(GetViaStreamer()),
            static_cast<int>(packet.way), static_cast<int>(packet.status), packet.dataType);
        if (receiver.callback)
            LOG_INFO("%s, data callback pointer m_fDataCallBack is not NULL,stream header throw up",
                     state.c_str());
        else
            LOG_ERROR("%s, data callback pointer m_fDataCallBack is NULL,stream header cannot throw up",
                      state.c_str());
    }
    if (receiver.callback)
        Guarded([&] { receiver.callback(packet, receiver.user); });
}

void CStreamTrans::ReportRelayMessage(std::span<const uint8_t> text) const
{
    LOG_ERROR("nDataType == VTDU_DATA_TYPE_DECD");
    for (const RelayMessage& message : kRelayMessages)
    {
        // The payload has to equal a code of the table. A text that matches no row is noted by the
        // log line above and changes nothing else.
        if (AsText(text) != message.code)
            continue;
        LOG_ERROR("strErrMessageInfo = %s", message.text);
        SetSDKLastError(message.error);
        Post(message.type, message.error, message.text);
    }
}

int CStreamTrans::msg_cbf_v17(int session, uint32_t option, void*, uint32_t errorId, const void* info)
{
    return WithLink(session, 0, [&](CStreamTrans& front, CStreamLink& link) {
        LOG_INFO("msg_cbf_v17 sessionid:%d opt:%d, iErrId:%d", session, option, errorId);
        front.HandleLinkMessage(link, option, errorId, info);

        const int error = static_cast<int>(errorId);
        // `info` can be null, and it is a CorvaStageInfo only for this option, so both are checked
        // before the cast.
        if (option == CORVA_MSG_STAGE && info &&
            static_cast<const CorvaStageInfo*>(info)->step == kNoticeStep)
        {
            front.Post(QV_MSG_CAS_STAGE_13, error);
        }
        else if (option == CORVA_MSG_STREAM_LOST)
        {
            front.ReportStreamLost(link);
        }
        else if (option == kOptionNotice10020)
        {
            front.Post(QV_MSG_CAS_NOTICE_10020, error);
        }
        else if (option == kOptionNotice10030)
        {
            front.Post(QV_MSG_CAS_NOTICE_10030, error);
        }
        return 0;
    });
}

int CStreamTrans::msg_cbf_switch(int session, uint32_t option, void*, uint32_t errorId, const void* info)
{
    return WithLink(session, 0, [&](CStreamTrans& front, CStreamLink& link) {
        LOG_INFO("msg_cbf_v17 sessionid:%d opt:%d", session, option);
        front.HandleLinkMessage(link, option, errorId, info);
        // While the main stream lives, the loss of a side stream is not passed to its receiver.
        // The stage 13 message and the two notices are not posted for a side stream at all.
        if (option == CORVA_MSG_STREAM_LOST && front.SpeaksForThePlay(link))
            front.ReportStreamLost(link);
        return 0;
    });
}

// A side stream does so only once it has replaced the main stream.
bool CStreamTrans::SpeaksForThePlay(const CStreamLink& link) const
{
    // The first test makes the main link count even while it has no session number.
    return &link == &m_main || m_main.Session() < 0;
}

void CStreamTrans::ReportStreamLost(CStreamLink& link)
{
    // The receiver gets length 0 with a pointer that still leads to a header, the link's last one
    // or a blank one. The copy must outlive the call, since the span points into it.
    const CStreamLink::Header header = link.GetHeader().value_or(CStreamLink::Header{});
    const WPX_Guard guard(&m_dataLock);
    CallRecvDataCBFunc(link,
                       {StreamStatus::Failure, StreamWay::None, QV_DATA_HEADER, std::span(header).first(0)});
}

// The messages that mean the same for the main stream and for a side stream.
void CStreamTrans::HandleLinkMessage(CStreamLink& link, uint32_t option, uint32_t errorId, const void* info)
{
    // The client's numbers come without the base of this SDK's codes. Of the stream errors only
    // this one is posted to the host.
    if (option == CORVA_MSG_STREAM_ERROR && errorId + QV_ERROR_BASE_CAS == QV_ERROR_CAS_960)
        Post(QV_MSG_PLAY_EXCEPTION, QV_ERROR_CAS_960);

    const auto* stage = option == CORVA_MSG_STAGE ? static_cast<const CorvaStageInfo*>(info) : nullptr;
    if (!stage || stage->step >= kLinkSteps)
        return;
    // A zero error stays 0, since adding the base would make success look like a failure; 5
    // becomes QV_ERROR_BASE_CAS + 5.
    const StageTime record{stage->step, stage->result, stage->milliseconds,
                           stage->error != 0 ? stage->error + QV_ERROR_BASE_CAS : 0};
    // Stages of the pre-connection belong to m_pool, whichever link brought the message. Otherwise
    // only a direct transport keeps them; for another kind the cast gives null and the times are
    // just logged.
    if (stage->preConnection)
        m_pool->SetStageTime(record);
    else if (const auto direct = std::dynamic_pointer_cast<CStreamDirectConn>(link.Transport()))
        direct->SetStageTime(record);
    LOG_INFO("V17 STREAM_STATISTICS step:%d res:%d ms:%d", record.step, record.result, record.milliseconds);
}

int CStreamTrans::p2p_status_cbf(int session, uint32_t status, void*)
{
    const auto report = [&](CStreamTrans& front, CStreamLink&) {
        // m_lock is a leaf, so it is released before the callback, which may call into the front
        // again. The copy stays valid if the member is replaced meanwhile.
        WPX_Guard guard(&front.m_lock);
        const P2PStatusCallback callback = front.m_fP2PStatus;
        guard.Release();
        if (callback)
            callback(status);
        return 0;
    };
    return WithLink(session, -1, report, "p2p_status_cbf pInstance == NULL");
}

void CStreamTrans::Post(int type, int error, const char* text) const
{
    SendHostMessage(m_iPlayID, type, error, text);
}
