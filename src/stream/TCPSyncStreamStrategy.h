#pragma once

#include "stream/StreamStrategy.h"

// For a preview that will be moved off the relay later, and so does not wait for P2P to be punched: a direct
// route unless `method` is the relay already, a standing pre-connection, then the relay.
class CTCPSyncStreamStrategy : public CStreamStrategy
{
public:
    explicit CTCPSyncStreamStrategy(StreamMethod method) : CStreamStrategy(method, BusinessType::Preview) {}

    int PrepareGetStream(PreviewParamV17& task) override;
    int StartGetStream(const Play& play) override;
};
