// Opening and closing a download from cloud storage.
#include "record/DownloadSession.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "services/StreamKey.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

#include <system.h>

namespace {
constexpr size_t kLongestFileName = 259;

std::string MakeFileFlag(const CloudFileInfo& file)
{
    if (!file.FileId.empty() || file.BeginTime.empty())
        return file.FileId;
    return file.CameraId + "_" + file.BeginTime + "_" + file.EndTime;
}

// Whether the name, put behind a folder, is that of a file in it.
bool IsPlainFileName(std::string_view name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("\\/") == name.npos;
}

bool IsUsablePath(std::string_view path)
{
    return path.size() <= kLongestFileName && path.find('\0') == path.npos;
}

bool HasContent(const std::string& path)
{
    WPX_FILE_INFO info{};
    return WPX_FileStat(path.c_str(), &info) == 0 && !info.isFolder && info.size != 0;
}

// It points into the description.
CloudDownloadInfo MakeDownloadInfo(const CloudFileInfo& file)
{
    CloudDownloadInfo info{};
    info.session = file.Session.c_str();
    info.sessionLength = file.Session.size();
    CopyText(info.ticket, file.Ticket);
    CopyText(info.fileId, file.FileId);
    CopyText(info.cameraId, file.CameraId);
    CopyText(info.beginTime, file.BeginTime);
    CopyText(info.endTime, file.EndTime);
    info.fileType = file.FileType;
    info.playType = static_cast<int32_t>(CloudRequestKind::Download);
    return info;
}
} // namespace

void CDownloadSession::Task_StartCloudDownload(const CloudFileRequest& request)
{
    m_strFileFlag = MakeFileFlag(request.file);
    if (PrepareOutput(request))
        OpenCloudSession(request);
}

std::string CDownloadSession::GetCachePath()
{
    const std::optional<std::string> cache = SHGetSpecialFolderLocation(SpecialFolder::InternetCache);
    if (!cache)
        return {};
    const std::string low = FormatText("%s\\Low", cache->c_str());
    return WPX_CreateDirectory(low.c_str()) == 0 ? low : *cache;
}

// A file that is named here is written under another name until it is complete.
std::optional<std::string> CDownloadSession::ChooseFileName(const CloudFileInfo& file)
{
    if (!file.FileName.empty())
    {
        if (IsUsablePath(file.FileName))
            return file.FileName;
        LOG_ERROR("Download %d: the FileName is too long, or no path", m_iIndex);
        return std::nullopt;
    }

    const std::string folder = GetCachePath();
    const std::string name = FormatText("%s\\%s", folder.c_str(), m_strFileFlag.c_str());
    if (folder.empty() || !IsPlainFileName(m_strFileFlag) || !IsUsablePath(name))
    {
        LOG_ERROR("Download %d: the file has no name in the cache folder", m_iIndex);
        return std::nullopt;
    }
    m_cacheName = name;
    return name + kPartialEnding;
}

bool CDownloadSession::PrepareOutput(const CloudFileRequest& request)
{
    CloudPlayParam param = MakeCloudPlayParam(request.server, request.file, CloudRequestKind::Download);
    const KeyResolution resolution = ResolveCloudKey(param, /*closeKeyAuth=*/0);
    if (resolution == KeyResolution::Missing)
    {
        Report(QV_MSG_DOWNLOAD_FAILED, QV_ERROR_NO_DEVICE_KEY);
        return false;
    }

    WPX_Guard guard(&m_outputLock);
    if (resolution == KeyResolution::Resolved)
        m_key = param.permanentKey;
    m_isPicture = request.file.FileType == CORVA_FILE_PICTURE;

    const std::optional<std::string> path = ChooseFileName(request.file);
    if (!m_cacheName.empty() && HasContent(m_cacheName))
    {
        Report(QV_MSG_DOWNLOAD_ENDED);
        return false;
    }
    if (path && CreateOutput(*path))
        return true;
    Report(QV_MSG_DOWNLOAD_FAILED, QV_ERROR_FILE_OPEN);
    return false;
}

// A second download of the same file would empty it under the first, which then reports it complete.
bool CDownloadSession::CreateOutput(const std::string& path)
{
    std::unique_ptr<CPathClaim> claim = CPathClaim::Take(path);
    if (!claim)
    {
        LOG_ERROR("Download %d: another download is writing the file", m_iIndex);
        return false;
    }
    m_file = WPX_File::Create(path);
    if (!m_file)
        return false;
    m_filePath = path;
    m_claim = std::move(claim);
    return true;
}

void CDownloadSession::OpenCloudSession(const CloudFileRequest& request)
{
    CCorvaUnitMgr& client = CCorvaUnitMgr::GetInstance();
    ServerAddr server = MakeServerAddr(request.server.CloudServerIp, request.server.CloudServerPort);

    m_cloudSession = client.CreateSession(nullptr, &DownloadDataCB, this);
    if (m_cloudSession >= 0 && m_stopping)
        return;
    if (m_cloudSession >= 0 &&
        client.CloudDownloadStart(m_cloudSession, server, MakeDownloadInfo(request.file)) >= 0)
        return ReportStart(m_strFileFlag);

    const int error = GetSDKLastError();
    if (m_cloudSession >= 0)
        client.DestroySession(std::exchange(m_cloudSession, -1));
    WPX_Guard guard(&m_outputLock);
    CloseOutput();
    m_claim.reset();
    Report(QV_MSG_DOWNLOAD_FAILED, error);
}

void CDownloadSession::Task_StopCloudDownload()
{
    if (m_cloudSession >= 0)
    {
        CCorvaUnitMgr& client = CCorvaUnitMgr::GetInstance();
        client.CloudDownloadStop(m_cloudSession);
        client.DestroySession(std::exchange(m_cloudSession, -1));
    }
    WPX_Guard guard(&m_outputLock);
    CloseOutput();
    m_claim.reset();
    SendHostMessage(m_iIndex, QV_MSG_DOWNLOAD_ENDED);
}
