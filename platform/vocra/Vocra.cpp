// The talk client, as a front over the simulated cameras, which send back what they hear.
#include <vocra.h>

#include "cameras/Field.h"
#include "cameras/LinkSlot.h"
#include "cameras/Network.h"

using namespace cameras;

// One thread sets a talk up and starts it; after that any thread may feed and stop it.
struct VocraTalk
{
    VocraMsgCallback onMessage = nullptr;
    void* messageUser = nullptr;
    VocraDataCallback onData = nullptr;
    void* dataUser = nullptr;
    Arguments encryption;

    std::shared_ptr<Camera> camera;
    LinkSlot slot;
};

namespace {
std::string QueryValue(const std::string& url, const std::string& name)
{
    for (const char separator : {'?', '&'})
    {
        const std::string lead = separator + name + '=';
        if (const size_t found = url.find(lead); found != std::string::npos)
        {
            const size_t begin = found + lead.size();
            return url.substr(begin, url.find('&', begin) - begin);
        }
    }
    return {};
}

Sink SinkOf(const VocraTalk& talk)
{
    return [onMessage = talk.onMessage, messageUser = talk.messageUser, onData = talk.onData,
            dataUser = talk.dataUser](const Event& event) {
        if (event.kind == Event::Cut || event.kind == Event::Message)
        {
            if (onMessage)
                onMessage(event.kind == Event::Cut ? VOCRA_ERROR_CLOSED_BY_DEVICE
                                                   : static_cast<int>(event.error),
                          messageUser);
        }
        else if (onData)
        {
            onData(event.data.data(), static_cast<uint32_t>(event.data.size()), dataUser);
        }
    };
}
} // namespace

int VOCRACLN_InitLib()
{
    Network::Get();
    return 0;
}

int VOCRACLN_FiniLib()
{
    return 0;
}

VocraTalk* VOCRACLN_CreateTalk()
{
    return new (std::nothrow) VocraTalk;
}

int VOCRACLN_DestroyTalk(VocraTalk* talk)
{
    if (!talk)
        return -1;
    talk->slot.Close();
    delete talk;
    return 0;
}

int VOCRACLN_SetTalkEcdhEncry(VocraTalk* talk, const uint8_t* publicKey, int keyLength, uint8_t keyVersion)
{
    if (!talk || !publicKey || keyLength <= 0)
        return -1;
    talk->encryption = {{"publicKey", std::string(publicKey, publicKey + keyLength)},
                        {"keyVersion", keyVersion}};
    return 0;
}

int VOCRACLN_SetMsgCallBack(VocraTalk* talk, VocraMsgCallback callback, void* user)
{
    if (!talk)
        return -1;
    talk->onMessage = callback;
    talk->messageUser = user;
    return 0;
}

int VOCRACLN_SetDataCallBack(VocraTalk* talk, VocraDataCallback callback, void* user)
{
    if (!talk)
        return -1;
    talk->onData = callback;
    talk->dataUser = user;
    return 0;
}

// A camera speaks whatever audio type it is addressed in, so the caller's stays.
int VOCRACLN_StartTalkEx(VocraTalk* talk, const char* url, int* /*audioType*/, int64_t /*timestamp*/,
                         const char* uuid)
{
    const std::string address = TextOf(url);
    if (!talk || !address.starts_with("tts://"))
        return VOCRA_ERROR_PARAMETER;
    const auto camera = Network::Get().Find(QueryValue(address, "dev"));
    if (!camera)
        return VOCRA_ERROR_OFFLINE;

    const std::string token = QueryValue(address, "authssn");
    if (const int error = camera->Admit(
            Route::Talk, talk->encryption + Arguments{{"url", url}, {"token", token}, {"uuid", uuid}}))
        return error;
    if (token.empty())
        return VOCRA_ERROR_CREDENTIALS;
    talk->camera = camera;
    return talk->slot.Start(camera->OpenChannel(Route::Talk, SinkOf(*talk))) ? VOCRA_OK
                                                                             : VOCRA_ERROR_CONNECT_REFUSED;
}

int VOCRACLN_InputAudioData(VocraTalk* talk, const uint8_t* data, int length)
{
    const auto link = talk ? talk->slot.Open() : nullptr;
    if (!link || !data || length <= 0)
        return -1;
    return talk->camera->Echo(*link, {data, static_cast<size_t>(length)}) == 0 ? 0 : -1;
}

int VOCRACLN_StopTalk(VocraTalk* talk)
{
    if (!talk)
        return -1;
    talk->slot.Stop();
    return 0;
}
