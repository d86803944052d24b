#include "play/Recorder.h"

#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/Log.h"

#include <algorithm>

namespace {
// The 16-bit fields of a stream header, and the values of the first.
constexpr size_t kSystemFormatOffset = 8;
constexpr size_t kVideoCodecOffset = 10;
constexpr size_t kAudioCodecOffset = 12;
constexpr uint8_t kSystemFormatPs = 2;
constexpr uint8_t kSystemFormatRtp = 4;

// A stream that sends no further key frame must not fill the memory.
constexpr size_t kMaxPreRecordBytes = 64 << 20;

int HeaderField(std::span<const uint8_t> header, size_t offset)
{
    return header[offset] | header[offset + 1] << 8;
}

bool IsPicture(const QORANA_PacketInfo& packet)
{
    return packet.dwPacketType >= QORANA_PACKET_KEY_FRAME && packet.dwPacketType <= QORANA_PACKET_P_FRAME;
}
} // namespace

void CRecorder::codeStreamHeadConvert(std::span<const uint8_t> header)
{
    if (header.size() < kStreamHeaderSize)
        return;
    Header recordHeader;
    std::copy_n(header.begin(), recordHeader.size(), recordHeader.begin());

    const int format = HeaderField(header, kSystemFormatOffset);
    LOG_INFO("Stream encapsulation type:%d, Video codec type:%d, Audio codec typ:%d", format,
             HeaderField(header, kVideoCodecOffset), HeaderField(header, kAudioCodecOffset));

    WPX_Guard inputGuard(&m_InputLock);
    m_iStreamFormat = format == kSystemFormatRtp ? StreamFormat::Rtp : StreamFormat::Ps;
    if (format == kSystemFormatRtp)
    {
        LOG_INFO("RTP stream");
        if (!m_pStreamConvert)
            CreateStreamConvert(recordHeader);
        recordHeader[kSystemFormatOffset] = kSystemFormatPs;
    }
    else if (format == kSystemFormatPs)
        LOG_INFO("PS stream");
    else
        LOG_INFO("other stream pMedia->system_format = %d", format);

    WPX_Guard recordGuard(&m_RecordLock);
    m_byRecordHeader = recordHeader;
    if (m_pStreamConvert && !m_pFileStreamConvert)
        m_dwRecordSize = kStreamHeaderSize;
}

int CRecorder::CreateStreamConvert(const Header& header)
{
    auto converter = std::make_unique<CStreamConvert>();
    converter->SetDataCallBack(&StreamConvertDataCallBack, this);
    if (converter->CreateHead(header.data(), MUXORA_TARGET_PS) != 0 ||
        converter->StartConvert(nullptr, /*writeFile=*/false) != 0)
        return Fail(QV_ERROR_CONVERTER_START);
    m_pStreamConvert = std::move(converter);
    return 0;
}

void CRecorder::Input(std::span<const uint8_t> data)
{
    if (data.empty())
        return;
    WPX_Guard guard(&m_InputLock);
    if (m_iStreamFormat == StreamFormat::Ps)
        InputDataToFile(data);
    else if (m_iStreamFormat == StreamFormat::Rtp && m_pStreamConvert)
        m_pStreamConvert->InputData(data.data(), data.size());
}

void CRecorder::StreamConvertDataCallBack(const MUXORA_OutputData* output, void* user)
{
    Guarded([&] { static_cast<CRecorder*>(user)->InputDataToFile({output->pData, output->dwDataLen}); });
}

void CRecorder::InputDataToFile(std::span<const uint8_t> data)
{
    ParsivoUnit& analyzer = ParsivoUnit::GetInstance();
    WPX_Guard guard(&m_RecordLock);
    if (!m_hRecordAnalyzer && m_byRecordHeader)
        m_hRecordAnalyzer = analyzer.CreateStream(m_byRecordHeader->data());
    if (!m_hRecordAnalyzer || !analyzer.InputData(m_hRecordAnalyzer.get(), data.data(), data.size()))
        return;

    QORANA_PacketInfo packet;
    while (analyzer.GetOnePacket(m_hRecordAnalyzer.get(), packet))
        TakeFrame(packet);
}

void CRecorder::TakeFrame(const QORANA_PacketInfo& packet)
{
    const int64_t time = FrameTime(packet);
    KeepFrame(packet, time);
    if (m_pFileStreamConvert)
        m_pFileStreamConvert->InputData(packet.pPacketBuffer, packet.dwPacketSize);

    if (!IsPicture(packet))
        return;
    if (m_pFileStreamConvert)
        m_tRecordEnd = time;
    if (m_tFirstFrame == 0)
        m_tFirstFrame = time;
    m_tLastFrame = time;
}

void CRecorder::KeepFrame(const QORANA_PacketInfo& packet, int64_t time)
{
    const bool isKeyFrame = packet.dwPacketType == QORANA_PACKET_KEY_FRAME;
    if (isKeyFrame || m_PreRecordBuffer.Bytes() > kMaxPreRecordBytes)
        m_PreRecordBuffer.Clear();
    if (!isKeyFrame && m_PreRecordBuffer.Frames().empty())
        return;

    try
    {
        m_PreRecordBuffer.Append({packet.pPacketBuffer, packet.dwPacketSize}, time);
    }
    catch (const std::bad_alloc&)
    {
        LOG_ERROR("Alloc %u bytes failed", packet.dwPacketSize);
    }
}

int64_t CRecorder::FrameTime(const QORANA_PacketInfo& packet)
{
    const auto field = [](uint32_t value) { return static_cast<int>(value); };
    const CalendarTime date = {field(packet.dwYear), field(packet.dwMonth),  field(packet.dwDay),
                               field(packet.dwHour), field(packet.dwMinute), field(packet.dwSecond)};
    if (date != m_convertedDate)
    {
        m_convertedDate = date;
        m_convertedTime = MakeTime(date.year, date.month, date.day, date.hour, date.minute, date.second);
    }
    return m_convertedTime;
}

int64_t CRecorder::FirstFrameTime(int64_t time)
{
    WPX_Guard guard(&m_RecordLock);
    if (m_tFirstFrame == 0 || m_tFirstFrame > time)
        m_tFirstFrame = time;
    return m_tFirstFrame;
}

void CRecorder::EndStream()
{
    WPX_Guard inputGuard(&m_InputLock);
    m_iStreamFormat = StreamFormat::Unknown;
    m_pStreamConvert.reset();

    WPX_Guard recordGuard(&m_RecordLock);
    m_byRecordHeader.reset();
    m_hRecordAnalyzer.reset();
    m_PreRecordBuffer.Release();
}

void CRecorder::EndPlay()
{
    EndStream(); // first: without a header, no further recording can start
    Stop();

    WPX_Guard guard(&m_RecordLock);
    m_tFirstFrame = 0;
    m_tLastFrame = 0;
    m_dwRecordSize = 0;
}
