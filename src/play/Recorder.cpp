#include "play/Recorder.h"

#include "core/LastError.h"

int CRecorder::Start(const char* path, uint32_t packType, const std::string& key, int64_t shownTime)
{
    WPX_Guard guard(&m_RecordLock);
    if (m_pFileStreamConvert)
        return Fail(QV_ERROR_UNSUPPORTED);

    auto converter = std::make_unique<CStreamConvert>();
    if (!m_byRecordHeader || converter->CreateHead(m_byRecordHeader->data(), packType) != 0)
        return Fail(QV_ERROR_CONVERTER_START);
    if (!key.empty())
        converter->SetSecretKey(key.c_str());
    if (converter->StartConvert(path, /*writeFile=*/true) != 0)
        return Fail(QV_ERROR_CONVERTER_START);

    m_dwRecordSize = kStreamHeaderSize;
    converter->SetDataCallBack(&RecordDataCallBack, this);

    // The kept frames begin with a key frame.
    const auto& kept = m_PreRecordBuffer.Frames();
    m_tRecordStart = kept.empty() ? shownTime : kept.front().time;
    m_tRecordEnd = kept.empty() ? shownTime : kept.back().time;
    FeedKeptFrames(*converter);
    m_pFileStreamConvert = std::move(converter);
    return 0;
}

void CRecorder::FeedKeptFrames(CStreamConvert& converter)
{
    for (const CKeptFrames::Frame& frame : m_PreRecordBuffer.Frames())
        converter.InputData(frame.data, frame.length);
}

void CRecorder::RecordDataCallBack(const MUXORA_OutputData* output, void* user)
{
    static_cast<CRecorder*>(user)->m_dwRecordSize += output->dwDataLen;
}

int CRecorder::SwitchFile(const char* path)
{
    WPX_Guard guard(&m_RecordLock);
    if (!m_pFileStreamConvert || !path)
        return Fail(QV_ERROR_WRONG_ORDER);
    if (m_pFileStreamConvert->ManualSwitch(path) != 0)
        return Fail(QV_ERROR_CONVERTER_SWITCH);
    m_dwRecordSize = kStreamHeaderSize;
    return 0;
}

int CRecorder::Stop()
{
    WPX_Guard guard(&m_RecordLock);
    if (!m_pFileStreamConvert)
        return -1;

    m_pFileStreamConvert->SetDataCallBack(nullptr, nullptr);
    const bool complete = m_pFileStreamConvert->Stop() == 0;
    m_pFileStreamConvert.reset();
    m_dwRecordSize = 0;
    return complete ? 0 : Fail(QV_ERROR_FILE_WRITE);
}
