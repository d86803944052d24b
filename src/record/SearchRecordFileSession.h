#pragma once

#include "record/SearchRecordSessionBase.h"

#include <string>

// The search of an older device, named by a "fileSearch://" URL. The library has no way to ask such a device:
// once the stored password is accepted, it lists pages of empty files until it is stopped.
class CSearchRecordFileSession final : public CSearchRecordSessionBase
{
public:
    explicit CSearchRecordFileSession(int sessionId);
    ~CSearchRecordFileSession() override;

    // 1 when the search is queued; -1 with QV_ERROR_BAD_ARGUMENT when a text is null or empty.
    int StartSearch(const char* url, const char* text);
    // Also ends a search that runs, which would never let the queued stop through.
    void StopSearch() override;

    int GetFileInfo(const char* startTime, RecordFilePosition& file) override;
    int GetNextFileInfo(SearchFileRecord& file) override;

private:
    void TaskStartSearch(const OperTask& task) override;
    void ListFiles(const std::string& startTime, const std::string& stopTime);

    CSearchFileTable m_files;
};
