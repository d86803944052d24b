// The exception barrier, for exports and for callbacks that other libraries call.
#pragma once

#include <type_traits>

// Logs the exception that is being handled and leaves QV_ERROR_NO_RESOURCE as the last error.
void ReportCurrentException() noexcept;

// Runs the body; `fallback` is the result when it throws.
template <class Result, class Body>
Result Guarded(Result fallback, Body&& body) noexcept
{
    try
    {
        return body();
    }
    catch (...)
    {
        ReportCurrentException();
        return fallback;
    }
}

// For a body that returns an int (-1 when it throws) or nothing.
template <class Body>
auto Guarded(Body&& body) noexcept
{
    if constexpr (std::is_void_v<decltype(body())>)
        Guarded(0, [&] { return body(), 0; });
    else
        return Guarded<int>(-1, body);
}
