#include "record/DownloadRanges.h"

#include <algorithm>

void CDownloadRanges::Add(DownloadTask range)
{
    WPX_Guard guard(&m_lock);
    if (!IsDownloadTaskQueued(range))
        m_ranges.push_back(std::move(range));
}

void CDownloadRanges::AddFirst(DownloadTask range)
{
    WPX_Guard guard(&m_lock);
    m_ranges.push_front(std::move(range));
}

bool CDownloadRanges::IsDownloadTaskQueued(const DownloadTask& range) const
{
    return std::ranges::any_of(m_ranges, [&](const DownloadTask& waiting) {
        return waiting.begin == range.begin && waiting.end == range.end && waiting.flag == range.flag;
    });
}

std::optional<DownloadTask> CDownloadRanges::Take()
{
    WPX_Guard guard(&m_lock);
    if (m_ranges.empty())
        return std::nullopt;
    DownloadTask range = std::move(m_ranges.front());
    m_ranges.pop_front();
    return range;
}

bool CDownloadRanges::MarkStartPending()
{
    WPX_Guard guard(&m_lock);
    return !std::exchange(m_startPending, true);
}

void CDownloadRanges::ClearStartPending()
{
    WPX_Guard guard(&m_lock);
    m_startPending = false;
}

void CDownloadRanges::Clear()
{
    WPX_Guard guard(&m_lock);
    m_ranges.clear();
    m_startPending = false;
}
