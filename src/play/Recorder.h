#pragma once

#include "core/TimeText.h"
#include "play/KeptFrames.h"
#include "stream/StreamTypes.h"
#include "units/ParsivoUnit.h"
#include "units/StreamConvert.h"

#include <wpx.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

// Records a play's stream into a file. It splits the stream into frames all the time and keeps those since
// the last key frame, so that a recording can start at any moment with a whole picture. The delivering
// thread feeds it while the host's threads start and stop recordings. Times are seconds since 1970.
class CRecorder
{
public:
    // The input. What comes before the stream's header is ignored.
    void codeStreamHeadConvert(std::span<const uint8_t> header);
    void Input(std::span<const uint8_t> data);
    // The stream has ended. A recording goes on with the next one.
    void EndStream();
    // The play has ended, and its recording with it.
    void EndPlay();

    // These return 0, or -1 with the last error set. `key` is empty for a clear stream; `shownTime` stands in
    // for the recording's times while there is no frame to start from.
    int Start(const char* path, uint32_t packType, const std::string& key, int64_t shownTime);
    int SwitchFile(const char* path);
    // Sets no error when nothing is recorded.
    int Stop();

    uint32_t FileSize() const { return m_dwRecordSize; }

    // Of the running or the last recording; 0 when not known.
    int64_t StartTime() const { return m_tRecordStart; }
    int64_t EndTime() const { return m_tRecordEnd; }
    void SetStartTime(int64_t time) { m_tRecordStart = time; }
    void SetEndTime(int64_t time) { m_tRecordEnd = time; }

    // Of the pictures of the play, recorded or not; 0 before the first.
    int64_t LastFrameTime() const { return m_tLastFrame; }
    // The time of the first picture, which becomes `time` when that is earlier.
    int64_t FirstFrameTime(int64_t time);

private:
    using Header = std::array<uint8_t, kStreamHeaderSize>;

    enum class StreamFormat
    {
        Unknown,
        Ps,
        Rtp, // goes through the pre-converter, which makes it Ps
    };

    static void StreamConvertDataCallBack(const MUXORA_OutputData* output, void* user);
    static void RecordDataCallBack(const MUXORA_OutputData* output, void* user);

    int CreateStreamConvert(const Header& header) REQUIRES(m_InputLock);
    void InputDataToFile(std::span<const uint8_t> data);
    void TakeFrame(const QORANA_PacketInfo& packet) REQUIRES(m_RecordLock);
    void KeepFrame(const QORANA_PacketInfo& packet, int64_t time) REQUIRES(m_RecordLock);
    void FeedKeptFrames(CStreamConvert& converter) REQUIRES(m_RecordLock);
    int64_t FrameTime(const QORANA_PacketInfo& packet) REQUIRES(m_RecordLock);

    WPX_Mutex m_InputLock; // before m_RecordLock
    StreamFormat m_iStreamFormat GUARDED_BY(m_InputLock) = StreamFormat::Unknown;
    std::unique_ptr<CStreamConvert> m_pStreamConvert GUARDED_BY(m_InputLock);

    // One lock for the kept frames and the converter: each frame reaches a new recording once, either way.
    WPX_Mutex m_RecordLock;
    std::optional<Header> m_byRecordHeader GUARDED_BY(m_RecordLock);
    ParsivoUnit::Handle m_hRecordAnalyzer GUARDED_BY(m_RecordLock);
    CKeptFrames m_PreRecordBuffer GUARDED_BY(m_RecordLock);
    std::unique_ptr<CStreamConvert> m_pFileStreamConvert GUARDED_BY(m_RecordLock);
    CalendarTime m_convertedDate GUARDED_BY(m_RecordLock); // the calendar is asked once a second
    int64_t m_convertedTime GUARDED_BY(m_RecordLock) = 0;
    int64_t m_tFirstFrame GUARDED_BY(m_RecordLock) = 0;

    std::atomic<int64_t> m_tLastFrame = 0;
    std::atomic<int64_t> m_tRecordStart = 0;
    std::atomic<int64_t> m_tRecordEnd = 0;
    std::atomic<uint32_t> m_dwRecordSize = 0;
};
