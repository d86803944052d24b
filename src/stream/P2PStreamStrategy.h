#pragma once

#include "stream/StreamStrategy.h"

// For a device with a standing pre-connection: that link, then the relay.
class CP2PStreamStrategy : public CStreamStrategy
{
public:
    explicit CP2PStreamStrategy(BusinessType playType) : CStreamStrategy(StreamMethod::PreP2P, playType) {}

    int StartGetStream(const Play& play) override;
};
