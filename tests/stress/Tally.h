#pragma once

#include <algorithm>
#include <array>
#include <atomic>
#include <cstdint>
#include <ostream>

enum class Work
{
    Call,
    CallFromHandler,
    CallFromCallback,
    Play,
    Packet,
    Picture,
    Snapshot,
    Recording,
    Seek,
    File,
    SearchPage,
    Cover,
    Download,
    Talk,
    Command,
    PreConnection,
    // These take a play that is left alone for a while, so a short run may have none.
    Reconnect,
    Switch,
    PlaybackEnd,
    Count
};

// Counts what has succeeded, to show that a run has done more than fail early. Any thread may use it.
class Tally
{
public:
    // Relaxed, or counting would order the threads and hide their races from the sanitizer.
    void Add(Work work) { m_counts[static_cast<size_t>(work)].fetch_add(1, std::memory_order_relaxed); }

    void AddIf(bool happened, Work work)
    {
        if (happened)
            Add(work);
    }

    bool HasAllCommonWork() const
    {
        return std::all_of(m_counts.begin(), m_counts.begin() + static_cast<size_t>(Work::Reconnect),
                           [](const auto& count) { return count > 0; });
    }

    friend std::ostream& operator<<(std::ostream& out, const Tally& tally)
    {
        for (size_t kind = 0; kind < kKinds; ++kind)
            out << (kind > 0 ? ", " : "") << tally.m_counts[kind] << ' ' << kNames[kind];
        return out;
    }

private:
    static constexpr size_t kKinds = static_cast<size_t>(Work::Count);
    static constexpr std::array<const char*, kKinds> kNames = {
        "actions",         "from the handler", "from callbacks", "plays",          "packets",
        "pictures",        "snapshots",        "recordings",     "seeks",          "files",
        "search pages",    "covers",           "downloads",      "talks",          "commands",
        "pre-connections", "reconnects",       "switches",       "ended playbacks"};

    std::array<std::atomic<uint64_t>, kKinds> m_counts = {};
};
