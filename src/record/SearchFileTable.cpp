#include "record/SearchFileTable.h"

#include <algorithm>

void CSearchFileTable::Append(std::span<const SearchFileRecord> records)
{
    WPX_Guard guard(&m_lock);
    records = records.first(std::min(records.size(), kMaxRecords - m_records.size()));
    m_records.insert(m_records.end(), records.begin(), records.end());
}

std::optional<RecordFilePosition> CSearchFileTable::Find(int64_t time)
{
    WPX_Guard guard(&m_lock);
    auto found = std::ranges::find_if(m_records, [&](const SearchFileRecord& record) {
        return ToSeconds(record.start) <= time && time < ToSeconds(record.stop);
    });
    if (found == m_records.end())
        found = std::ranges::find_if(m_records,
                                     [&](const auto& record) { return time < ToSeconds(record.start); });
    if (found == m_records.end())
        return std::nullopt;

    m_current = found - m_records.begin();
    RecordFilePosition position{.name = found->name,
                                .size = found->size,
                                .begin = ToSeconds(found->start),
                                .end = ToSeconds(found->stop)};
    if (time > position.begin)
        position.offset =
            static_cast<int32_t>(position.size * (time - position.begin) / (position.end - position.begin));
    return position;
}

std::optional<SearchFileRecord> CSearchFileTable::Next() const
{
    WPX_Guard guard(&m_lock);
    if (!m_current || *m_current + 1 >= m_records.size())
        return std::nullopt;
    return m_records[*m_current + 1];
}
