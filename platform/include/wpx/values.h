// The runtime's older value classes. Nothing here uses them, but their copy members are part of the export
// table of every library built on the runtime.
#pragma once

#include <annotations.h>
#include <wpx/sync.h>

class PLATFORM_API WPX_Sema
{
public:
    WPX_Sema& operator=(const WPX_Sema& other);

protected:
    void* m_handle = nullptr;
};

namespace wpx {
class PLATFORM_API wpx_mutex
{
public:
    wpx_mutex& operator=(const wpx_mutex& other);

protected:
    WPX_MUTEX_T m_mutex{};
};

class PLATFORM_API wpx_recursive_mutex
{
public:
    wpx_recursive_mutex() = default;
    wpx_recursive_mutex(const wpx_recursive_mutex& other);
    wpx_recursive_mutex& operator=(const wpx_recursive_mutex& other);
    virtual ~wpx_recursive_mutex() = default;

protected:
    WPX_MUTEX_T m_mutex{};
};

class PLATFORM_API wpx_sem
{
public:
    wpx_sem() = default;
    wpx_sem(const wpx_sem& other);
    wpx_sem& operator=(const wpx_sem& other);
    virtual ~wpx_sem() = default;

protected:
    void* m_handle = nullptr;
};

class PLATFORM_API wpx_string
{
public:
    wpx_string& operator=(const wpx_string& other);
};
} // namespace wpx
