#pragma once

namespace streamformat {

// Runs the body of an exported function, which no exception may leave.
template <class Body>
auto Barrier(auto failure, Body body) noexcept -> decltype(body())
{
    try
    {
        return body();
    }
    catch (...)
    {
        return failure;
    }
}

} // namespace streamformat
