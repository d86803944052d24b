// What a download does with the data of a cloud file, on the cloud access client's thread.
#include "record/DownloadSession.h"

#include "core/Crypto.h"
#include "core/Guarded.h"
#include "core/Log.h"
#include "stream/StreamTypes.h"

#include <corva.h>
#include <system.h>

#include <algorithm>
#include <climits>

namespace {
// An encrypted picture begins with this, and then with the digest by which its key is recognised.
constexpr char kPictureMarker[] = "qorencodepicture";
// It is gathered in memory, which a server that never stops sending must not fill.
constexpr size_t kLargestPicture = 32 << 20;
} // namespace

int CDownloadSession::DownloadDataCB(int, void* user, uint32_t dataType, const uint8_t* data, uint32_t length)
{
    auto* session = static_cast<CDownloadSession*>(user);
    if (!session)
        return -1;
    const bool taken = Guarded(false, [&] {
        session->OnCloudData(dataType, {data, data ? length : 0});
        return true;
    });
    if (!taken)
    {
        Guarded([&] {
            WPX_Guard guard(&session->m_outputLock);
            session->DiscardFile(QV_ERROR_NO_RESOURCE);
        });
    }
    return 0;
}

void CDownloadSession::OnCloudData(uint32_t dataType, Bytes data)
{
    ReportStart(m_strFileFlag);
    WPX_Guard guard(&m_outputLock);
    if (m_concluded)
        return;
    if (m_key.empty())
        SaveFile(dataType, data);
    else if (m_isPicture)
        GatherPicture(dataType, data);
    else
        ConvertStream(dataType, data);
}

void CDownloadSession::SaveFile(uint32_t dataType, Bytes data)
{
    if (dataType == CORVA_DATA_FINAL_END)
        CompleteFile();
    else if (dataType == CORVA_DATA_END)
        DiscardFile(QV_ERROR_RECEIVE);
    else if (m_file.Write(data.data(), data.size()))
        CountReceived(data.size());
    else
        DiscardFile(QV_ERROR_FILE_WRITE);
}

// The picture stays under the name that it is written to, even in the cache folder: hosts look for it there.
void CDownloadSession::GatherPicture(uint32_t dataType, Bytes data)
{
    if (dataType == CORVA_DATA_END)
        return SaveFile(dataType, data);
    if (dataType != CORVA_DATA_FINAL_END)
    {
        if (m_picture.size() + data.size() > kLargestPicture)
            return DiscardFile(QV_ERROR_NO_RESOURCE);
        m_picture.append(data.begin(), data.end());
        return CountReceived(data.size());
    }

    const std::optional<std::string> picture = DecryptPicContent();
    if (!picture)
        Conclude(QV_MSG_DOWNLOAD_FAILED, QV_ERROR_DECRYPT);
    else if (m_file.Write(picture->data(), picture->size()) && CloseOutput())
        Conclude(QV_MSG_DOWNLOAD_ENDED, QV_ERROR_NONE);
    else
        DiscardFile(QV_ERROR_FILE_WRITE);
}

std::optional<std::string> CDownloadSession::DecryptPicContent() const
{
    const std::string head = kPictureMarker + DoubleMd5Text(m_key);
    if (m_picture.size() <= head.size() || !m_picture.starts_with(head))
        return std::nullopt;
    std::optional<std::string> picture =
        AESDecryptBytes(std::string_view(m_picture).substr(head.size()), m_key);
    if (!picture)
        LOG_ERROR("aes 解密失败 ");
    return picture;
}

void CDownloadSession::ConvertStream(uint32_t dataType, Bytes data)
{
    if (!m_converter)
    {
        if (dataType != CORVA_DATA_HEADER || data.size() < kStreamHeaderSize)
            DiscardFile(QV_ERROR_NONE);
        else if (CreateConvertObj(data) != 0)
            DiscardFile(QV_ERROR_DECRYPT);
    }
    else if (dataType == CORVA_DATA_FINAL_END)
        SaveFile(dataType, data);
    else if (dataType == CORVA_DATA_END)
        DiscardFile(QV_ERROR_NONE);
    else if (!data.empty())
        TakeFrame(data);
}

// A frame that the converter refuses (a damaged one, say) costs the file only the pictures up to the next key
// frame, so the download goes on without it; one that cannot be written leaves the file unsound.
void CDownloadSession::TakeFrame(Bytes data)
{
    const int result = m_converter->InputData(data.data(), data.size());
    CountReceived(data.size());
    if (result == MUXORA_OK)
        m_convertedAny = true;
    else if (result == MUXORA_ERROR_WRITE)
        DiscardFile(QV_ERROR_FILE_WRITE);
    else if (result == CStreamConvert::kNoConversion)
        DiscardFile(QV_ERROR_DECRYPT);
    else
        m_refusedAny = true;
}

// The converter writes the file from here on.
int CDownloadSession::CreateConvertObj(Bytes header)
{
    m_file.Close();
    auto converter = std::make_unique<CStreamConvert>();
    if (converter->CreateHead(header.data(), MUXORA_TARGET_PS) != 0)
        return -1;
    converter->SetSecretKey(m_key.c_str());
    if (converter->StartConvert(m_filePath.c_str(), /*writeFile=*/true) != 0)
        return -1;
    m_converter = std::move(converter);
    return 0;
}

void CDownloadSession::CountReceived(size_t bytes)
{
    m_received += bytes;
    m_progress = static_cast<int>(std::min<uint64_t>(m_received, INT_MAX));
}

bool CDownloadSession::CloseOutput()
{
    const bool converted = !m_converter || m_converter->Stop() == 0;
    m_converter.reset();
    return m_file.Close() && converted;
}

void CDownloadSession::CompleteFile()
{
    if (!CloseOutput())
        return DiscardFile(QV_ERROR_FILE_WRITE);
    // Every frame refused: a key that matches its digest but not the recording.
    if (m_refusedAny && !m_convertedAny)
        return DiscardFile(QV_ERROR_DECRYPT);
    if (!m_cacheName.empty() && WPX_RenameFile(m_filePath.c_str(), m_cacheName.c_str()) != 0)
    {
        LOG_ERROR("Download %d: the file cannot be renamed, SysError:%d", m_iIndex, GetLastError());
        return DiscardFile(QV_ERROR_FILE_WRITE);
    }
    Conclude(QV_MSG_DOWNLOAD_ENDED, QV_ERROR_NONE);
}

// A file that the host has named is the host's to delete.
void CDownloadSession::DiscardFile(int error)
{
    CloseOutput();
    if (!m_cacheName.empty())
        WPX_DeleteFile(m_filePath.c_str());
    Conclude(QV_MSG_DOWNLOAD_FAILED, error);
}

void CDownloadSession::Conclude(int type, int error)
{
    m_concluded = true;
    CloseOutput();
    m_claim.reset();
    m_picture = std::string();
    Report(type, error);
    TaskQueue().AddTask(TaskType::StopCloudDownload);
}
