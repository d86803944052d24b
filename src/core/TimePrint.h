#pragma once

#include "core/Log.h"

#include <system.h>

#include <string>
#include <utility>

// Logs how long its scope took.
class CTimePrint
{
public:
    explicit CTimePrint(std::string name) : m_name(std::move(name)) {}
    ~CTimePrint()
    {
        LOG_INFO("Cost time <%s>: %d ms", m_name.c_str(), static_cast<int>(GetTickCount() - m_startTick));
    }
    CTimePrint(const CTimePrint&) = delete;
    CTimePrint& operator=(const CTimePrint&) = delete;

private:
    const std::string m_name;
    const uint32_t m_startTick = GetTickCount();
};
