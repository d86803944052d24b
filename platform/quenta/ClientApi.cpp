// The relay stream client, as a front over the simulated cameras.
#include <quenta.h>

#include "cameras/Field.h"
#include "cameras/LinkSlot.h"
#include "cameras/Network.h"

#include <cstdio>
#include <random>

using namespace cameras;

namespace {
constexpr int kTokenSize = 256;
constexpr int32_t kNotTried = -1;

std::atomic<ClientApi::LogCallback> g_log = nullptr;

// The relay names every stream that it serves with a key of its own.
std::string NewStreamKey()
{
    constexpr int kKeyBytes = 16;
    std::random_device random;
    std::string key;
    for (int byte = 0; byte < kKeyBytes; ++byte)
    {
        char digits[3];
        std::snprintf(digits, sizeof digits, "%02x", random() & 0xFFu);
        key += digits;
    }
    return key;
}

int ErrorOf(const Verdict& verdict)
{
    switch (verdict.refusal)
    {
    case Refusal::BadRequest:
        return QUENTA_ERROR_PARAMETER;
    case Refusal::NoRecording:
        return QUENTA_ERROR_NO_RECORDING;
    case Refusal::NoVideo:
        return QUENTA_ERROR_NO_VIDEO;
    default:
        return verdict.error;
    }
}

void Deliver(const Event& event, ClientApi::StreamCallback callback, void* user)
{
    const auto deliver = [&](unsigned int type, Bytes data) {
        callback(reinterpret_cast<const char*>(data.data()), data.size(), type, user);
    };
    switch (event.kind)
    {
    case Event::Header:
        return deliver(QUENTA_DATA_HEADER, event.data);
    case Event::Data:
        return deliver(QUENTA_DATA_STREAM, event.data);
    case Event::SeekDone:
        return deliver(QUENTA_DATA_SEEK_DONE, event.data);
    case Event::End:
        return deliver(QUENTA_DATA_FINAL_END, BytesOf(""));
    case Event::Cut:
        return deliver(QUENTA_DATA_MESSAGE,
                       BytesOf({QUENTA_MESSAGE_DEVICE_CLOSED, sizeof(QUENTA_MESSAGE_DEVICE_CLOSED)}));
    case Event::Packet:
        return deliver(event.type, event.data);
    default:
        return;
    }
}
} // namespace

// One thread at a time sets a session up and starts it; any thread may stop it.
struct ClientApi::Session
{
    int Start();
    int Open(Camera& camera, Route route);
    std::string FetchToken() const;

    template <class Action>
    int Control(Action action) const
    {
        const auto playback = slot.Open<PlaybackLink>();
        return playback ? ErrorOf(action(*playback)) : QUENTA_ERROR_NOT_STARTED;
    }

    void Note(Argument argument) { notes.insert_or_assign(argument.name, argument); }

    std::string serial;
    std::string address;
    uint16_t port = 0;
    int proxyCount = 0;
    bool forceProxy = false;
    Content content;
    std::string seekId;
    // What only a real relay would act on.
    std::map<std::string, Argument> notes;

    StreamCallback onStream = nullptr;
    void* streamUser = nullptr;
    FetchTokenCallback onToken = nullptr;
    void* tokenUser = nullptr;

    std::string token;
    std::string streamKey;
    StreamReport report{.vtduResult = kNotTried, .proxyResult = kNotTried};
    LinkSlot slot;
};

std::string ClientApi::Session::FetchToken() const
{
    char buffer[kTokenSize + 1]{};
    return onToken && onToken(buffer, kTokenSize, tokenUser) ? buffer : "";
}

int ClientApi::Session::Start()
{
    report = {.vtduResult = kNotTried, .proxyResult = kNotTried};
    if (serial.empty() || !onStream)
        return QUENTA_ERROR_PARAMETER;
    token = FetchToken();
    const auto camera = Network::Get().Find(serial);
    if (!camera)
        return QUENTA_ERROR_OFFLINE;
    const ProxyCosts costs = camera->Arranged().ReportedProxyCosts();
    report.proxyDnsCost = costs.dns;
    report.connectProxyCost = costs.connect;
    report.proxyCost = costs.proxy;

    // The server that was asked turns out to be the proxy and the relay server as well.
    if (proxyCount > 0)
    {
        report.proxyAddress = address.c_str();
        report.proxyPort = port;
        report.proxyResult = Open(*camera, Route::Proxy);
        if (report.proxyResult == QUENTA_OK || forceProxy)
            return report.proxyResult;
    }
    report.vtduAddress = address.c_str();
    report.vtduPort = port;
    return report.vtduResult = Open(*camera, Route::Relay);
}

int ClientApi::Session::Open(Camera& camera, Route route)
{
    Arguments arguments = content.Describe() + Arguments{{"server", Endpoint(address.c_str(), port)},
                                                         {"token", token},
                                                         {"proxyCount", proxyCount},
                                                         {"forceProxy", forceProxy}};
    for (const auto& [name, note] : notes)
        arguments.push_back(note);
    if (const int error = camera.Admit(route, arguments))
        return error;
    if (!camera.Has(route))
        return route == Route::Proxy ? QUENTA_ERROR_PROXY_REFUSED : QUENTA_ERROR_CONNECT_REFUSED;
    if (token.empty())
        return QUENTA_ERROR_TOKEN;

    const Opening opening =
        camera.OpenStream(route, content, [callback = onStream, user = streamUser](const Event& event) {
            Deliver(event, callback, user);
        });
    if (!opening.link)
        return ErrorOf({.refusal = opening.refusal});
    return slot.Start(opening.link) ? QUENTA_OK : QUENTA_ERROR_NOT_STARTED;
}

ClientApi::ClientApi() : m_session(std::make_unique<Session>()) {}

ClientApi::~ClientApi()
{
    m_session->slot.Close();
}

ClientApi& ClientApi::vtm_addr(const char* address, unsigned short port)
{
    m_session->address = TextOf(address);
    m_session->port = port;
    return *this;
}

ClientApi& ClientApi::dev_serial(const char* serial)
{
    m_session->serial = TextOf(serial);
    return *this;
}

ClientApi& ClientApi::channel(unsigned int number)
{
    m_session->Note({"channel", number});
    return *this;
}

ClientApi& ClientApi::channel(const char* text)
{
    m_session->Note({"channel", text});
    return *this;
}

ClientApi& ClientApi::client_type(unsigned int type)
{
    m_session->Note({"clientType", type});
    return *this;
}

ClientApi& ClientApi::client_isp_type(unsigned int type)
{
    m_session->Note({"clientIspType", type});
    return *this;
}

ClientApi& ClientApi::auth_type(unsigned int type)
{
    m_session->Note({"authType", type});
    return *this;
}

ClientApi& ClientApi::pds_str(const char* options)
{
    m_session->Note({"pds", options});
    return *this;
}

ClientApi& ClientApi::extension(const char* options)
{
    m_session->Note({"extension", options});
    return *this;
}

ClientApi& ClientApi::proxy_count(int count)
{
    m_session->proxyCount = count;
    return *this;
}

ClientApi& ClientApi::force_proxy()
{
    m_session->forceProxy = true;
    return *this;
}

ClientApi& ClientApi::enable_encrypt(const char* key, int keyLength, int keyVersion, int /*flags*/)
{
    m_session->Note({"publicKey", std::string(key, keyLength)});
    m_session->Note({"keyVersion", keyVersion});
    return *this;
}

ClientApi& ClientApi::stream_type(unsigned int type)
{
    m_session->Note({"streamType", type});
    return *this;
}

ClientApi& ClientApi::playback_serial(const char* serial)
{
    m_session->Note({"playbackSerial", serial});
    return *this;
}

ClientApi& ClientApi::duration(const char* begin, const char* end)
{
    m_session->content = {Content::Playback, TextOf(begin), TextOf(end)};
    return *this;
}

ClientApi& ClientApi::download(const char* begin, const char* end)
{
    m_session->content = {Content::Download, TextOf(begin), TextOf(end)};
    return *this;
}

ClientApi& ClientApi::stream_tag(const char* tag)
{
    m_session->Note({"streamTag", tag});
    return *this;
}

ClientApi& ClientApi::seekuuid(const char* id)
{
    m_session->seekId = TextOf(id);
    return *this;
}

void ClientApi::set_stream_callback(StreamCallback callback, void* user)
{
    m_session->onStream = callback;
    m_session->streamUser = user;
}

void ClientApi::set_fetch_token_callback(FetchTokenCallback callback, void* user)
{
    m_session->onToken = callback;
    m_session->tokenUser = user;
}

int ClientApi::start()
{
    const int result = m_session->report.finalError = m_session->Start();
    if (result == QUENTA_OK)
    {
        m_session->streamKey = NewStreamKey();
        m_session->report.streamKey = m_session->streamKey.c_str();
    }
    if (const LogCallback log = g_log)
        log(("start of " + m_session->serial + ": " + std::to_string(result)).c_str());
    return result;
}

int ClientApi::playback_seek()
{
    const Content& range = m_session->content;
    const std::string id = std::exchange(m_session->seekId, {});
    return m_session->Control([&](PlaybackLink& link) { return link.Seek(range.begin, range.end, id); });
}

int ClientApi::playback_set_speed(int speed)
{
    return m_session->Control([&](PlaybackLink& link) { return link.SetSpeed(speed); });
}

int ClientApi::playback_pause()
{
    return m_session->Control([](PlaybackLink& link) { return link.Pause(); });
}

int ClientApi::playback_resume()
{
    return m_session->Control([](PlaybackLink& link) { return link.Resume(); });
}

void ClientApi::stop()
{
    m_session->slot.Stop();
}

ClientApi::StreamReport* ClientApi::get_report()
{
    return &m_session->report;
}

void ClientApi::config_log(int /*level*/, LogCallback sink)
{
    g_log = sink;
}

void ClientApi::config_self_key(const char* publicKey, int publicLength, const char* /*privateKey*/,
                                int /*privateLength*/)
{
    Network::Get().Remember({"relayPublicKey", std::string(publicKey, publicLength)});
}

void ClientApi::config_vtdu_rsp_delay(int milliseconds)
{
    Network::Get().Remember({"relayResponseDelay", milliseconds});
}
