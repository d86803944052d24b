#pragma once

#include "core/TaskDo.h"
#include "record/FileListPage.h"
#include "record/SearchFileTable.h"

#include <wpx.h>

// One record search of a play session. It runs on a task thread of its own, and reports by message. An object
// serves one start, so a stop is for good.
class CSearchRecordSessionBase : public CTask_Do
{
public:
    // Drops a search that has not begun, and queues the stop behind one that has.
    virtual void StopSearch();

    // For a playback by file: the file at or after a time, and the one that follows it. 0, or -1 when there
    // is none. A search that keeps no files returns 1, and leaves the output alone.
    virtual int GetFileInfo(const char* /*startTime*/, RecordFilePosition& /*file*/) { return 1; }
    virtual int GetNextFileInfo(SearchFileRecord& /*file*/) { return 1; }

protected:
    explicit CSearchRecordSessionBase(int sessionId) : m_iSessionId(sessionId) {}

    virtual void TaskStartSearch(const OperTask& task) = 0;

    // The search ends at its next step, and the query under way is not repeated.
    void SetStopFlag();
    // For the derived destructors: returns once the search has ended.
    void EndSearch();

    // A search that was stopped only logs its page.
    void SendPage(const CFileListPage& page, int error) const;

    const int m_iSessionId;
    WPX_Event m_stopFlag;

private:
    void Task_Do(OperTask& task) override;
};
