#pragma once

#include <cstdint>
#include <map>
#include <string>

// A device's key or password in the local store.
struct DevKeyRecord
{
    // How the record is keyed: by the MD5 text of "serial_user", or, in older files, by the plain serial.
    static constexpr int32_t kPlainSerial = 0;
    static constexpr int32_t kHashedSerial = 1;

    std::string Secret; // encrypted with the owner's user name
    int32_t SerialType = kPlainSerial;
    std::string Name; // MD5 text of the owner's user name
};

// The contents of the local store, and their XML form.
struct KeyTables
{
    using Records = std::map<std::string, DevKeyRecord>;

    Records m_mapDevKey;
    std::map<std::string, std::map<std::string, std::string>> m_mapDevKeyHistory; // record key, double MD5
    Records m_mapDevPwdV16;
    std::map<std::string, bool> m_mapUserInfo; // by DevKeyRecord::Name

    bool Empty() const { return m_mapDevKey.empty() && m_mapDevPwdV16.empty() && m_mapUserInfo.empty(); }

    // Leaves out the records of accounts that do not save.
    std::string FormatConfigXml() const;

    // Adds the document's entries, replacing those with the same keys. False, and no change, when it is
    // not well-formed.
    bool MergeConfigXml(const std::string& xml);
};
