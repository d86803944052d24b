#pragma once

#include "muxora/Container.h"
#include "streamformat/Header.h"
#include "streamformat/Reader.h"
#include "streamformat/Timeline.h"

#include <Muxora.h>
#include <wpx.h>

namespace muxora {

// What a handle stands for; <Muxora.h> describes the operations. The caller holds `lock` for each.
class Conversion
{
public:
    Conversion(const streamformat::Header& header, MUXORA_TargetType type) : m_header(header), m_type(type) {}

    MUXORA_Result SetKey(std::string_view key);
    MUXORA_Result SetCallBack(MUXORA_OutputCallBack callback, uint32_t user);
    MUXORA_Result Start(const char* path);
    MUXORA_Result Input(streamformat::Bytes data);
    MUXORA_Result Switch(const char* path);
    MUXORA_Result Stop();

    WPX_Mutex lock;

private:
    // One file, or the output of a conversion without files.
    struct Target
    {
        std::unique_ptr<Output> output;
        std::unique_ptr<Container> container;
        std::optional<streamformat::Millis> origin; // the position of its first frame

        bool Write(const streamformat::Frame& frame, streamformat::Millis position);
    };

    std::unique_ptr<Target> OpenTarget(const char* path);
    MUXORA_Result Copy(const streamformat::Packet& packet);
    void Complete(std::unique_ptr<Target> target);
    void AbandonSwitch();

    const streamformat::Header m_header;
    const MUXORA_TargetType m_type;
    MUXORA_OutputCallBack m_callback = nullptr;
    uint32_t m_user = 0;

    streamformat::Cipher m_cipher;
    streamformat::Reader m_reader;
    streamformat::Timeline m_timeline;
    std::optional<streamformat::Frame> m_lastKeyFrame;

    std::unique_ptr<Target> m_target; // null unless started
    std::unique_ptr<Target> m_next;   // takes over at the next key frame
    bool m_keepEncrypted = false;
    bool m_incomplete = false; // something could not be written
};

} // namespace muxora
