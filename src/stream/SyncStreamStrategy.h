#pragma once

#include "stream/StreamStrategy.h"

// For a play that will not be moved later: a direct route or P2P, whichever the networks of both ends allow,
// a standing pre-connection, then the relay.
class CSyncStreamStrategy : public CStreamStrategy
{
public:
    explicit CSyncStreamStrategy(BusinessType playType) : CStreamStrategy(StreamMethod::None, playType) {}

    int PrepareGetStream(PreviewParamV17& task) override;
    int StartGetStream(const Play& play) override;
};
