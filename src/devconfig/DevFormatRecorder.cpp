#include "devconfig/DevFormatRecorder.h"

#include "core/Log.h"

namespace {
constexpr uint32_t kToleratedFailures = 9;
constexpr uint32_t kToleratedRepeats = 3;
} // namespace

bool CDevFormatRecorder::needProgress() const
{
    if (status != PollFailed)
        return status == Formatting;
    LOG_INFO("status = %d, retrytimes = %d, lastErrorNoTimes = %d", status, retrytimes, lastErrorNoTimes);
    return !stop && retrytimes <= kToleratedFailures && lastErrorNoTimes <= kToleratedRepeats;
}

void CDevFormatRecorder::NoteProgress(int percent)
{
    if (percent <= 0)
        return;
    progress = percent;
    status = percent >= kComplete ? Done : Formatting;
    LOG_INFO("%s: %d", "当前格式化进度为", percent);
}

void CDevFormatRecorder::NoteFailure(int error, std::string detail)
{
    LOG_INFO("获取进度异常，更新数据状态为-2");
    lastErrorNoTimes = error == lastErrorNo ? lastErrorNoTimes + 1 : 0;
    lastErrorNo = error;
    lastErrorDetail = std::move(detail);
    ++retrytimes;
    status = PollFailed;
}
