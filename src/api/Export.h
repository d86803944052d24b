// What the exported functions share. Each runs its body in Guarded, so that no exception reaches the host.
#pragma once

#include "api/VantrelMgr.h"
#include "core/Guarded.h"
#include "core/LastError.h"
#include "core/LibraryRun.h"
#include "core/Log.h"
#include "core/Text.h"

#include <vantrel/vantrel.h>

// Logs why the arguments are refused, and is the export's result.
#define REFUSE_ARGUMENTS(...) (LOG_ERROR(__VA_ARGS__), Fail(QV_ERROR_BAD_ARGUMENT))
#define DESCRIPTIONS_MISSING "INFORMATION pointer ERROR, szClientId:%p,szDevInfo:%p,szServerInfo:%p"
#define SESSION_INVALID "iSession ERROR, iSession:%d"

// An export whose work has no result: 0, unless it throws.
template <class Body>
int Perform(Body body)
{
    return Guarded([&] { return body(), 0; });
}

// An export that starts a transfer, a talk or a device command. Outside a run of the library it is refused:
// before the start nothing would end the work, and during the finish it would be ended at once, its outcome
// never reported.
template <class Body>
int StartBackgroundWork(Body body)
{
    return Guarded([&]() -> int { return CLibraryRun::Runs() ? body() : Fail(QV_ERROR_NO_RESOURCE); });
}

// An export that is an operation of the manager.
template <class Operation, class... Arguments>
int CallManager(Operation operation, Arguments... arguments)
{
    return Guarded([&] { return (SessionManager().*operation)(arguments...); });
}

// An export that is an operation of one session.
template <class Operation, class... Arguments>
int CallSession(int session, Operation operation, Arguments... arguments)
{
    return Guarded([&] { return SessionManager().Forward(session, operation, arguments...); });
}

// An optional text that is empty counts as absent.
inline const char* NullIfEmpty(const char* text)
{
    return IsEmpty(text) ? nullptr : text;
}

// For a buffer that the host gives as a pointer and a size.
inline void WriteText(char* out, size_t size, std::string_view text)
{
    WriteText({out, size}, text);
}
