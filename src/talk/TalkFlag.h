// The talking flag, which all processes that have loaded this library file share. Whoever clears it does so
// without regard to which process set it.
#pragma once

#include <system.h>

inline bool IsTalking()
{
    return GetSharedSectionWord() >= 1;
}

inline void SetTalking(bool talking)
{
    GetSharedSectionWord() = talking;
}
