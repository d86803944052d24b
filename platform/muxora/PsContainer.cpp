#include "muxora/Container.h"
#include "streamformat/Writer.h"

namespace muxora {
namespace {

using namespace streamformat;

// MPEG-PS as a camera sends it, so that the analyser can read it in its turn.
class PsContainer : public Container
{
public:
    PsContainer(Output& output, AudioFormat audio) : m_output(output), m_writer(audio) {}

    bool Write(const Frame& frame, Millis position) override
    {
        return m_output.Write(m_writer.Write(frame, position));
    }
    bool Finish() override { return true; }

private:
    Output& m_output;
    Writer m_writer;
};

} // namespace

std::unique_ptr<Container> NewPsContainer(Output& output, AudioFormat audio)
{
    return std::make_unique<PsContainer>(output, audio);
}

} // namespace muxora
