#pragma once

#include "core/Log.h"
#include "units/FunctionTable.h"

#include <vantrel/errors.h>
#include <wpx.h>

#include <atomic>

// One line that a unit logs. The format takes one "%d" or none; a null format logs nothing.
struct UnitLogLine
{
    const char* format = nullptr;
    LogLevel level = LogLevel::Info;
};

// What differs between the units' load and unload. Every line but loadFailed gets the count after the change.
struct UnitDescription
{
    const char* loaderName;   // as the log names the writer, such as "CVocraUnitMgr::LoadVocraUnitLib"
    const char* unloaderName; // null for a unit that is never unloaded
    int loadError = QV_ERROR_NONE;
    bool pauseBeforeUnload = false;

    UnitLogLine alreadyLoaded;
    UnitLogLine loadFailed; // gets the system's error number
    UnitLogLine loaded;
    UnitLogLine notLoaded;
    UnitLogLine released;
    UnitLogLine unloaded;
};

// The base of every adapter of a sibling library: it loads the file, resolves the function table, and counts
// the references that keep the file loaded. Calls through the table take no lock, so nothing may call through
// a unit while it is being unloaded.
class CUnit
{
public:
    bool IsLoaded() const { return m_module != nullptr; }
    int InitCount() const;

    // Held for every load and unload. Re-entrant.
    WPX_Mutex& LoadLock() const RETURN_CAPABILITY(m_loadLock) { return m_loadLock; }

protected:
    // Both outlive the unit. The table may be a member of the derived class: it is not touched before Load.
    CUnit(const UnitDescription& description, CFunctionTable& table)
        : m_description(description), m_table(table)
    {}
    virtual ~CUnit() = default;

    // True when the library is loaded and this call has counted a reference.
    bool Load(const char* path);
    // Gives a reference back; the last one unloads the library. Always true.
    bool Unload();

    // These run under the load lock. When Initialize returns false the load is undone.
    virtual bool Initialize() { return true; }
    virtual void Finish() {}
    // Runs after the description's line and error, for a unit that has more to say.
    virtual void OnLoadFailed(const char* /*path*/, int /*systemError*/) {}

private:
    void Close() REQUIRES(m_loadLock);

    const UnitDescription& m_description;
    CFunctionTable& m_table;

    mutable WPX_Mutex m_loadLock;
    int m_iInitCount GUARDED_BY(m_loadLock) = 0;
    std::atomic<void*> m_module = nullptr;
};
