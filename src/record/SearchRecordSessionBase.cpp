#include "record/SearchRecordSessionBase.h"

#include "core/Log.h"
#include "core/MessageCallBack.h"
#include "units/CorvaUnitMgr.h"

void CSearchRecordSessionBase::StopSearch()
{
    TaskQueue().ClearTask();
    TaskQueue().AddTask(TaskType::StopSearch);
}

void CSearchRecordSessionBase::SetStopFlag()
{
    CCorvaUnitMgr::GetInstance().setStopSend();
    m_stopFlag.Set();
}

void CSearchRecordSessionBase::EndSearch()
{
    SetStopFlag();
    TaskQueue().ClearTask();
    Task_Stop();
}

void CSearchRecordSessionBase::SendPage(const CFileListPage& page, int error) const
{
    if (m_stopFlag.IsSet())
        LOG_INFO("Search stopped, page not sent: %s", page.Text().c_str());
    else
        SendHostMessage(m_iSessionId, QV_MSG_SEARCH_PAGE, error, page.Text());
}

void CSearchRecordSessionBase::Task_Do(OperTask& task)
{
    if (task.m_bTaskType == TaskType::StartSearch)
        TaskStartSearch(task);
    else if (task.m_bTaskType == TaskType::StopSearch)
        SetStopFlag();
}
