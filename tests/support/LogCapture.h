/*
 * Gathers the library's log lines in one string through its debug listener, under a lock that lets
 * a test read meanwhile.
 */
#pragma once

#include "wpx/Control.h"

#include <mutex>
#include <string>

// Collects what the library logs while it lives. One at a time.
class LogCapture
{
public:
    LogCapture()
    {
        wpx::SetDebugListener([this](std::string_view line) {
            const std::lock_guard guard(m_lock);
            m_text += line;
        });
    }
    // The listener holds this object's address, so it is replaced before the members go.
    ~LogCapture() { wpx::SetDebugListener({}); }

    std::string Text() const
    {
        const std::lock_guard guard(m_lock);
        return m_text;
    }

    bool Contains(std::string_view text) const
    {
        const std::lock_guard guard(m_lock);
        return m_text.find(text) != std::string::npos;
    }

private:
    mutable std::mutex m_lock;
    std::string m_text;
};
