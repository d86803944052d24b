// Starting and finishing the library.
#include "api/Export.h"
#include "api/Shutdown.h"
#include "core/HostCallScope.h"
#include "core/LibraryRun.h"
#include "core/MessageCallBack.h"
#include "core/XmlMemory.h"
#include "services/DevInfoMgr.h"
#include "services/LocalConfig_V17.h"
#include "services/SoundConfig.h"
#include "services/StunInfoMgr.h"
#include "services/TokenMgr.h"
#include "services/VtmAddrMgr.h"
#include "talk/TalkFlag.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"
#include "units/NatprobeUnitMgr.h"
#include "units/ParsivoUnit.h"
#include "units/RendixUnitMgr.h"
#include "units/StreamConvert.h"
#include "units/TransUnitMgr.h"
#include "units/VocraUnitMgr.h"

#include <keycurve.h>
#include <quenta.h>
#include <system.h>

#include <openssl/ssl.h>

#include <atomic>
#include <clocale>

namespace {
constexpr std::chrono::milliseconds kRelayResponseDelay = 15s;

std::atomic<bool> g_started = false;

// Held by a start or a finish, so that two of them run one after the other.
struct LifeLock
{
    WPX_Mutex mutex;
};

// A finish waits for every callback to return, and a callback's start would wait for that finish. Both are
// refused there.
template <class Body>
int StartOrStop(Body body)
{
    if (CHostCallScope::Active() || CMessageCallBack::InHandler())
    {
        LOG_ERROR("start or stop of the library called from a callback");
        return Fail(QV_ERROR_WRONG_ORDER);
    }
    const WPX_Guard guard(&WPX_Immortal<LifeLock>().mutex);
    return body();
}

// A unit that does not load says so itself, and the rest of the library works without it.
void LoadUnits(const char* folder)
{
    InitLibPaths(folder);
    CRendixUnitMgr::GetInstance().LoadRendixLib();
    CTransUnitMgr::GetInstance().LoadTransUnitLibByVtdu_WQ(GetWQVtduClientLibByVtduPath().c_str());
    CNatprobeUnitMgr::GetInstance().LoadNatprobeUnitLib(GetNatprobeLibPath().c_str());
    CCorvaUnitMgr::GetInstance().LoadCorvaUnitLib(GetCorvaLibPath().c_str());
    CVocraUnitMgr::GetInstance().LoadVocraUnitLib(GetVocraLibPath().c_str());
    ParsivoUnit::GetInstance().LoadAnalyzeLib();
    CStreamConvert::LoadConvertLib();
    CGetHDSignUnitMgr::GetInstance().LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str());
}

void UnloadUnits()
{
    CTransUnitMgr::GetInstance().UnloadTransUnitLibByVtdu_WQ();
    CNatprobeUnitMgr::GetInstance().UnloadNatprobeUnitLib();
    CCorvaUnitMgr::GetInstance().UnloadCorvaUnitLib();
    CGetHDSignUnitMgr::GetInstance().UnloadGetHDSignUnitLib();
    CVocraUnitMgr::GetInstance().UnloadVocraUnitLib();
    ParsivoUnit::GetInstance().UnloadAnalyzeLib();
    CStreamConvert::UnloadConvertLib();
    CRendixUnitMgr::GetInstance().UnloadRendixLib();
}

// The pair is new for each run, and only the two clients that encrypt with it keep it.
void HandOutKeyPair()
{
    uint8_t publicKey[KEYCURVE_PUBLIC_KEY_SIZE] = {};
    uint8_t privateKey[KEYCURVE_PRIVATE_KEY_CAPACITY] = {};
    uint32_t publicLength = sizeof(publicKey);
    uint32_t privateLength = sizeof(privateKey);
    if (Keycurve_GeneratePublicAndPrivateKey(publicKey, &publicLength, privateKey, &privateLength) != 0)
        return;

    const CorvaKeyPair pair{reinterpret_cast<const char*>(publicKey), static_cast<int32_t>(publicLength),
                            reinterpret_cast<const char*>(privateKey), static_cast<int32_t>(privateLength)};
    ClientApi::config_self_key(pair.publicKey, pair.publicLength, pair.privateKey, pair.privateLength);
    if (const auto& setKeys = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_SetClientPublicAndPrivateKey)
        setKeys(&pair);
    OPENSSL_cleanse(privateKey, sizeof(privateKey));
}

int Start(const char* folder)
{
    std::setlocale(LC_ALL, "");
    CreateSDKLastError();
    if (g_started)
        return Fail(QV_ERROR_WRONG_ORDER);
    if (WPX_Init() != 0)
        return Fail(QV_ERROR_RUNTIME_START);

    // Before any sibling library uses OpenSSL: its exit handler would free it under our threads.
    OPENSSL_init_ssl(OPENSSL_INIT_NO_ATEXIT, nullptr);
    CreateMemoryIncreaseHandle();
    CTokenMgr::GetInstance();
    CStunInfoMgr::GetInstance();
    CVtmAddrMgr::GetInstance();
    CMessageCallBack::GetInstance().Setup();

    LoadUnits(folder);
    OPENSSL_init_ssl(OPENSSL_INIT_LOAD_SSL_STRINGS | OPENSSL_INIT_LOAD_CRYPTO_STRINGS, nullptr);
    SoundConfig::GetInstance().LoadLocalSoundConfig();
    if (const auto& setLogPrint = CCorvaUnitMgr::GetInstance().GetCorvaAPI().Corva_setLogPrint)
        setLogPrint(/*enable=*/1, /*toFile=*/1);
    Keycurve_InitLib(0);
    HandOutKeyPair();
    ClientApi::config_vtdu_rsp_delay(kRelayResponseDelay.count());

    SessionManager().Start();
    SetTalking(false); // a process that died in a talk leaves the flag set
    g_started = true;

    // Background work may start from here on, and what was asked for before starts now.
    CLibraryRun::Set(true);
    CDevInfoMgr::GetInstance().ResumeCheck();
    CStunInfoMgr::GetInstance().ResumeDetection();
    return 0;
}

void StopBackgroundWork()
{
    StopTransfers();
    StopVoiceTalk();
    StopDeviceCommands();
    CDevInfoMgr::GetInstance().StopCheck();
    CStunInfoMgr::GetInstance().StopDetection();
    CTokenMgr::GetInstance().WaitForRefill();
}

int Finish()
{
    if (!g_started)
        return -1;

    // Nothing may be inside a sibling library when it is unloaded, the message handler included. Once the run
    // mark is cleared no new work starts, but a handler that found it set just before may still be starting
    // some while the first round passes. The second round, after the last message, ends that too.
    CMessageCallBack& messages = CMessageCallBack::GetInstance();
    CLibraryRun::Set(false);
    SessionManager().Finish();
    StopBackgroundWork();
    messages.SetRefusing(true);
    messages.Teardown();
    StopBackgroundWork();

    Keycurve_FiniLib();
    SoundConfig::GetInstance().SaveLocalSoundConfig();
    UnloadUnits();
    messages.SetRefusing(false);
    g_started = false;

    FreeSDKLastError();
    ClearSDKLastErrorMsg();
    FreeMemoryIncreaseHandle();
    WPX_Fini();
    return 0;
}
} // namespace

int QV_InitLib(const char* libraryFolder)
{
    return Guarded([&] { return StartOrStop([&] { return Start(libraryFolder); }); });
}

int QV_FiniLib()
{
    return Guarded([] { return StartOrStop(Finish); });
}

int QV_InitTRVSLib()
{
    Guarded([] { return CLocalConfig_V17::GetInstance().GetLocalConfig(); });
    return 0;
}

int QV_FiniTRVSLib()
{
    Guarded([] {
        CCorvaUnitMgr::GetInstance().setStopSend();
        StopDeviceCommands();
        LOG_INFO("StopCheck start");
        CDevInfoMgr::GetInstance().StopCheck();
        LOG_INFO("StopCheck end");
    });
    return 0;
}
