#pragma once

#include "params/DownloadTask.h"

#include <wpx.h>

#include <deque>
#include <optional>

// The ranges that wait to be downloaded, oldest first, and whether a task to start one is queued. Any thread
// may use it.
class CDownloadRanges
{
public:
    // Does nothing when a range with the same times and flag is waiting.
    void Add(DownloadTask range);
    void AddFirst(DownloadTask range);
    std::optional<DownloadTask> Take();

    // True when no start was pending, so that the caller has to queue one.
    bool MarkStartPending();
    void ClearStartPending();

    // For an owner that has emptied its task queue: no range waits, and no start is pending.
    void Clear();

private:
    bool IsDownloadTaskQueued(const DownloadTask& range) const REQUIRES(m_lock);

    WPX_Mutex m_lock;
    std::deque<DownloadTask> m_ranges GUARDED_BY(m_lock);
    bool m_startPending GUARDED_BY(m_lock) = false;
};
