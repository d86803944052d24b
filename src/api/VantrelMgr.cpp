// The slots, and the life of a session.
#include "api/VantrelMgr.h"

#include "core/Guarded.h"
#include "core/HostCallScope.h"
#include "core/LastError.h"
#include "core/Log.h"
#include "services/DevInfoMgr.h"

namespace {
bool IsSessionIndex(int index)
{
    return index >= 0 && index < QV_MAX_SESSIONS;
}
} // namespace

// Owns a session, and counts it as alive until its destructor has returned.
class CVantrelMgr::CSessionOwner
{
public:
    CSessionOwner(CVantrelMgr& manager, int index)
        : m_manager(manager), m_session(std::make_unique<CVantrel>(
                                  index, std::bind_front(&CVantrelMgr::PostDeviceSwitchTask, &manager)))
    {
        WPX_Guard guard(&m_manager.m_StreamLock);
        ++m_manager.m_liveSessions;
    }

    ~CSessionOwner()
    {
        m_session.reset();
        WPX_Guard guard(&m_manager.m_StreamLock);
        --m_manager.m_liveSessions;
        m_manager.m_sessionDestroyed.NotifyAll();
    }

    CVantrel* Session() const { return m_session.get(); }

private:
    CVantrelMgr& m_manager;
    std::unique_ptr<CVantrel> m_session;
};

void CVantrelMgr::Start()
{
    CDevInfoMgr::GetInstance().SetDeviceSwitchCallBack(
        std::bind_front(&CVantrelMgr::PostDeviceSwitchTask, this));
    Task_Start();
    WPX_Guard guard(&m_StreamLock);
    m_open = true;
}

void CVantrelMgr::Finish()
{
    {
        WPX_Guard guard(&m_StreamLock);
        m_open = false;
    }
    for (int index = 0; index < QV_MAX_SESSIONS; ++index)
        Release(index);

    // The task thread runs until now, since a callback may still hand it a session.
    {
        WPX_Guard guard(&m_StreamLock);
        m_sessionDestroyed.Wait(m_StreamLock, [&]() REQUIRES(m_StreamLock) { return m_liveSessions == 0; });
    }
    Task_Stop();
    TaskQueue().ClearTask();
}

CVantrelMgr::SessionRef CVantrelMgr::MakeSession(int index)
{
    const auto retire = [this](CSessionOwner* retired) {
        std::unique_ptr<CSessionOwner> owner(retired);
        if (CHostCallScope::Active())
            TaskQueue().AddTask(std::move(owner), TaskType::DestroySession);
    };
    const std::shared_ptr<CSessionOwner> owner(new CSessionOwner(*this, index), retire);
    return {owner, owner->Session()};
}

int CVantrelMgr::AllocSession(int* pIndex)
{
    if (!pIndex)
        return -1;

    LOG_INFO("AllocSession start");
    WPX_Guard guard(&m_StreamLock);
    int result = -1;
    for (int index = 0; index < QV_MAX_SESSIONS && result != 0 && m_open; ++index)
    {
        if (m_SteamArray[index])
            continue;
        LOG_INFO("i = %d can use as index", index);
        m_SteamArray[index] = Guarded(SessionRef(), [&] { return MakeSession(index); });
        if (m_SteamArray[index])
        {
            *pIndex = index;
            result = 0;
        }
    }
    LOG_INFO("AllocSession end pIndex = %d", *pIndex);
    return result;
}

int CVantrelMgr::FreeSession(int index)
{
    if (!IsSessionIndex(index))
        return Fail(QV_ERROR_BAD_ARGUMENT);

    LOG_ERROR("FreeSession start iIndex = %d", index);
    Release(index);
    LOG_ERROR("FreeSession end");
    return 0;
}

void CVantrelMgr::Release(int index)
{
    WPX_Guard guard(&m_StreamLock);
    const SessionRef session = std::move(m_SteamArray[index]);
    guard.Release();
    if (!session)
        return;

    // Another call may keep the session alive, but the host hears no more of it.
    LOG_INFO("iIndex = %d", index);
    session->HostCallbacks().Detach();
}

CVantrelMgr::SessionRef CVantrelMgr::GetVantrelObject(int index) const
{
    if (!IsSessionIndex(index))
    {
        SetSDKLastError(QV_ERROR_BAD_ARGUMENT);
        LOG_ERROR("找不到匹配的SessionID.");
        return nullptr;
    }

    WPX_Guard guard(&m_StreamLock);
    SessionRef session = m_SteamArray[index];
    guard.Release();
    if (!session)
        LOG_ERROR("Get Vantrel Object failed. iIndex = %d, use_count = %d", index, 0);
    return session;
}

CVantrelMgr::SessionRef CVantrelMgr::Find(int index, const char* failure) const
{
    SessionRef session = GetVantrelObject(index);
    if (!session)
        LOG_ERROR("%s = %d", failure, index);
    return session;
}

std::vector<CVantrelMgr::SessionRef>
CVantrelMgr::SelectSessions(const std::function<bool(CVantrel&)>& wanted) const
{
    std::vector<SessionRef> sessions;
    WPX_Guard guard(&m_StreamLock);
    for (const SessionRef& session : m_SteamArray)
    {
        if (session && wanted(*session))
            sessions.push_back(session);
    }
    return sessions;
}

// Destroying the payload is all there is to a TaskType::DestroySession.
void CVantrelMgr::Task_Do(OperTask& task)
{
    if (task.m_bTaskType != TaskType::DeviceSwitch)
        return;
    const auto& request = task.Payload<DeviceSwitchTask>();
    StartDeviceSwitch(request.serial, request.channel, request.type);
}

int CVantrelMgr::Conclude(int index, const char* operation, int result)
{
    if (result != -1)
        return 0;
    LOG_ERROR("m_SteamArray[%d]->%s failed.", index, operation);
    return -1;
}
