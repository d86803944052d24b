// What many sessions cost. The simulated cameras are in the same process, so their work counts too.
#include "BenchHost.h"
#include "Meters.h"
#include "Table.h"
#include "support/Process.h"
#include "support/Video.h"
#include "support/Waiting.h"

#include <unistd.h>

#include <atomic>
#include <list>

using cameras::TestCamera;

namespace {
// Previews a camera of its own, and counts what comes. The clip has no sound, so each packet is a picture.
struct Viewer
{
    Viewer(BenchHost& host, void* window) : camera({.source = FullHdClip()}), session(host.NewSession())
    {
        QV_SetDataCallBack(session, &OnData, nullptr, this);
        QV_RigisterDrawFun(
            session, [](int, void*, void* self) { ++static_cast<Viewer*>(self)->drawn; }, this);
        host.Play(session, camera, window);
        host.Await(session, QV_MSG_PLAY_STARTED);
    }

    static void OnData(int, void* user, int type, const unsigned char* data, unsigned length)
    {
        auto& self = *static_cast<Viewer*>(user);
        if (type == QV_DATA_STREAM)
            (self.received++ == 0 ? self.first : self.last).assign(data, data + length);
    }

    // By the numbers that the camera gave its pictures. For a play that has stopped.
    int64_t Lost() const
    {
        return int64_t{PicturesOf(last).at(0).number} - PicturesOf(first).at(0).number + 1 - received;
    }

    TestCamera camera;
    const int session;
    std::atomic<int64_t> received = 0;
    std::atomic<int64_t> drawn = 0;
    streamformat::Buffer first, last;
};

struct Cost
{
    Milliseconds perPicture;
    double memory;   // with each shared page divided among its processes
    double resident; // with each process's counted whole
};

constexpr int kDecodedPreviews = 16;
constexpr auto kDecodeTime = 30s; // three rounds of the clip
constexpr int kPicturesPerSecond = 25;

Cost CostOfFfmpeg()
{
    const std::vector<std::string> command = {"ffmpeg", "-v",           "error", "-re", "-threads",
                                              "1",      "-stream_loop", "2",     "-i",  FullHdClip(),
                                              "-f",     "null",         "-"};
    const Seconds before = ProcessorTime(RUSAGE_CHILDREN);
    std::list<Process> decoders;
    for (int i = 0; i < kDecodedPreviews; ++i)
        decoders.emplace_back(command);

    std::this_thread::sleep_for(kDecodeTime / 2);
    double memory = 0, resident = 0;
    for (const Process& decoder : decoders)
    {
        memory += Memory(decoder.Id(), "Pss");
        resident += Memory(decoder.Id(), "Rss");
    }
    for (Process& decoder : decoders)
        decoder.Wait();
    return {(ProcessorTime(RUSAGE_CHILDREN) - before) /
                (kDecodedPreviews * kDecodeTime.count() * kPicturesPerSecond),
            memory, resident};
}
} // namespace

ROW(3, DecodedPreviews)
{
    const Cost peer = CostOfFfmpeg();

    const Seconds before = ProcessorTime();
    BenchHost host;
    std::list<Viewer> viewers;
    for (int i = 0; i < kDecodedPreviews; ++i)
        viewers.emplace_back(host, kOffScreen);
    std::this_thread::sleep_for(kDecodeTime);
    const double memory = Memory(getpid(), "Pss");
    const double resident = Memory(getpid(), "Rss");

    // A picture is drawn only once it is decoded, and the player may skip the drawing of those that are late.
    int64_t drawn = 0, missed = 0;
    for (Viewer& viewer : viewers)
    {
        viewer.camera.Silence(cameras::Route::Relay);
        std::this_thread::sleep_for(100ms);
        host.Stop(viewer.session);
        drawn += viewer.drawn;
        missed += viewer.Lost() + viewer.received - viewer.drawn;
    }
    const Milliseconds perPicture = (ProcessorTime() - before) / drawn;

    const double processorShare = 100 * perPicture / peer.perPicture;
    const double memoryShare = 100 * memory / peer.memory;
    return {"16 previews of 1080p at 25 fps, decoded off screen",
            Text(missed, " of ", drawn + missed, " pictures missed; ", processorShare, "% of ffmpeg's CPU (",
                 perPicture.count(), " ms a picture); ", resident, " MiB, ", 100 * resident / peer.resident,
                 "% of its resident memory, ", memoryShare, "% with shared pages counted once"),
            "none missed; 110% of the CPU; 50% of the memory",
            missed == 0 && processorShare <= 110 && memoryShare <= 50};
}

ROW(4, PreviewsWithoutAWindow)
{
    constexpr int kPreviews = 256;
    BenchHost host;
    std::list<Viewer> viewers;
    for (int i = 0; i < kPreviews; ++i)
        viewers.emplace_back(host, nullptr);
    const double share = CoreShareDuring(10s);

    int64_t received = 0, lost = 0;
    for (Viewer& viewer : viewers)
    {
        host.Stop(viewer.session);
        received += viewer.received;
        lost += viewer.Lost();
    }
    return {"256 previews without a window, 4 Mbit/s each",
            Text(lost, " of ", received + lost, " packets lost; ", share, "% of a core"),
            "none lost; under one core", lost == 0 && share < 100};
}

ROW(6, IdleSessions)
{
    BenchHost host;
    for (int i = 0; i < QV_MAX_SESSIONS; ++i)
        host.NewSession();
    std::this_thread::sleep_for(1s); // for their threads to start
    const double share = CoreShareDuring(5s);
    const double memory = Memory(getpid(), "Rss");
    return {"1024 idle sessions", Text(share, "% of a core; ", memory, " MiB resident"),
            "under 2%; under 100 MiB", share < 2 && memory < 100};
}
