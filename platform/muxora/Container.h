#pragma once

#include "muxora/Output.h"

namespace muxora {

// The format of one output. Both operations return false when it could not be written.
class Container
{
public:
    virtual ~Container() = default;

    // The first frame is a key frame at position 0, and the positions of each kind rise.
    virtual bool Write(const streamformat::Frame& frame, streamformat::Millis position) = 0;
    virtual bool Finish() = 0;
};

// The output outlives the container.
std::unique_ptr<Container> NewPsContainer(Output& output, streamformat::AudioFormat audio);
std::unique_ptr<Container> NewMp4Container(Output& output, streamformat::AudioFormat audio);

} // namespace muxora
