#include "corva/Session.h"

namespace corva {
namespace {
// The stages of hole punching, as the statistics number them.
constexpr uint32_t kPunchStages[] = {0, 1, 2, 3};
constexpr uint32_t kStageSucceeded = 1;

void PostStages(Link& link)
{
    for (const uint32_t step : kPunchStages)
        link.Inject({.kind = Event::Stage, .type = step});
}
} // namespace

int ErrorOf(const Verdict& verdict)
{
    switch (verdict.refusal)
    {
    case Refusal::BadRequest:
        return CORVA_ERROR_PARAMETER;
    case Refusal::NoRecording:
        return CORVA_ERROR_NO_RECORDING;
    case Refusal::NoVideo:
        return CORVA_ERROR_NO_VIDEO;
    default:
        return verdict.error;
    }
}

struct Session::Translator
{
    void operator()(const Event& event) const
    {
        switch (event.kind)
        {
        case Event::Header:
            return Data(CORVA_DATA_HEADER, event.data);
        case Event::Data:
            return Data(CORVA_DATA_STREAM, event.data);
        case Event::SeekDone:
            return Data(CORVA_DATA_SEEK_DONE, event.data);
        case Event::End:
            return Data(CORVA_DATA_FINAL_END);
        case Event::Packet:
            return Data(event.type, event.data);
        case Event::Cut:
            return Cut();
        case Event::Message:
            return status ? Status(event.error) : Message(event.type, {.error = event.error});
        case Event::Stage:
        {
            const CorvaStageInfo stage{
                .step = event.type, .result = kStageSucceeded, .preConnection = status != nullptr};
            return Message(CORVA_MSG_STAGE, {.stage = &stage});
        }
        }
    }

    void Cut() const
    {
        if (status)
            Status(CORVA_P2P_LOST);
        else if (route == Route::Cover)
            Data(CORVA_DATA_LINK_LOST);
        else if (route == Route::Talk)
            Message(CORVA_MSG_TALK_ERROR, {.error = CORVA_ERROR_OFFLINE});
        else if (route == Route::Cloud && kind != Content::Playback)
            Data(CORVA_DATA_END);
        else
            Message(CORVA_MSG_STREAM_LOST, {});
    }

    // Even a mark without content has a data pointer.
    void Data(uint32_t type, Bytes data = BytesOf("")) const
    {
        if (onData)
            onData(handle, user, type, data.data(), static_cast<uint32_t>(data.size()));
    }

    void Message(uint32_t message, CorvaMessageValue value) const
    {
        if (onMessage)
            onMessage(handle, message, user, value, nullptr, nullptr);
    }

    void Status(uint32_t value) const
    {
        WPX_Guard guard(&status->lock);
        const auto callback = status->callback;
        void* const statusUser = status->user;
        guard.Release();
        if (callback)
            callback(handle, value, statusUser);
    }

    int handle;
    CorvaMsgCallback onMessage;
    CorvaDataCallback onData;
    void* user;
    Route route;
    Content::Kind kind;
    // Set for a pre-connection only.
    std::shared_ptr<StatusListener> status;
};

Session::Translator Session::TranslatorFor(Route route, Content::Kind kind) const
{
    return {m_handle, m_onMessage, m_onData, m_user, route, kind};
}

int Session::Start(const Peer& peer, const std::shared_ptr<Link>& link)
{
    {
        WPX_Guard guard(&m_lock);
        m_peer = peer;
    }
    return m_slot.Start(link) ? CORVA_OK : CORVA_ERROR_NO_RESOURCE;
}

int Session::StartStream(const Peer& peer, Route route, const Content& content)
{
    const Opening opening = peer.camera->OpenStream(route, content, TranslatorFor(route, content.kind));
    if (!opening.link)
        return ErrorOf({.refusal = opening.refusal});
    if (route == Route::P2P)
        PostStages(*opening.link);
    return Start(peer, opening.link);
}

int Session::StartChannel(const Peer& peer, Route route)
{
    return Start(peer, peer.camera->OpenChannel(route, TranslatorFor(route)));
}

int Session::StartPreConnection(const Peer& peer)
{
    Translator translator = TranslatorFor(Route::PreConnected);
    translator.status = m_status;
    const auto link = peer.camera->OpenPreConnection(translator);
    PostStages(*link);
    if (const int error = Start(peer, link))
        return error;
    link->Flush();
    return CORVA_OK;
}

Session::Peer Session::GetPeer() const
{
    WPX_Guard guard(&m_lock);
    return m_peer;
}

void Session::SetStatusCallback(CorvaP2PStatusCallback onStatus, void* user)
{
    WPX_Guard guard(&m_status->lock);
    m_status->callback = onStatus;
    m_status->user = user;
}

int Session::BeginUpload(const ServerAddr& server, const CloudUploadInfo& info)
{
    auto upload = std::make_unique<Upload>();
    if (const int error = upload->Begin(server, info))
        return error;
    WPX_Guard guard(&m_lock);
    m_upload = std::move(upload);
    return CORVA_OK;
}

int Session::AppendUpload(const uint8_t* data, uint32_t length)
{
    WPX_Guard guard(&m_lock);
    return m_upload ? m_upload->Append(data, length) : CORVA_ERROR_SESSION;
}

int Session::FinishUpload()
{
    WPX_Guard guard(&m_lock);
    return m_upload ? std::exchange(m_upload, nullptr)->Finish() : CORVA_OK;
}
} // namespace corva
