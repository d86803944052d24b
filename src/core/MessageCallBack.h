#pragma once

#include "core/HostCallback.h"

#include <vantrel/vantrel.h>
#include <wpx.h>

#include <string_view>

// Delivers messages to the host's handler on a pool thread: never on the thread that reports, and never
// under one of its locks.
class CMessageCallBack
{
public:
    static CMessageCallBack& GetInstance() { return WPX_Immortal<CMessageCallBack>(); }

    // A message goes to the handler that is set when it is delivered. Null drops the messages.
    void SetMessageHandler(MessageHandlerFunc handler, void* user) { m_handler.Set(handler, user); }

    // Creates the pool. -1 when there is one already, or none can be had.
    int Setup();
    // Delivers what is pending and destroys the pool. Not to be called by the handler.
    int Teardown();

    // While it refuses, a new message is dropped, and those posted before are still delivered.
    void SetRefusing(bool refusing);

    // Copies the text (null counts as empty) and returns at once; creates the pool when there is none.
    // -1 without a handler or while refusing; 0 without posting when `enable` is false.
    int CallBackMessage(int session, int type, int error, const char* text, bool enable = true);

    // True on a thread of the pool while it is inside the handler.
    static bool InHandler();

private:
    static void MessageWorkProc(void* item);
    bool CreatePool() REQUIRES(m_msgLock);

    CHostCallback<MessageHandlerFunc> m_handler;
    WPX_Mutex m_msgLock;
    WPX_POOL_T* m_pool GUARDED_BY(m_msgLock) = nullptr;
    bool m_refusing GUARDED_BY(m_msgLock) = false;
};

// Posts a message through the process-wide dispatcher.
void SendHostMessage(int session, int type, int error = QV_ERROR_NONE, std::string_view text = {},
                     bool enable = true);
