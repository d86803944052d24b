#pragma once

#include <wpx.h>

#include <cxxabi.h>

namespace wpx {
// Calls a procedure that the runtime was handed, so that no exception of it ends the process.
inline void RunProcedure(WPX_Procedure procedure, void* argument)
{
    try
    {
        procedure(argument);
    }
    catch (const abi::__forced_unwind&)
    {
        throw; // the thread is exiting, which must not be stopped
    }
    catch (...)
    {
        WPX_OutputDebugString("wpx: a procedure ended with an exception\n");
    }
}
} // namespace wpx
