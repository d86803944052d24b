#include "rendix/Port.h"

namespace rendix {

using namespace streamformat;

namespace {

constexpr int kMaxSpeed = 4; // 16 times

} // namespace

Rndx_Error Port::SetKey(std::string_view key)
{
    Cipher cipher(key);
    WPX_Guard guard(&m_state.lock);
    if (m_state.stream && !m_state.stream->Header().Accepts(cipher))
        return RNDX_ERROR_KEY;
    m_state.cipher = std::move(cipher);
    return RNDX_OK;
}

Rndx_Error Port::OpenStream(Bytes header, uint32_t bufferSize)
{
    const auto parsed = Header::Parse(header);
    WPX_Guard guard(&m_state.lock);
    if (!CanOpen())
        return RNDX_ERROR_ORDER;
    if (!parsed)
        return RNDX_ERROR_HEADER;
    if (m_state.cipher.Check() != 0 && !parsed->Accepts(m_state.cipher))
        return RNDX_ERROR_KEY;
    m_state.stream.emplace(*parsed, bufferSize);
    return RNDX_OK;
}

Rndx_Error Port::Input(Bytes data)
{
    WPX_Guard guard(&m_state.lock);
    if (!m_state.stream)
        return RNDX_ERROR_ORDER;
    const bool wasEmpty = !m_state.stream->Front();
    if (!m_state.stream->Input(data, m_state.cipher))
        return RNDX_ERROR_BUFFER_FULL;
    guard.Release();

    if (wasEmpty)
        m_state.changed.NotifyAll();
    return RNDX_OK;
}

Rndx_Error Port::ResetSourceBuffer()
{
    WPX_Guard guard(&m_state.lock);
    if (!m_state.stream)
        return RNDX_ERROR_ORDER;
    m_state.stream->Reset();
    m_state.pacer.Restart();
    ++m_state.resets;
    return RNDX_OK;
}

size_t Port::Buffered(size_t (SourceBuffer::*measure)() const) const
{
    WPX_Guard guard(&m_state.lock);
    return m_state.stream ? (*m_state.stream.*measure)() : 0;
}

Rndx_Error Port::OpenFile(const char* path)
{
    const auto file = std::make_shared<File>();
    if (!file->input.OpenFile(WPX_NativePath(path)))
        return RNDX_ERROR_OPEN_FILE;
    file->length = file->input.Duration();
    if (const auto stamp = file->input.LastStamp())
        file->start = stamp->time;

    WPX_Guard guard(&m_state.lock);
    if (!CanOpen())
        return RNDX_ERROR_ORDER;
    m_state.file = file;
    const auto ready = m_state.callbacks.fileReady;
    guard.Release();

    if (ready.function)
        ready.function(m_state.number, ready.user);
    return RNDX_OK;
}

Rndx_Error Port::Seek(Millis position)
{
    WPX_Guard guard(&m_state.lock);
    if (!m_state.file)
        return RNDX_ERROR_ORDER;
    if (position > m_state.file->length)
        return RNDX_ERROR_ARGUMENT;

    m_state.seek = position;
    m_state.shown.position = position;
    m_state.steps = m_state.paused ? 1 : 0;
    m_state.pacer.Restart();
    ++m_state.resets;
    m_state.changed.NotifyAll();
    return RNDX_OK;
}

Rndx_Error Port::Play(void* window)
{
    WPX_Guard guard(&m_state.lock);
    if ((!m_state.stream && !m_state.file) || m_ending > 0)
        return RNDX_ERROR_ORDER;
    if (!m_playback)
        m_playback = Playback::Start(m_shared, m_state.file);
    if (!m_playback)
        return RNDX_ERROR_RESOURCE;

    m_state.regions.front().window = window;
    m_state.speed = 0;
    return Pause(false);
}

Rndx_Error Port::Stop()
{
    return End(/*close=*/false);
}

Rndx_Error Port::Close()
{
    return End(/*close=*/true);
}

void Port::Retire()
{
    WPX_Guard guard(&m_state.lock);
    m_retired = true;
    guard.Release();
    Close();
}

Rndx_Error Port::End(bool close)
{
    WPX_Guard guard(&m_state.lock);
    if (!m_state.stream && !m_state.file)
        return RNDX_ERROR_ORDER;

    const auto playback = std::move(m_playback);
    if (playback)
        playback->Cancel();
    if (close)
    {
        m_state.stream.reset();
        m_state.file.reset();
    }
    else if (m_state.stream)
    {
        m_state.stream->Reset();
    }
    m_state.seek = m_state.file ? std::optional(Millis(0)) : std::nullopt;
    m_state.shown = {};
    if (!playback)
        return RNDX_OK;

    // Without the lock: the thread may be in a callback that calls this port.
    ++m_ending;
    guard.Release();
    playback->Join();
    WPX_Guard again(&m_state.lock);
    --m_ending;
    return RNDX_OK;
}

// Whether the port is playing. If so, its thread looks at the state again once the lock is released.
bool Port::Wake()
{
    m_state.changed.NotifyAll();
    return m_playback != nullptr;
}

Rndx_Error Port::Pause(bool pause)
{
    WPX_Guard guard(&m_state.lock);
    if (!Wake())
        return RNDX_ERROR_ORDER;
    m_state.paused = pause;
    m_state.steps = 0;
    m_state.pacer.Restart();
    return RNDX_OK;
}

Rndx_Error Port::ChangeSpeed(int change)
{
    WPX_Guard guard(&m_state.lock);
    if (!Wake())
        return RNDX_ERROR_ORDER;
    if (std::abs(m_state.speed + change) > kMaxSpeed)
        return RNDX_ERROR_SPEED_LIMIT;
    m_state.speed += change;
    return RNDX_OK;
}

Rndx_Error Port::Step()
{
    WPX_Guard guard(&m_state.lock);
    if (!Wake())
        return RNDX_ERROR_ORDER;
    m_state.paused = true;
    ++m_state.steps;
    return RNDX_OK;
}

Rndx_Error Port::Refresh()
{
    WPX_Guard guard(&m_state.lock);
    m_state.redraw = Wake();
    return m_state.redraw ? RNDX_OK : RNDX_ERROR_ORDER;
}

Rndx_Error Port::SetWindow(uint32_t region, void* window)
{
    if (region >= RNDX_MAX_REGIONS)
        return RNDX_ERROR_ARGUMENT;
    WPX_Guard guard(&m_state.lock);
    m_state.regions[region].window = window;
    Refresh();
    return RNDX_OK;
}

Rndx_Error Port::SetRegion(uint32_t region, const Rndx_Rect* source, void* window, bool enable)
{
    const bool crops = enable && source;
    if (region >= RNDX_MAX_REGIONS ||
        (crops && (source->left < 0 || source->top < 0 || source->right <= source->left ||
                   source->bottom <= source->top)))
        return RNDX_ERROR_ARGUMENT;

    WPX_Guard guard(&m_state.lock);
    Region& target = m_state.regions[region];
    target.source = crops ? std::optional(*source) : std::nullopt;
    if (region != 0 || (enable && window))
        target.window = enable ? window : nullptr;
    Refresh();
    return RNDX_OK;
}

} // namespace rendix
