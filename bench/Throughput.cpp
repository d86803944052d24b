// How fast bytes get through.
#include "BenchHost.h"
#include "Meters.h"
#include "Table.h"
#include "support/Folders.h"
#include "support/Nginx.h"
#include "support/Process.h"
#include "support/Waiting.h"

#include <atomic>

namespace {
// Decimal gigabytes: 2^30 bytes in half a second give 2.1 GB/s. Milliseconds convert to Seconds by
// themselves, as both hold a double.
double GigabytesPerSecond(uint64_t bytes, Seconds time)
{
    return static_cast<double>(bytes) / std::giga::num / time.count();
}

// Copies every packet, as a host that keeps them would, and reads the meters between the first and the last.
struct Sink
{
    struct Reading
    {
        std::chrono::steady_clock::time_point time;
        uint64_t allocations, logLines;
    };

    static void OnData(int session, void* user, int type, const unsigned char* data, unsigned length)
    {
        auto& self = *static_cast<Sink*>(user);
        if (type == QV_DATA_FINAL_END)
        {
            // The reading is stored before the event wakes the row, which then uses the fields
            // without a lock.
            self.end = self.Read();
            self.host.Raise(session, QV_MSG_PLAYBACK_ENDED);
        }
        if (type != QV_DATA_STREAM)
            return;
        // Read before the first packet is copied, so that its copy is measured too.
        if (self.packets++ == 0)
            self.begin = self.Read();
        // Reuses the buffer: it allocates only for a packet larger than any before, and so hardly
        // adds to the allocations being counted.
        self.copy.assign(data, data + length);
        self.bytes += length;
    }

    Reading Read() const { return {std::chrono::steady_clock::now(), Allocations(), logLines}; }

    BenchHost& host;
    std::atomic<uint64_t> logLines = 0;
    uint64_t packets = 0, bytes = 0;
    std::vector<unsigned char> copy;
    Reading begin, end;
};

void Download(const std::string& url, const std::string& path)
{
    const int slot = QV_StartDownload(url.c_str(), nullptr, path.c_str(), nullptr);
    int ended = 0, percent = 0;
    // Done means that the status call succeeds and reports 100 percent; `ended` has to be passed
    // but decides nothing.
    if (!Eventually([&] { return QV_GetDownloadStatus(slot, &ended, &percent) == 0 && percent == 100; }))
        throw std::runtime_error("the download did not finish");
    QV_StopDownload(slot);
}
} // namespace

ROW(5, UnpacedStream)
{
    const cameras::Recording range{"20240105T000000Z", "20240105T120000Z"};
    const cameras::TestCamera camera({.source = FullHdClip(), .recordings = {range}, .playbackPace = 0});
    BenchHost host;
    Sink sink{host};
    // The listener refers to the sink, so it is taken away again below before the sink goes.
    wpx::SetDebugListener([&](std::string_view) { ++sink.logLines; });
    const int session = host.NewSession();
    QV_SetDataCallBack(session, &Sink::OnData, nullptr, &sink);
    host.Play(session, camera, nullptr, range);
    host.Await(session, QV_MSG_PLAYBACK_ENDED);
    host.Stop(session);
    wpx::SetDebugListener({});

    // The start is still being reported while the first packets flow.
    const uint64_t negligible = sink.packets / 1000;
    const double rate = GigabytesPerSecond(sink.bytes, sink.end.time - sink.begin.time);
    // The differences leave out what came before the first packet. With 50,000 packets, fewer than
    // 50 allocations and fewer than 50 log lines meet the target; with fewer than 1,000 packets
    // the limit is 0, which no count gets under.
    const uint64_t allocations = sink.end.allocations - sink.begin.allocations;
    const uint64_t logLines = sink.end.logLines - sink.begin.logLines;
    return {"One unpaced stream to the data callback",
            Text(rate, " GB/s; ", allocations, " allocations and ", logLines, " log lines in ", sink.packets,
                 " packets"),
            "1 GB/s; none per packet", rate >= 1 && allocations < negligible && logLines < negligible};
}

ROW(7, HttpDownload)
{
    constexpr uint64_t kSize = 1 << 30;
    constexpr int kRuns = 7;
    const Nginx nginx;
    WriteFile(nginx.Root() / "large", std::string(kSize, 'x'));
    const std::string url = nginx.Url(Nginx::Door::Plain, "/large");
    const std::string path = MakeTempFolder() / "copy";
    // Times the fetch alone, then checks the size and removes the copy, so that a fetch which
    // writes nothing cannot pass with the file of the one before.
    const auto timeOfFetch = [&](auto fetch) {
        const Milliseconds time = TimeOf(fetch);
        if (std::filesystem::file_size(path) != kSize || !std::filesystem::remove(path))
            throw std::runtime_error("the copy is not whole");
        return time;
    };

    // Keeps the library started for the downloads.
    const BenchHost host;
    std::vector<Milliseconds> ours, peer;
    for (int i = 0; i < kRuns; ++i)
    {
        // The two take turns, so that a change in the machine's load touches both.
        ours.push_back(timeOfFetch([&] { Download(url, path); }));
        peer.push_back(timeOfFetch([&] {
            RunProgram({"curl", "--silent", "--fail", "--noproxy", "*", "--output", path, url});
        }));
    }
    // Times are divided, not speeds, so curl's is on top: 900 ms for curl and 1,000 ms for the
    // library give 90%.
    const double share = 100 * Median(peer) / Median(ours);
    return {"HTTP download of 1 GiB from nginx, median of 7",
            Text(GigabytesPerSecond(kSize, Median(ours)), " GB/s, ", share, "% of curl's speed"),
            "90% of curl's speed", share >= 90};
}
