/*
 * Checks how a unit loads a library, counts its references, connects its functions and gives all
 * of this up again. A mock unit with its own log texts shows the order of the steps, and a library
 * of refusing clients shows how three real units differ when a start fails. The remaining tests
 * cover the library paths, which the loads depend on, and the machine signature with its
 * fallbacks.
 */
#include "units/Unit.h"

#include "core/Crypto.h"
#include "core/LastError.h"
#include "support/Folders.h"
#include "support/LogCapture.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"
#include "units/NatprobeUnitMgr.h"
#include "units/VocraUnitMgr.h"

#include <gmock/gmock.h>

using testing::MatchesRegex;

namespace {
// A name that the library does not export, so its entry in the table must stay null after a load
// that succeeds.
extern "C" int NotInTheLibrary();

class CTestUnit : public CUnit
{
public:
    // `api` is not yet constructed when the base class receives it, so CUnit's constructor may
    // keep the reference but not use the table.
    CTestUnit() : CUnit(kDescription, api) { InitLibPaths(LibFolder().c_str()); }

    using CUnit::Load;
    using CUnit::Unload;
    MOCK_METHOD(bool, Initialize, (), (override));
    MOCK_METHOD(void, Finish, (), (override));

    struct : CFunctionTable
    {
        UNIT_FUNCTION(NotInTheLibrary);
        UNIT_FUNCTION(HD_GetHDSign);
    } api;

private:
    // Short texts, so that a whole log can be matched. The number in the texts about loading and
    // unloading is the count of references.
    static constexpr UnitDescription kDescription{.loaderName = "Load",
                                                  .unloaderName = "Unload",
                                                  .loadError = QV_ERROR_LOAD_HOSTMARK,
                                                  .alreadyLoaded = {"again %d"},
                                                  .loadFailed = {"failed %d", LogLevel::Error},
                                                  .loaded = {"loaded %d"},
                                                  .notLoaded = {"absent %d"},
                                                  .released = {"released %d"},
                                                  .unloaded = {"unloaded %d"}};
};
} // namespace

TEST(LibPaths, AreBuiltFromTheFolderAndNeverCut)
{
    const std::string longest(260, 'f');
    // Slashes become backslashes, and a separator is added only if the folder does not end with
    // one. Two backslashes at the end are kept as they are.
    const std::pair<const char*, std::string> cases[] = {
        {"C:/libs/", "C:\\libs\\Rendix.dll"},
        {"libs\\\\", "libs\\\\Rendix.dll"},
        {"/", "\\Rendix.dll"},
        {nullptr, "Rendix.dll"}, // the library's own file is not loaded here
        {"", "Rendix.dll"},
        {longest.c_str(), longest + "\\Rendix.dll"},
    };
    for (const auto& [folder, path] : cases)
    {
        InitLibPaths(folder);
        EXPECT_EQ(GetRendixLibPath(), path);
    }
    // The last folder is still set. Its path to Rendix.dll has 260 + 1 + 10 = 271 characters and
    // is given whole; the longer name gives an empty text instead of a cut one.
    EXPECT_EQ(GetAnalyzeClientLibPath(), ""); // one character more
}

TEST(Unit, StaysLoadedUntilTheLastReferenceIsGivenBack)
{
    testing::StrictMock<CTestUnit> unit;
    const std::string path = GetGetHDSignLibPath();
    const LogCapture log;
    // Two loads must initialise once: a second call would fail the test.
    EXPECT_CALL(unit, Initialize).WillOnce(testing::Return(true));
    EXPECT_TRUE(unit.Load(path.c_str()) && unit.Load(path.c_str()) && unit.Unload());
    EXPECT_TRUE(unit.IsLoaded() && unit.api.HD_GetHDSign);
    EXPECT_FALSE(unit.api.NotInTheLibrary);

    // Finish must run while the functions are still connected, since a real unit calls its library
    // there.
    EXPECT_CALL(unit, Finish).WillOnce([&] { EXPECT_TRUE(unit.api.HD_GetHDSign); });
    // The first call gives back the last reference. The second finds nothing loaded, which is
    // logged but counts as success.
    EXPECT_TRUE(unit.Unload() && unit.Unload());
    EXPECT_FALSE(unit.IsLoaded() || unit.api.HD_GetHDSign);
    EXPECT_THAT(log.Text(),
                MatchesRegex(".*,loaded 1\n.*,again 2\n.*,released 1\n.*,unloaded 0\n.*,absent 0\n"));
}

// The strict mock fails on any call that is not expected, so this also shows that Finish is not
// called after an initialisation that failed.
TEST(Unit, AFailedLoadOrInitialisationLeavesNothingLoaded)
{
    testing::StrictMock<CTestUnit> unit;
    const LogCapture log;
    EXPECT_FALSE(unit.Load("missing\\libhostmark.dll"));
    EXPECT_FALSE(unit.Load(""));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_LOAD_HOSTMARK);
    EXPECT_TRUE(log.Contains(",failed 2\n"));

    EXPECT_CALL(unit, Initialize).WillOnce(testing::Return(false));
    EXPECT_FALSE(unit.Load(GetGetHDSignLibPath().c_str()));
    EXPECT_FALSE(unit.IsLoaded() || unit.api.HD_GetHDSign || unit.InitCount() != 0);
}

// The clients refuse in different ways: Stun_Init by returning 0, the two others by returning 1.
// The talk unit records the error but stays loaded.
TEST(Unit, OfTheClientsThatRefuseToStartOnlyTheTalkClientStaysLoaded)
{
    CCorvaUnitMgr corva;
    EXPECT_FALSE(corva.LoadCorvaUnitLib(REFUSING_CLIENTS) || corva.IsLoaded());

    CNatprobeUnitMgr stun;
    EXPECT_FALSE(stun.LoadNatprobeUnitLib(REFUSING_CLIENTS) || stun.IsLoaded());
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_STUN_INIT);
    EXPECT_FALSE(stun.GetNatprobeAPI().Stun_Init);

    CVocraUnitMgr talk;
    EXPECT_TRUE(talk.LoadVocraUnitLib(REFUSING_CLIENTS) && talk.GetVocraAPI().VOCRACLN_InitLib);
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_TALK_INIT);
    talk.UnloadVocraUnitLib();
    // The library has no function that ends the talk client, and unloading reports that.
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_INIT_FUNCTION_MISSING);
}

TEST(MachineSignature, IsStableAndFallsBackToWhatTheLibraryStillTells)
{
    auto& unit = CGetHDSignUnitMgr::GetInstance();
    InitLibPaths(LibFolder().c_str());
    ASSERT_TRUE(unit.LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str()));
    const std::string signature = GetHDSign().value_or("");
    EXPECT_THAT(signature, MatchesRegex("[0-9a-f]{32}"));
    EXPECT_EQ(GetHDSign(), signature);
    EXPECT_NE(unit.GetComputerName(), std::nullopt);

    // Cleared so that the check below can show that falling back sets no error code.
    SetSDKLastError(0);
    unit.GetHostmarkAPI().HD_GetHDSign.Set([](char*) { return 1; });
    const LogCapture log;
    const std::string fallback =
        Md5Text(unit.GetHDSerial().value_or("") + "|" + unit.GetMACAddr().value_or(""));
    EXPECT_EQ(GetHDSign(), fallback);
    EXPECT_EQ(GetSDKLastError(), 0);
    EXPECT_TRUE(log.Contains("调用HD_GetHDSign接口出错"));
    // The signature identifies the machine, so it must not get into the log.
    EXPECT_FALSE(log.Contains(fallback));

    unit.UnloadGetHDSignUnitLib();
    // Without the library, serial number and address are both empty, which leaves just the
    // separator to be hashed.
    EXPECT_EQ(GetHDSign(), Md5Text("|"));
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_FUNCTION_MISSING);
}
