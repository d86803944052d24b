#pragma once

#include <wpx.h>

#include <map>
#include <string>

// The last format of each device. Any thread may use it. A record has an `operationId` and a `progress`.
template <class Record>
class CFormatRecords
{
public:
    using Map = std::map<std::string, Record>;

    void Replace(const std::string& device, const Record& record)
    {
        WPX_Guard guard(&m_lock);
        m_records.insert_or_assign(device, record);
    }

    // The progress thread polls with copies, so that it holds no lock while it waits for a device.
    Map Copy() const
    {
        WPX_Guard guard(&m_lock);
        return m_records;
    }

    // Writes a copy back. False, and nothing changes, when a newer format has replaced it meanwhile.
    bool Update(const std::string& device, const Record& record)
    {
        WPX_Guard guard(&m_lock);
        Record& stored = m_records.at(device);
        if (stored.operationId != record.operationId)
            return false;
        stored = record;
        return true;
    }

    // -1 for a device that was never formatted.
    int Progress(const std::string& device) const
    {
        WPX_Guard guard(&m_lock);
        const auto found = m_records.find(device);
        return found == m_records.end() ? -1 : found->second.progress;
    }

    bool IsEmpty() const
    {
        WPX_Guard guard(&m_lock);
        return m_records.empty();
    }

private:
    mutable WPX_Mutex m_lock;
    Map m_records GUARDED_BY(m_lock);
};
