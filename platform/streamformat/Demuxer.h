#pragma once

#include "streamformat/Ffmpeg.h"
#include "streamformat/Stamp.h"

#include <atomic>

namespace streamformat {

// One opened container, behind an Input.
class Demuxer
{
public:
    // Reads up to the first key frame. Throws std::runtime_error with the reason if it cannot.
    Demuxer(const std::string& url, const char* options, std::atomic<bool>& interrupted);

    std::optional<Frame> Read();

    // Goes to a key frame near `position`, and returns its time. Not every container hits its target.
    std::optional<Millis> SeekNear(Millis position);

    AudioFormat Audio() const { return m_audioFormat; }
    std::optional<Stamp> LastStamp() const { return m_stamp; }
    Millis Duration() const;

private:
    struct Close
    {
        void operator()(AVFormatContext* format) const { avformat_close_input(&format); }
    };

    void ChooseStreams();
    void OpenFilter();
    bool FindKeyFrame();
    std::optional<Frame> ReadAny();
    std::optional<Frame> TakePicture(AVPacket& packet);
    std::optional<Frame> TakeSound(const AVPacket& packet) const;
    Millis DecodeTime(const AVPacket& packet);
    Buffer Normalize(Bytes picture, bool isKey);

    std::atomic<bool>& m_interrupted;
    std::unique_ptr<AVFormatContext, Close> m_format;
    ffmpeg::Ptr<AVBSFContext> m_toAnnexB;
    AVStream* m_video = nullptr;
    AVStream* m_audio = nullptr;
    AudioFormat m_audioFormat;

    bool m_awaitingKey = true;
    std::optional<Frame> m_firstFrame; // the key frame that opening or seeking has read ahead
    std::optional<Stamp> m_stamp;
    uint32_t m_number = 0;

    std::optional<Millis> m_origin; // the container's time of the first picture
    Millis m_shift{0};              // makes up for jumps of the container's times
    std::optional<Millis> m_lastTime;
    Millis m_interval = kUsualInterval;
};

} // namespace streamformat
