#pragma once

#include "stream/StreamStrategy.h"

// For a device with a known direct route: that route, a standing pre-connection, then the relay.
class CTCPDirectStreamStrategy : public CStreamStrategy
{
public:
    explicit CTCPDirectStreamStrategy(BusinessType playType) : CStreamStrategy(StreamMethod::Direct, playType)
    {}

    int StartGetStream(const Play& play) override;
};
