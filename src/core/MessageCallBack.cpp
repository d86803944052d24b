#include "core/MessageCallBack.h"

#include "core/Guarded.h"
#include "core/Log.h"
#include "core/Text.h"

#include <memory>
#include <string>

namespace {
constexpr uint32_t kMinPoolThreads = 1;
constexpr uint32_t kMaxPoolThreads = 10000;

struct MessageRecord
{
    int session;
    int type;
    int error;
    std::string text;
    CMessageCallBack* owner;
};

thread_local bool t_inHandler = false;

// Marks the pool thread for as long as it is inside the handler.
class CHandlerScope
{
public:
    CHandlerScope() { t_inHandler = true; }
    ~CHandlerScope() { t_inHandler = false; }
    CHandlerScope(const CHandlerScope&) = delete;
    CHandlerScope& operator=(const CHandlerScope&) = delete;
};
} // namespace

int CMessageCallBack::Setup()
{
    WPX_Guard guard(&m_msgLock);
    return !m_pool && CreatePool() ? 0 : -1;
}

int CMessageCallBack::Teardown()
{
    // The pool drains outside the lock, since the handler may call exports that post. Those make a new pool.
    for (;;)
    {
        WPX_Guard guard(&m_msgLock);
        WPX_POOL_T* const pool = std::exchange(m_pool, nullptr);
        guard.Release();
        if (!pool)
            return 0;
        WPX_ThreadPoolFlex_Destroy(pool);
    }
}

void CMessageCallBack::SetRefusing(bool refusing)
{
    WPX_Guard guard(&m_msgLock);
    m_refusing = refusing;
}

int CMessageCallBack::CallBackMessage(int session, int type, int error, const char* text, bool enable)
{
    if (!m_handler.Get())
        return -1;
    if (!enable)
        return 0;

    return Guarded([&] {
        auto record =
            std::make_unique<MessageRecord>(MessageRecord{session, type, error, TextOrEmpty(text), this});
        LOG_INFO("ThreadPool Work");

        WPX_Guard guard(&m_msgLock);
        if (m_refusing)
            return -1;
        if (!m_pool)
        {
            LOG_INFO("ThreadPoolCreate");
            if (!CreatePool())
                return -1;
        }
        const int result = WPX_ThreadPoolFlex_Work(m_pool, record.get());
        if (result == 0)
            static_cast<void>(record.release()); // now MessageWorkProc's
        return result;
    });
}

bool CMessageCallBack::CreatePool()
{
    m_pool = WPX_ThreadPoolFlex_Create(kMinPoolThreads, kMaxPoolThreads, &MessageWorkProc);
    if (!m_pool)
        LOG_ERROR("MessageCallBack create thread pool failed!\n");
    return m_pool != nullptr;
}

void CMessageCallBack::MessageWorkProc(void* item)
{
    const std::unique_ptr<MessageRecord> record(static_cast<MessageRecord*>(item));
    if (const auto handler = record->owner->m_handler.Get())
    {
        const CHandlerScope scope;
        handler(record->session, record->type, record->error, record->text.c_str());
    }
}

bool CMessageCallBack::InHandler()
{
    return t_inHandler;
}

void SendHostMessage(int session, int type, int error, std::string_view text, bool enable)
{
    CMessageCallBack::GetInstance().CallBackMessage(session, type, error, std::string(text).c_str(), enable);
}
