#pragma once

#include "params/DevInfoV17.h"
#include "params/ServerInfoV17.h"
#include "record/SearchRecordSessionBase.h"

#include <corva_records.h>

#include <span>
#include <string>

struct SearchTaskV17
{
    std::string clientId;
    std::string startTime;
    std::string stopTime;
    int32_t searchType = 0; // QV_SEARCH_BY_MONTH, or else by time
    DevInfoV17 device;
    ServerInfoV17 server;
};

// Asks a current device, through the cloud access service, for the recordings of a range or for the days of a
// month that have some.
class CSearchRecordFileSession_V17 final : public CSearchRecordSessionBase
{
public:
    explicit CSearchRecordFileSession_V17(int sessionId);
    ~CSearchRecordFileSession_V17() override;

    // 1 when the search is queued; 0 for a description that cannot be read, which a message reports; -1 with
    // QV_ERROR_BAD_ARGUMENT for a null text.
    int StartSearch_V17(const char* clientId, int searchType, const char* deviceJson, const char* serverJson,
                        const char* startTime, const char* stopTime);
    int StartSearch_V17(SearchTaskV17 search);

private:
    struct Query
    {
        const SearchTaskV17& search;
        ServerAddr server;
        OperationCodeInfo code;
        RecordSearchCondition condition;
    };

    void TaskStartSearch(const OperTask& task) override;
    void SearchDevRecByTime(Query& query) const;
    void SearchDevRecByMonth(Query& query) const;
    void SendFiles(const Query& query, std::span<const RecordFileEntry> files, bool finished,
                   int endFlag) const;
    void ReportFailure(int searchType) const;
};
