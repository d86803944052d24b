#pragma once

#include "params/ServerInfoV17.h"

#include <vantrel/vantrel.h>

#include <atomic>
#include <string>
#include <vector>

// Asks the host for fresh relay addresses once a stream has failed on all that it knew. Any thread.
class CVtmAddrMgr
{
public:
    static CVtmAddrMgr& GetInstance();

    CVtmAddrMgr();

    void SetCallBack(VtmAddrFunc callback) { m_fnGetVtmAddr = callback; }

    // Calls the host on this thread and appends the addresses of its answer. True when the host answered,
    // even with nothing usable.
    bool SynGetVtmAddr(const std::string& serial, int channel, std::vector<VtmAddr>& addresses) const;

private:
    std::atomic<VtmAddrFunc> m_fnGetVtmAddr = nullptr;
};
