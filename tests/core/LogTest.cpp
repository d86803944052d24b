/*
 * Checks what the log writes and what the last error remembers. LogCapture collects the lines, so
 * whole texts can be compared, line breaks included. The log switch holds for the whole process
 * and is turned on again after use, whereas the last error belongs to a thread.
 */
#include "core/Log.h"

#include "core/LastError.h"
#include "support/Folders.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

#include <thread>

using testing::ContainsRegex;

namespace {
// The function type in the signature and the lambda inside make the compiler's name for the writer
// long; the log has to reduce it to CWriter::Write, even for the line from the lambda.
struct CWriter
{
    static std::function<void(int)> Write(const std::string&)
    {
        LOG_TRACE("one");
        LOG_INFO("two %d", 2);
        [] { LOG_ERROR("three"); }();
        return {};
    }
};
} // namespace

TEST(Log, ALineNamesItsProcessLevelWriterAndSourceLine)
{
    const LogCapture log;
    CWriter::Write("");
    EXPECT_THAT(log.Text(), ContainsRegex("^\\[[0-9]+\\] QV   TRACE \t<CWriter::Write>\t<[0-9]+>,one\n"
                                          "\\[[0-9]+\\] QV   INFO \t<CWriter::Write>\t<[0-9]+>,two 2\n"
                                          "\\[[0-9]+\\] QV   ERROR\t<CWriter::Write>\t<[0-9]+>,three\n$"));
    EXPECT_THAT(ReadFile(LogFilePath()), ContainsRegex(" 5 PLUG .*three\n"));
}

TEST(Log, ALineThatDoesNotFitBecomesItsFormatAndAStatisticsLineIsCut)
{
    const LogCapture log;
    const std::string longest(20477, 'a');
    WriteLogInfo("%s", longest.c_str());
    // One character more than the line before no longer fits, so the bare format "%sb" is logged,
    // without a line break. The statistics line of 20480 characters is cut to 20479 and loses its
    // d.
    WriteLogInfo("%sb", longest.c_str());
    WriteStatLog("%sbcd", longest.c_str());
    EXPECT_EQ(log.Text(), longest + "\n%sb" + longest + "bc");
}

TEST(Log, TheSwitchSilencesAllButTheStatistics)
{
    const LogCapture log;
    SetLogSwitch(false);
    LOG_ERROR("error");
    WriteLogInfo("info");
    WriteStatLog("statistics");
    SetLogSwitch(true);
    EXPECT_EQ(log.Text(), "statistics");
}

TEST(Log, NoSecretIsShownInFullHoweverShort)
{
    EXPECT_EQ(Masked("0123456789abcdef"), "012345***");
    EXPECT_EQ(Masked("ABCDEF"), "ABC***");
    EXPECT_EQ(Masked("A"), "***");
}

TEST(LastError, BelongsToTheThreadThatSetIt)
{
    EXPECT_EQ(Fail(-100, "In function %s", "here"), -1);
    // A new thread starts with no error, and the 7 that it sets must not reach the thread that
    // holds -100.
    std::thread([] {
        EXPECT_EQ(GetSDKLastError(), 0);
        EXPECT_EQ(GetSDKLastErrorMsg(), "");
        Fail(7, "other");
    }).join();
    EXPECT_EQ(GetSDKLastError(), -100);
    EXPECT_EQ(GetSDKLastErrorMsg(), "In function here");
}

TEST(LastError, StoresNothingWhileItsSlotIsFreedAndStartsAfresh)
{
    Fail(5, "old");
    FreeSDKLastError();
    ClearSDKLastErrorMsg();
    // Dropped, as there is no slot: neither this 6 nor the old 5 shows up after the next create. A
    // create on an existing slot keeps its value, as the 9 below shows.
    SetSDKLastError(6);
    EXPECT_EQ(GetSDKLastError(), 0);

    CreateSDKLastError();
    EXPECT_EQ(GetSDKLastError(), 0);
    EXPECT_EQ(GetSDKLastErrorMsg(), "");
    SetSDKLastError(9);
    CreateSDKLastError();
    EXPECT_EQ(GetSDKLastError(), 9);
}

TEST(LastError, DecidesWhetherAStreamIsTriedAgain)
{
    for (const auto& [code, retry] :
         {std::pair{0, true}, {10120, true}, {10121, false}, {801, false}, {26106, false}})
    {
        SetSDKLastError(code);
        EXPECT_EQ(NeedRetryStream(), retry) << code;
    }
}
