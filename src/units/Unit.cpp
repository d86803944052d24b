#include "units/Unit.h"

#include "core/LastError.h"
#include "core/Text.h"

#include <system.h>

namespace {
// Lets the library's own threads leave its code before that is unmapped.
constexpr auto kPauseBeforeUnload = 100ms;

void Write(const char* where, const UnitLogLine& line, int number)
{
    if (!line.format)
        return;
    const std::string text = FormatText(line.format, number);
    if (line.level == LogLevel::Error)
        LOG_ERROR_AT(where, "%s", text.c_str());
    else
        LOG_INFO_AT(where, "%s", text.c_str());
}
} // namespace

int CUnit::InitCount() const
{
    WPX_Guard guard(&m_loadLock);
    return m_iInitCount;
}

bool CUnit::Load(const char* path)
{
    const char* const where = m_description.loaderName;
    WPX_Guard guard(&m_loadLock);
    if (m_iInitCount > 0)
    {
        Write(where, m_description.alreadyLoaded, ++m_iInitCount);
        return true;
    }

    void* const module = WPX_LoadDSo(path);
    if (!module)
    {
        const int systemError = GetLastError();
        Write(where, m_description.loadFailed, systemError);
        if (m_description.loadError != QV_ERROR_NONE)
            SetSDKLastError(m_description.loadError);
        OnLoadFailed(TextOrEmpty(path), systemError);
        return false;
    }

    m_table.Resolve(module);
    m_module = module;
    if (!Initialize())
    {
        Close();
        return false;
    }
    Write(where, m_description.loaded, ++m_iInitCount);
    return true;
}

bool CUnit::Unload()
{
    const char* const where = m_description.unloaderName;
    WPX_Guard guard(&m_loadLock);
    if (m_iInitCount == 0)
    {
        Write(where, m_description.notLoaded, m_iInitCount);
    }
    else if (m_iInitCount > 1)
    {
        Write(where, m_description.released, --m_iInitCount);
    }
    else
    {
        Finish();
        if (m_description.pauseBeforeUnload)
            WPX_Sleep(kPauseBeforeUnload);
        Close();
        Write(where, m_description.unloaded, --m_iInitCount);
    }
    return true;
}

void CUnit::Close()
{
    void* const module = m_module.exchange(nullptr);
    m_table.Clear();
    WPX_UnloadDSo(module);
}
