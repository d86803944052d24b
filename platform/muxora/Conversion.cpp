#include "muxora/Conversion.h"

namespace muxora {

using namespace streamformat;

bool Conversion::Target::Write(const Frame& frame, Millis position)
{
    if (!origin)
        origin = position;
    return position < *origin || container->Write(frame, position - *origin);
}

MUXORA_Result Conversion::SetKey(std::string_view key)
{
    Cipher cipher(key);
    if (!m_header.Accepts(cipher))
        return MUXORA_ERROR_KEY;
    m_cipher = std::move(cipher);
    return MUXORA_OK;
}

MUXORA_Result Conversion::SetCallBack(MUXORA_OutputCallBack callback, uint32_t user)
{
    m_callback = callback;
    m_user = user;
    return MUXORA_OK;
}

std::unique_ptr<Conversion::Target> Conversion::OpenTarget(const char* path)
{
    auto output = Output::Create(path, [this](Bytes bytes) {
        const MUXORA_OutputData block{bytes.data(), static_cast<uint32_t>(bytes.size())};
        if (m_callback)
            m_callback(&block, m_user);
    });
    if (!output)
        return nullptr;
    auto container =
        (m_type == MUXORA_TARGET_MP4 ? NewMp4Container : NewPsContainer)(*output, m_header.audio);
    return std::make_unique<Target>(Target{std::move(output), std::move(container)});
}

MUXORA_Result Conversion::Start(const char* path)
{
    if (m_target)
        return MUXORA_ERROR_ORDER;

    m_keepEncrypted = !m_header.Accepts(m_cipher);
    if (m_keepEncrypted && (path || m_type != MUXORA_TARGET_PS))
        return MUXORA_ERROR_KEY;

    m_reader.Clear();
    m_timeline.Break();
    m_target = OpenTarget(path);
    return m_target ? MUXORA_OK : MUXORA_ERROR_OPEN_FILE;
}

MUXORA_Result Conversion::Input(Bytes data)
{
    if (!m_target)
        return MUXORA_ERROR_ORDER;

    // A failed write outweighs any frame that is refused after it: the file is what the caller must not lose.
    MUXORA_Result result = MUXORA_OK;
    m_reader.Feed(data);
    while (const auto packet = m_reader.Next())
    {
        const MUXORA_Result copied = Copy(*packet);
        m_incomplete |= copied == MUXORA_ERROR_WRITE;
        if (copied != MUXORA_OK && result != MUXORA_ERROR_WRITE)
            result = copied;
    }
    return result;
}

MUXORA_Result Conversion::Copy(const Packet& packet)
{
    if (m_keepEncrypted)
        return m_target->output->Write(packet.bytes) ? MUXORA_OK : MUXORA_ERROR_WRITE;

    const auto frame = packet.Unpack(m_cipher);
    if (!frame)
        return MUXORA_ERROR_KEY;
    const auto position = m_timeline.Place(*frame);
    if (!position)
        return MUXORA_OK;

    if (frame->IsKey())
    {
        m_lastKeyFrame = frame;
        if (m_next)
            Complete(std::exchange(m_target, std::move(m_next)));
    }
    return m_target->Write(*frame, *position) ? MUXORA_OK : MUXORA_ERROR_WRITE;
}

MUXORA_Result Conversion::Switch(const char* path)
{
    if (!m_target || !m_target->output->HasFile())
        return MUXORA_ERROR_ORDER;
    if (m_next && m_next->output->IsAt(path))
        return MUXORA_OK;
    // Creating it would empty the file that is being written.
    if (m_target->output->IsAt(path))
        return MUXORA_ERROR_OPEN_FILE;

    auto next = OpenTarget(path);
    if (!next)
        return MUXORA_ERROR_OPEN_FILE;
    AbandonSwitch();
    m_next = std::move(next);
    return MUXORA_OK;
}

MUXORA_Result Conversion::Stop()
{
    AbandonSwitch();
    if (m_target)
        Complete(std::move(m_target));
    return std::exchange(m_incomplete, false) ? MUXORA_ERROR_WRITE : MUXORA_OK;
}

void Conversion::Complete(std::unique_ptr<Target> target)
{
    const bool finished = target->container->Finish();
    m_incomplete |= !target->output->Close() || !finished;
}

// The file whose key frame never came still gets a picture, so that it can be played.
void Conversion::AbandonSwitch()
{
    if (!m_next)
        return;
    if (m_lastKeyFrame)
        m_incomplete |= !m_next->Write(*m_lastKeyFrame, Millis(0));
    Complete(std::move(m_next));
}

} // namespace muxora
