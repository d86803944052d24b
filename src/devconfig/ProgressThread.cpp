#include "devconfig/ProgressThread.h"

#include "core/Guarded.h"
#include "core/Log.h"

namespace {
constexpr auto kPollPeriod = 1s;
}

bool CProgressThread::Start()
{
    if (IsStopping())
        return true;
    WPX_Guard guard(&m_lock);
    if (m_progressThread.IsJoinable() ||
        m_progressThread.Start("FormatProgress", [this] { DoGetFormatProgressThread(); }))
        return true;
    LOG_ERROR("创建获取格式化进度线程失败！");
    return false;
}

void CProgressThread::Stop()
{
    m_progressEvent.Set();
    WPX_Guard guard(&m_lock);
    m_progressThread.Join();
}

void CProgressThread::DoGetFormatProgressThread()
{
    while (!m_progressEvent.Wait(kPollPeriod))
        Guarded(m_cycle);
    LOG_INFO("获取格式化进度线程执行完毕！");
}
