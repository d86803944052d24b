/*
 * Builds the surroundings of a round and hands out random pieces of them. The constructor sets up
 * three cameras with the same 90 recorded seconds, an older device with canned answers and a file
 * server that is not reliable. The Any functions choose among these, so that what they name mostly
 * exists, and Disturb breaks one thing at one camera. Prepare must have run on the folder before,
 * as the cameras play its clip.
 */
#include "stress/Scene.h"

#include "host/RecordedPlay.h"
#include "stress/Dice.h"
#include "support/Video.h"

#include <corva.h>

namespace {
constexpr int kRecordedSeconds = 90;
constexpr int kOutputFiles = 6;
constexpr const char* kClip = "clip.mp4";

void ServeFile(ScriptedServer::Peer& peer)
{
    const std::string half(20'000, 'x');
    peer.ReadRequest();
    peer.Send("HTTP/1.0 200 OK\r\nContent-Length: " + std::to_string(2 * half.size()) + "\r\n\r\n" + half);
    // The header promises 40,000 bytes and half are sent at once. Of 64 requests, about 8 then
    // stall until the client closes, 7 end short and 49 get the rest.
    if (OneIn(8))
        peer.WaitForClose();
    else if (!OneIn(8))
        peer.Send(half);
}
} // namespace

void Scene::Prepare(const std::filesystem::path& folder)
{
    MakeClip(folder / kClip);
    create_directories(folder / "uploads");
}

// The serials are the same in every round, so what the library keeps about them is stale, and does not grow.
Scene::Scene(std::filesystem::path folder) : m_folder(std::move(folder)), m_files(&ServeFile)
{
    const std::string clip = m_folder / kClip;
    const std::vector<cameras::Recording> recorded = {{At(0), At(kRecordedSeconds)}};
    const std::set<Route> all = {Route::Relay, Route::Proxy, Route::Direct, Route::P2P};
    for (const cameras::Description& description : std::initializer_list<cameras::Description>{
             {.serial = "STRESS001", .source = clip, .recordings = recorded},
             {.serial = "STRESS002", .key = "stress-key", .routes = all, .recordings = recorded, .rtp = true},
             {.serial = "STRESS003",
             .source = clip,
             .routes = all,
             .recordings = recorded,
             .playbackPace = 0}})
        m_cameras.emplace_back(description);

    m_servers.SetUploadFolder(m_folder / "uploads");
    m_older.Answer("deviceInfo", "<DeviceInfo><serialNumber>QV-7200-4711RR</serialNumber></DeviceInfo>");
    m_older.Answer("POST", "<Response><Status>200</Status></Response>");
}

cameras::TestCamera& Scene::AnyCamera()
{
    return m_cameras[Roll(m_cameras.size())];
}

cameras::Recording Scene::AnyRange(int seconds)
{
    const int length = seconds + AnyOf({0, 2, 20});
    // With seconds at 30 the length is at most 50, the start at most 39 and the end at most 89,
    // inside the recording. The argument must stay below 70, or Roll could be given 0 or less.
    const int start = Roll(kRecordedSeconds - length);
    return {At(start), At(start + length)};
}

std::string Scene::AnyOutputFile() const
{
    return m_folder / ("output" + std::to_string(Roll(kOutputFiles)));
}

std::string Scene::AnyVideoFile() const
{
    // One time in four this is an output file, which may not exist yet or may be in the middle of
    // being written.
    return OneIn(4) ? AnyOutputFile() : (m_folder / kClip).string();
}

void Scene::Disturb()
{
    using After = cameras::TestCamera::After;
    cameras::TestCamera& camera = AnyCamera();
    const Route route = AnyOf({Route::Relay, Route::Relay, Route::Proxy, Route::Direct, Route::P2P,
                               Route::PreConnected, Route::Cloud, Route::Talk, Route::Cover});
    const Call call = AnyOf({Call::OperationCode, Call::PreConnect, Call::Pause, Call::Resume, Call::Seek,
                             Call::Speed, Call::Search, Call::BasicInfo, Call::Ptz, Call::StorageStatus});
    // Only the chosen entry runs, and plain cuts are listed twice to make them likelier. The delay
    // is captured by value because the camera calls that handler after Disturb has returned.
    const std::function<void()> troubles[] = {
        [&] { camera.Cut(route); },
        [&] { camera.Cut(route); },
        [&] { camera.Silence(route); },
        [&] {
            camera.SilenceNext(route, AnyOf({After::Open, After::Header}));
        },
        [&] { camera.CutNextAfter(route, Roll(20)); },
        [&] { camera.FailNext(route, CORVA_ERROR_CONNECT_REFUSED); },
        [&] { camera.FailNext(call, CORVA_ERROR_CONNECT_REFUSED); },
        [&] { camera.OnRequest(route, [delay = Roll(200)] { WPX_Sleep(delay); }); },
        [&] { camera.IgnoreNextSeek(); },
        [&] { camera.ExpireCode(); }};
    troubles[Roll(std::size(troubles))]();
}
