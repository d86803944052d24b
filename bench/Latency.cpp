// How soon a play starts and stops.
#include "BenchHost.h"
#include "Meters.h"
#include "Table.h"
#include "support/Loopback.h"

#include <dlfcn.h>
#include <mpv/client.h>

#include <algorithm>
#include <clocale>
#include <memory>
#include <stdexcept>
#include <thread>

using namespace std::chrono_literals;
using cameras::Route;
using cameras::TestCamera;

namespace {
// The texts of the rows say 20 as well, so they change together.
constexpr int kRuns = 20;
constexpr auto kBetweenRuns = 100ms;
constexpr const char* kMpvLibrary = MPV_LIBRARY;

// libmpv is loaded by the one row that compares with it, so that no other row counts its memory. It stays
// loaded until the process ends.
template <class Function>
Function* FromMpv(const char* name)
{
    // Each function type gets a variable of its own here, but dlopen hands out the same library
    // again and only counts one more use.
    static void* const library = dlopen(kMpvLibrary, RTLD_NOW | RTLD_LOCAL);
    // A null handle would not make dlsym fail: glibc takes it for the default search order. So a
    // failed load is told apart first, and ends in the same exception as a missing symbol.
    void* const symbol = library ? dlsym(library, name) : nullptr;
    if (!symbol)
        throw std::runtime_error(std::string("libmpv does not load or lacks ") + name);
    return reinterpret_cast<Function*>(symbol);
}

// One player for all runs, with nothing to draw on either.
Milliseconds FirstPictureOfMpv(const std::string& clip)
{
    // decltype only borrows the declared type, so nothing here has to be linked with libmpv.
    const auto create = FromMpv<decltype(mpv_create)>("mpv_create");
    const auto destroy = FromMpv<decltype(mpv_terminate_destroy)>("mpv_terminate_destroy");
    const auto setOption = FromMpv<decltype(mpv_set_option_string)>("mpv_set_option_string");
    const auto initialize = FromMpv<decltype(mpv_initialize)>("mpv_initialize");
    const auto command = FromMpv<decltype(mpv_command)>("mpv_command");
    const auto waitEvent = FromMpv<decltype(mpv_wait_event)>("mpv_wait_event");

    // mpv_create returns null under a numeric locale other than C.
    setlocale(LC_NUMERIC, "C");
    const std::unique_ptr<mpv_handle, decltype(destroy)> mpv(create(), destroy);
    setOption(mpv.get(), "vo", "null");
    setOption(mpv.get(), "ao", "null");
    setOption(mpv.get(), "ytdl", "no");
    initialize(mpv.get());
    // Sends one command and drops events until the awaited one comes. The words are taken by value
    // because mpv_command wants a null pointer after the last, which is added here.
    const auto run = [&](std::vector<const char*> words, mpv_event_id until) {
        words.push_back(nullptr);
        command(mpv.get(), words.data());
        while (waitEvent(mpv.get(), /*timeout=*/-1)->event_id != until)
            continue;
    };

    std::vector<Milliseconds> times;
    for (int i = 0; i < kRuns; ++i)
    {
        times.push_back(TimeOf([&] { run({"loadfile", clip.c_str()}, MPV_EVENT_PLAYBACK_RESTART); }));
        // Outside the timing. Waiting for the end of the file lets the next load start from an
        // idle player.
        run({"stop"}, MPV_EVENT_END_FILE);
        std::this_thread::sleep_for(kBetweenRuns);
    }
    return Median(times);
}

// `prepare` brings a play into the state in which it is stopped.
template <class Prepare>
Milliseconds SlowestStop(BenchHost& host, Prepare prepare)
{
    // One session serves all runs. Only the stop is timed, from the call to its message, and the
    // result is the worst run, not a typical one.
    const int session = host.NewSession();
    Milliseconds slowest{};
    for (int i = 0; i < kRuns; ++i)
    {
        prepare(session);
        slowest = std::max(slowest, TimeOf([&] { host.Stop(session); }));
    }
    return slowest;
}
} // namespace

ROW(1, FirstPicture)
{
    const TestCamera camera({.source = FullHdClip()});
    BenchHost host;
    const int session = host.NewSession();
    std::vector<Milliseconds> times;
    for (int i = 0; i < kRuns; ++i)
    {
        times.push_back(TimeOf([&] {
            host.Play(session, camera, kOffScreen);
            host.Await(session, BenchHost::kFirstPicture);
        }));
        host.Stop(session);
        std::this_thread::sleep_for(kBetweenRuns);
    }

    const Milliseconds ours = Median(times);
    const Milliseconds peer = FirstPictureOfMpv(FullHdClip());
    return {"Play to the first picture, 1080p, median of 20",
            Text(ours.count(), " ms; libmpv ", peer.count(), " ms"), "no slower than libmpv", ours <= peer};
}

ROW(2, Stop)
{
    TestCamera camera({.source = FullHdClip()});
    // Nothing in this row answers on this port, so a play of it stays in its opening.
    const LoopbackPort unplugged;
    unplugged.Listen();
    const TestCamera deadCamera({.source = "rtsp://" + unplugged.Address() + "/live"});
    BenchHost host;

    const auto run = [&](int session) {
        host.Play(session, camera, kOffScreen);
        host.Await(session, BenchHost::kFirstPicture);
    };
    const auto stall = [&](int session) {
        run(session);
        camera.Silence(Route::Relay);
        std::this_thread::sleep_for(kBetweenRuns);
    };
    // The wait grows by 20 ms before each sleep, from 20 ms in the first run to 400 ms in the
    // twentieth, so that the stops hit the opening at different moments. It is kept in the lambda,
    // which is why that is mutable.
    const auto open = [&, wait = 0ms](int session) mutable {
        host.Play(session, deadCamera, kOffScreen);
        std::this_thread::sleep_for(wait += 20ms);
    };
    const Milliseconds running = SlowestStop(host, run);
    const Milliseconds stalled = SlowestStop(host, stall);
    const Milliseconds opening = SlowestStop(host, open);
    // The limits apply to the unrounded times: 100.04 ms is shown as 100.0 and still misses the
    // 100 ms.
    return {"Stop to message 4, slowest of 20",
            Text(running.count(), " ms; stalled ", stalled.count(), " ms; during an open ", opening.count(),
                 " ms"),
            "100 ms; 1 s during an open", running <= 100ms && stalled <= 100ms && opening <= 1s};
}
