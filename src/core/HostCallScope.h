#pragma once

// Marks the calling thread as one of the library's that is inside a callback of the host. Whoever calls the
// host on a thread that a session joins or waits for holds one, so that an export which the host calls from
// there neither destroys a session nor waits for its callbacks.
class CHostCallScope
{
public:
    CHostCallScope() { ++Depth(); }
    ~CHostCallScope() { --Depth(); }

    CHostCallScope(const CHostCallScope&) = delete;
    CHostCallScope& operator=(const CHostCallScope&) = delete;

    static bool Active() { return Depth() > 0; }

private:
    static int& Depth()
    {
        thread_local int depth = 0;
        return depth;
    }
};
