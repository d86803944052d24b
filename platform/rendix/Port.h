#pragma once

#include "rendix/Playback.h"

namespace rendix {

// A port that is in use; <Rendix.h> describes the operations. Any thread may call them.
class Port
{
public:
    explicit Port(int number) : m_shared(std::make_shared<PortState>(number)), m_state(*m_shared) {}

    Rndx_Error SetKey(std::string_view key);
    Rndx_Error OpenStream(streamformat::Bytes header, uint32_t bufferSize);
    Rndx_Error Input(streamformat::Bytes data);
    Rndx_Error ResetSourceBuffer();
    Rndx_Error OpenFile(const char* path);
    Rndx_Error Seek(Millis position);
    Rndx_Error Close();
    // Closes the port for good, whatever calls are still under way.
    void Retire();

    Rndx_Error Play(void* window);
    Rndx_Error Stop();
    Rndx_Error Pause(bool pause);
    Rndx_Error ChangeSpeed(int change);
    Rndx_Error Step();

    Rndx_Error SetWindow(uint32_t region, void* window);
    Rndx_Error SetRegion(uint32_t region, const Rndx_Rect* source, void* window, bool enable);
    Rndx_Error Refresh();

    // For the plain settings and queries: the value of a field, and its replacement.
    template <class T>
    T Get(T PortState::*field) const
    {
        WPX_Guard guard(&m_state.lock);
        return m_state.*field;
    }
    template <class T>
    Rndx_Error Set(T PortState::*field, std::type_identity_t<T> value)
    {
        WPX_Guard guard(&m_state.lock);
        m_state.*field = value;
        m_state.changed.NotifyAll();
        return RNDX_OK;
    }
    template <class T>
    Rndx_Error SetCallback(T Callbacks::*which, std::type_identity_t<T> callback)
    {
        WPX_Guard guard(&m_state.lock);
        m_state.callbacks.*which = callback;
        return RNDX_OK;
    }

    // Of the source buffer; 0 without one.
    size_t Buffered(size_t (SourceBuffer::*measure)() const) const;

private:
    bool Wake() REQUIRES(m_state.lock);
    Rndx_Error End(bool close);
    bool CanOpen() const REQUIRES(m_state.lock) { return !m_retired && !m_state.stream && !m_state.file; }

    const std::shared_ptr<PortState> m_shared;
    PortState& m_state;
    std::shared_ptr<Playback> m_playback GUARDED_BY(m_state.lock);
    int m_ending GUARDED_BY(m_state.lock) = 0; // stops that are waiting for the thread
    bool m_retired GUARDED_BY(m_state.lock) = false;
};

} // namespace rendix
