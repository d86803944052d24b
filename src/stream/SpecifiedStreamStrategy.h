#pragma once

#include "stream/StreamStrategy.h"

// The method that the host has asked for, then the relay.
class CSpecifiedStreamStrategy : public CStreamStrategy
{
public:
    CSpecifiedStreamStrategy(StreamMethod method, BusinessType playType) : CStreamStrategy(method, playType)
    {}

    int StartGetStream(const Play& play) override;
};
