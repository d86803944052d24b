#include "record/SearchRecordFileSession_V17.h"

#include "core/Json.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "services/DevInfoMgr.h"
#include "services/OperationCodeMgr.h"
#include "units/CorvaRecords.h"
#include "units/CorvaUnitMgr.h"

#include <algorithm>
#include <vector>

namespace {
constexpr int kPageSize = 50;
constexpr int kLastPage = 1; // the end flag of a query

std::string TextOf(std::span<const char> field)
{
    return std::string(FieldText(field.first(field.size() - 1)));
}

// A text that is no time is passed on as it is.
std::string PageTime(std::span<const char> field)
{
    const std::string text = TextOf(field);
    const auto time = ParseTimeText(text.c_str());
    return time ? CFileListPage::TimeText(*time) : text;
}

RecordSearchCondition MakeCondition(const SearchTaskV17& search)
{
    RecordSearchCondition condition{.searchType = search.searchType,
                                    .channel = static_cast<int32_t>(search.device.Channel),
                                    .channelType = search.device.ChannelType,
                                    .recordType = search.device.RecordType};
    CopyText(condition.channelSerial, search.device.ChannelSerial);
    CopyText(condition.startTime, search.startTime);
    CopyText(condition.stopTime, search.stopTime);
    return condition;
}

// Where the query after this page starts. None when the range is covered, or when that query would only
// bring the same page again.
std::optional<int64_t> NextStart(const RecordFileEntry& lastFile, int64_t start, int64_t end)
{
    const auto stop = ParseTimeText(TextOf(lastFile.stopTime).c_str());
    const int64_t lastEnd = stop ? ToSeconds(*stop) : -1;
    if (lastEnd < 0 || lastEnd <= start || static_cast<uint64_t>(end) <= static_cast<uint64_t>(lastEnd))
        return std::nullopt;
    return lastEnd;
}
} // namespace

CSearchRecordFileSession_V17::CSearchRecordFileSession_V17(int sessionId)
    : CSearchRecordSessionBase(sessionId)
{
    Task_StartOrThrow();
}

CSearchRecordFileSession_V17::~CSearchRecordFileSession_V17()
{
    EndSearch();
}

int CSearchRecordFileSession_V17::StartSearch_V17(const char* clientId, int searchType,
                                                  const char* deviceJson, const char* serverJson,
                                                  const char* startTime, const char* stopTime)
{
    if (!clientId || !deviceJson || !serverJson || !startTime || !stopTime)
    {
        LOG_ERROR("szClientId:%p,szDevInfo:%p,szServerInfo:%p,szStartTime:%p,szStopTime:%p", clientId,
                  deviceJson, serverJson, startTime, stopTime);
        return Fail(QV_ERROR_BAD_ARGUMENT);
    }

    SearchTaskV17 search{clientId, startTime, stopTime, searchType};
    if (ParserJsonServerInfo(serverJson, search.server) != 0 ||
        ParserJsonDeviceInfo(deviceJson, search.device) != 0)
    {
        ReportFailure(searchType);
        return 0;
    }
    return StartSearch_V17(std::move(search));
}

int CSearchRecordFileSession_V17::StartSearch_V17(SearchTaskV17 search)
{
    TaskQueue().AddTask(std::make_unique<SearchTaskV17>(std::move(search)), TaskType::StartSearch);
    return 1;
}

void CSearchRecordFileSession_V17::TaskStartSearch(const OperTask& task)
{
    const auto& search = task.Payload<SearchTaskV17>();
    Query query{search, MakeServerAddr(search.server.casIP, search.server.casPort),
                MakeOperationCodeInfo(search.device.Serial), MakeCondition(search)};
    if (COperationCodeMgr::GetInstance().getOperationCodeAndKey(search.clientId, search.server.casIP,
                                                                query.server.port, &query.code) != 0)
        return ReportFailure(search.searchType);
    if (m_stopFlag.IsSet())
        return;

    // A playback usually follows, and then knows whether it can go to the device directly.
    CDevInfoMgr::GetInstance().UpdateDevNetInfo(search.clientId, query.server, AddressesOf(search.device));

    if (search.searchType == QV_SEARCH_BY_MONTH)
        SearchDevRecByMonth(query);
    else
        SearchDevRecByTime(query);
}

void CSearchRecordFileSession_V17::SearchDevRecByTime(Query& query) const
{
    const SearchTaskV17& search = query.search;
    int64_t start = ConvertTimeFormat(search.startTime.c_str());
    const int64_t end = ConvertTimeFormat(search.stopTime.c_str());
    int endFlag = 0;

    for (int pass = 1; !m_stopFlag.IsSet(); ++pass)
    {
        std::vector<RecordFileEntry> files(kPageSize);
        int count = kPageSize;
        CopyText(query.condition.startTime, ConvertTimeFormatReverse(start));
        const int result =
            CCorvaUnitMgr::GetInstance().SearchRecordFileEx(query.server, search.clientId.c_str(), query.code,
                                                            query.condition, files.data(), &count, &endFlag);
        LOG_INFO("SearchRecordFileEx pass:%d, %s-%s, iRet:%d, count:%d", pass, query.condition.startTime,
                 query.condition.stopTime, result, count);
        if (result != 0)
            return ReportFailure(search.searchType);

        files.resize(std::clamp(count, 0, kPageSize));
        if (files.empty() || endFlag == kLastPage)
            return SendFiles(query, files, /*finished=*/true, endFlag);
        SendFiles(query, files, /*finished=*/endFlag != 0, endFlag);

        const std::optional<int64_t> next = NextStart(files.back(), start, end);
        if (!next)
            return SendFiles(query, {}, /*finished=*/true, endFlag);
        start = *next;
    }
}

void CSearchRecordFileSession_V17::SendFiles(const Query& query, std::span<const RecordFileEntry> files,
                                             bool finished, int endFlag) const
{
    CFileListPage page;
    for (const RecordFileEntry& file : files)
        page.AddFile(TextOf(file.fileName), PageTime(file.startTime), PageTime(file.stopTime), file.fileSize,
                     file.fileType);
    page.AddSearch(query.search.startTime, query.search.stopTime, finished);
    page.AddChannel(query.condition.channelSerial, query.condition.channel);
    SendPage(page, endFlag != 0 ? 1 : 0);
}

void CSearchRecordFileSession_V17::SearchDevRecByMonth(Query& query) const
{
    RecordSearchCondition& condition = query.condition;
    const CalendarTime start = ReadTimeFields(condition.startTime);
    condition.year = start.year;
    condition.month = start.month;

    RecordDayList list{};
    const int result = CCorvaUnitMgr::GetInstance().SearchRecordByMounth(
        query.search.clientId.c_str(), query.server, query.code, condition, &list);
    const std::string days(FieldText(list.days));
    LOG_INFO("SearchRecordByMounth iRet:%d, DayList:%s", result, days.c_str());
    if (result != 0)
        return ReportFailure(QV_SEARCH_BY_MONTH);

    Json::Value month;
    month["Serial"] = TextOf(query.code.serial);
    month["iChannel"] = condition.channel;
    month["SearchYear"] = condition.year;
    month["SearchMonth"] = condition.month;
    month["DayList"] = days;
    SendHostMessage(m_iSessionId, QV_MSG_MONTH_SEARCH_DONE, QV_ERROR_NONE, WriteStyledJson(month));
}

void CSearchRecordFileSession_V17::ReportFailure(int searchType) const
{
    SendHostMessage(m_iSessionId,
                    searchType == QV_SEARCH_BY_MONTH ? QV_MSG_MONTH_SEARCH_FAILED : QV_MSG_SEARCH_FAILED,
                    GetSDKLastError());
}
