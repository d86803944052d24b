// A play through the built library, of a camera that sends what the input says: the whole road of a packet,
// from a transport to the host's callback, the player, the analyser and the re-packager.
//
// The letters of the input's first piece choose the play: d (direct, not the relay), p (a playback), r (RTP),
// k (a key), and u (it opens with the input's own first packets, not with sound ones). Each further piece is
// a step of StreamScript, or:
//
//     R<n>  records, as MP4 for an odd n    E  ends the recording
//     W<n>  lets the time of n pictures pass
//     P     takes a snapshot                A  turns the sound on
#include "cameras/Camera.h"
#include "cameras/Network.h"
#include "host/Descriptions.h"
#include "support/Folders.h"
#include "support/StreamScript.h"
#include "support/Target.h"
#include "support/Waiting.h"

#include <Muxora.h>
#include <vantrel/vantrel.h>

using cameras::Route;
using streamformat::Bytes;
using streamformat::Packaging;

namespace {
// So many that an input is over in a moment.
constexpr size_t kMostSteps = 64;

std::atomic<int> g_session = -1;
std::atomic<bool> g_started = false;
std::atomic<bool> g_stopped = false;

void OnMessage(int session, int type, int, const char*, void*)
{
    if (session == g_session && type == QV_MSG_PLAY_STARTED)
        g_started = true;
    if (session == g_session && type == QV_MSG_PLAY_STOPPED)
        g_stopped = true;
}

int OnToken(const char*, int, int, char* out, void*)
{
    snprintf(out, QV_TK_TOKEN_SIZE, "token");
    return 0;
}

void OnData(int, void*, int, const unsigned char* data, unsigned length)
{
    Touch({data, length});
}

void Deliver(const cameras::TestCamera& camera, Route route, uint32_t dataType, Bytes data)
{
    for (const auto& link : cameras::Network::Get().Find(camera.Serial())->Links(route))
    {
        link->Inject({cameras::Event::Packet, data, dataType});
        link->Flush();
    }
}

void Steer(char letter, unsigned count)
{
    switch (letter)
    {
    case 'R':
        QV_StartSave(g_session, (HomeFolder() / "recording").c_str(),
                     count % 2 ? MUXORA_TARGET_MP4 : MUXORA_TARGET_PS);
        return;
    case 'E':
        QV_StopSave(g_session);
        return;
    case 'W':
        (void)JumpUntil(streamformat::kUsualInterval, [&] { return count-- == 0; });
        return;
    case 'P':
        QV_JPEGCapture(g_session, (HomeFolder() / "snapshot.jpg").c_str());
        return;
    case 'A':
        QV_OpenSound(g_session);
        return;
    }
}
} // namespace

void SetUp()
{
    Require(QV_InitLib(nullptr) == 0, "the library starts");
    atexit([] { QV_FiniLib(); });
    QV_SetMessageHandler(&OnMessage, nullptr);
    QV_SetFnGetTkTokenCallBack(&OnToken, nullptr);
}

void Fuzz(const std::string& input)
{
    std::vector<std::string_view> pieces = Pieces(input);
    pieces.resize(std::min(pieces.size(), kMostSteps));
    const auto chosen = [&](char letter) { return pieces.front().find(letter) != std::string_view::npos; };
    const Route route = chosen('d') ? Route::Direct : Route::Relay;
    const cameras::Recording range{"20240105T100000Z", "20240105T100100Z"};

    cameras::TestCamera camera({.serial = chosen('d') ? "DIRECT001" : "RELAY0001",
                                .key = chosen('k') ? "secret" : "",
                                .routes = {route},
                                .recordings = {range}});
    camera.SilenceNext(route, cameras::TestCamera::After::Open, cameras::kAlways);
    StreamScript script(chosen('r') ? Packaging::Rtp : Packaging::Ps, camera.Key(),
                        [&](uint32_t dataType, Bytes data) { Deliver(camera, route, dataType, data); });

    g_session = QV_AllocSession();
    g_started = g_stopped = false;
    QV_SetDataCallBack(g_session, &OnData, nullptr, nullptr);
    void* const offScreen = &g_session;
    Require(QV_Play_V17(g_session, offScreen, "client", chosen('p') ? QV_PLAY_PLAYBACK : QV_PLAY_LIVE,
                        DeviceJson(camera).c_str(), ServerJson().c_str(), range.start.c_str(),
                        range.stop.c_str(), chosen('d') ? QV_ROUTE_DIRECT : QV_ROUTE_RELAY) == 0 &&
                camera.AwaitLinks(route, 1),
            "the play reaches the camera");
    if (!chosen('u'))
    {
        script.Run("H");
        script.Run("F");
        Require(Eventually([] { return g_started.load(); }), "a sound stream plays");
    }

    for (const std::string_view step : std::span(pieces).subspan(1))
    {
        if (!step.empty() && !script.Run(step))
            Steer(step.front(), StreamScript::Count(step.substr(1)));
    }

    QV_Stop_V17(g_session);
    Require(Eventually([] { return g_stopped.load(); }) && camera.AwaitLinks(route, 0), "the play stops");
    QV_FreeSession(g_session);
}
