#include "record/SearchRecordFileSession.h"

#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "record/SearchUrl.h"
#include "services/LocalConfig_V17.h"

#include <array>

namespace {
constexpr size_t kPageSize = 9;
constexpr auto kPagePeriod = 1s;

bool HasFactoryPassword(const SearchUrl& url)
{
    CLocalConfig_V17& store = CLocalConfig_V17::GetInstance();
    std::string password;
    if (store.GetLocalPwd_V16(url.serial, url.user, password) != 0 ||
        password != GetSettings().factoryPassword)
        return false;
    if (store.SetLocalPwd_V16(url.serial, url.user, password) != 0)
        LOG_ERROR("SetLocalPwd_V16 failed, serial:%s", url.serial.c_str());
    return true;
}
} // namespace

CSearchRecordFileSession::CSearchRecordFileSession(int sessionId) : CSearchRecordSessionBase(sessionId)
{
    Task_StartOrThrow();
}

CSearchRecordFileSession::~CSearchRecordFileSession()
{
    EndSearch();
}

int CSearchRecordFileSession::StartSearch(const char* url, const char* text)
{
    if (IsEmpty(url) || IsEmpty(text))
        return Fail(QV_ERROR_BAD_ARGUMENT);
    TaskQueue().AddTask(std::make_unique<std::string>(url), TaskType::StartSearch);
    return 1;
}

void CSearchRecordFileSession::StopSearch()
{
    m_stopFlag.Set();
    CSearchRecordSessionBase::StopSearch();
}

void CSearchRecordFileSession::TaskStartSearch(const OperTask& task)
{
    const auto& text = task.Payload<std::string>();
    const std::optional<SearchUrl> url = ParseSearchUrl(text);
    if (!url)
    {
        LOG_ERROR("%s:%s", "解析URL出错，请检查URL", Masked(text).c_str()); // it holds a password
        SetSDKLastError(QV_ERROR_BAD_URL);
        return;
    }
    if (!HasFactoryPassword(*url))
    {
        SetSDKLastError(QV_ERROR_PASSWORD_REFUSED);
        return SendHostMessage(m_iSessionId, QV_MSG_SEARCH_FAILED, QV_ERROR_PASSWORD_REFUSED, text);
    }
    ListFiles(url->startTime, url->stopTime);
}

void CSearchRecordFileSession::ListFiles(const std::string& startTime, const std::string& stopTime)
{
    CalendarTime start = ReadTimeFields(startTime.c_str());
    const CalendarTime stop = ReadTimeFields(stopTime.c_str());

    for (auto pause = 0s; !m_stopFlag.Wait(pause); pause = kPagePeriod)
    {
        std::array<SearchFileRecord, kPageSize> files;
        m_files.Append(files);

        // The page shows only what lies in the range.
        const bool covered = ToSeconds(stop) <= ToSeconds(files.back().stop);
        if (ToSeconds(start) >= ToSeconds(files.front().start))
            files.front().start = start;
        if (covered)
            files.back().stop = stop;

        CFileListPage page;
        for (const SearchFileRecord& file : files)
            page.AddFile(file.name, CFileListPage::TimeText(file.start), CFileListPage::TimeText(file.stop),
                         file.size, file.type);
        page.AddSearch(startTime, stopTime, /*finished=*/false);
        SendPage(page, QV_ERROR_NONE);
        if (covered)
            return;
        start = files.back().stop;
    }
}

int CSearchRecordFileSession::GetFileInfo(const char* startTime, RecordFilePosition& file)
{
    const auto found = m_files.Find(ConvertTimeFormat(startTime));
    file = found.value_or(file);
    return found ? 0 : -1;
}

int CSearchRecordFileSession::GetNextFileInfo(SearchFileRecord& file)
{
    const auto next = m_files.Next();
    file = next.value_or(file);
    return next ? 0 : -1;
}
