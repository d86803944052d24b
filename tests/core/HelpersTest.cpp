/*
 * Checks the small helpers on which the rest of the core rests, each test calling one group
 * directly and comparing exact results. Several checks add or concatenate the results of calls
 * that must each give zero or an empty string, so one comparison covers them together. The time
 * zone and the last error outlive a call, so the tests that depend on them set them first. The
 * timer test moves a test clock instead of sleeping.
 */
#include "core/Address.h"
#include "core/AuthenticationCallBack.h"
#include "core/CostTimer.h"
#include "core/Crypto.h"
#include "core/Files.h"
#include "core/Guid.h"
#include "core/Json.h"
#include "core/LastError.h"
#include "core/Text.h"
#include "core/TimePrint.h"
#include "core/TimeText.h"
#include "core/XmlMemory.h"
#include "support/Folders.h"
#include "support/LogCapture.h"

#include <gmock/gmock.h>

using namespace std::string_literals;
using testing::ContainsRegex;
using testing::MatchesRegex;
namespace fs = std::filesystem;

TEST(Text, AFixedFieldAlwaysEndsAndSaysWhenItWasCut)
{
    char field[4];
    EXPECT_FALSE(CopyText(field, "abcd"));
    EXPECT_STREQ(field, "abc");
    EXPECT_TRUE(CopyText(field, "x"));
    // The bytes behind the new text are zeroed as well, so the "bc" of the earlier copy does not
    // stay in the field.
    EXPECT_EQ(std::string(field, sizeof(field)), "x\0\0\0"s);
    const char full[] = {'a', 'b'};
    EXPECT_EQ(FieldText(full), "ab");
}

TEST(Text, SurvivesTheCodePagesAndLosesOnlyWhatIsInvalid)
{
    EXPECT_EQ(Utf8ToAnsiString(AnsiToUtf8String("门前 😀").c_str()), "门前 😀");
    EXPECT_EQ(Utf8ToAnsiString("a\xFFz"), "a\uFFFDz");
    EXPECT_EQ(AnsiToUtf8(""), nullptr);
    EXPECT_EQ(Utf8ToAnsiString(nullptr) + AnsiToUtf8String(nullptr), "");
}

TEST(TimeText, IsLocalTimeInBothDirections)
{
    // One hour ahead of UTC in winter, two in summer. Read as UTC, 23:59:59 on 31 January would be
    // 1706745599; the expected 1706741999 is 3600 less, so the Z in the text does not make it UTC.
    setenv("TZ", "CET-1CEST,M3.5.0,M10.5.0/3", 1);
    tzset();
    for (const auto& [text, seconds] :
         {std::pair{"20240131T235959Z", 1706741999}, {"20240701T120000Z", 1719828000}})
    {
        EXPECT_EQ(ConvertTimeFormat(text), seconds);
        EXPECT_EQ(ConvertTimeFormatReverse(seconds), text);
    }
    EXPECT_EQ(ConvertTimeFormat(nullptr), 0);
    EXPECT_EQ(ConvertTimeFormatReverse(-1), "");
    // Hour 24 and minute 60 are accepted and carried over: 31 January 24:60 is 1 February 01:00.
    // The text may stop after the hour.
    EXPECT_EQ(MakeTime(2024, 1, 31, 24, 60, 0), ConvertTimeFormat("20240201T01"));
    EXPECT_EQ(MakeTime(1989, 1, 1, 0, 0, 0) + MakeTime(2039, 1, 1, 0, 0, 0) + MakeTime(2024, 1, 1, 25, 0, 0),
              0);
    // A field of a stream that is all ones, read as a signed number.
    EXPECT_EQ(
        MakeTime(2024, 1, 1, -1, 0, 0) + MakeTime(2024, 1, 1, 0, -1, 0) + MakeTime(2024, 1, 1, 0, 0, -1), 0);
    unsetenv("TZ");
    tzset();
}

TEST(Address, ResolvesToIpv4Only)
{
    // Cleared first, because the check for 0 below shows that an IPv6 address, an empty name and
    // null give an empty answer without setting a code.
    SetSDKLastError(0);
    EXPECT_EQ(GetIpAddress("192.0.2.7"), "192.0.2.7");
    EXPECT_EQ(GetIpAddress("localhost"), "127.0.0.1");
    EXPECT_EQ(GetIpAddress("::1") + GetIpAddress("") + GetIpAddress(nullptr), "");
    EXPECT_EQ(GetSDKLastError(), 0);
    EXPECT_EQ(GetIpAddress("not a name"), "");
    EXPECT_EQ(GetSDKLastError(), QV_ERROR_RESOLVE);
}

TEST(Guid, IsNewEachTime)
{
    EXPECT_THAT(CreateGUID(), MatchesRegex("[0-9A-F]{8}-[0-9A-F]{4}-[0-9a-f]{4}-[0-9A-F]{4}-[0-9A-F]{12}"));
    EXPECT_NE(CreateGUID(), CreateGUID());
}

TEST(Crypto, BothBase64CodecsAgreeButOnlyOursForgives)
{
    // Lengths 0 to 3 need no, two, one and no padding signs; the last row adds a zero byte and the
    // characters + and /.
    for (const auto& [data, text] : {std::pair{""s, ""s},
                                     {"a", "YQ=="},
                                     {"ab", "YWI="},
                                     {"abc", "YWJj"},
                                     {"\xFB\xFF\0\x80"s, "+/8AgA=="}})
    {
        EXPECT_EQ(Base64Encode(data), text);
        EXPECT_EQ(Base64EncodeEx(data), text);
        EXPECT_EQ(Base64Decode(text), data);
        EXPECT_EQ(Base64DecodeEx(text), data);
    }
    EXPECT_EQ(Base64Decode("YW J\nj!"), "abc");
    // The two missing characters count as zero bits, and the group still yields three bytes.
    EXPECT_EQ(Base64Decode("YQ"), "a\0\0"s);
    for (const char* text : {"YW!j", "YQ", "Y===", "YQ==YQ==", "===="})
        EXPECT_EQ(Base64DecodeEx(text), std::nullopt) << text;
}

TEST(Crypto, OnlyTheRightKeyOpensAnUntouchedText)
{
    const std::string plain(200, 'p');
    std::string sealed = AESEncrypt(plain, "key");
    EXPECT_NE(sealed, AESEncrypt(plain, "key"));
    EXPECT_EQ(AESDecrypt(sealed, "key"), plain);
    // A wrong key, a text of only three decoded bytes and one that is not Base64 give an empty
    // string.
    EXPECT_EQ(AESDecrypt(sealed, "other") + AESDecrypt("YWJj", "key") + AESDecrypt("?", "key"), "");
    // Puts a different character of the Base64 alphabet there whatever stood before, so the text
    // still decodes and the change itself has to be noticed.
    sealed[40] = sealed[40] == 'A' ? 'B' : 'A';
    EXPECT_EQ(AESDecrypt(sealed, "key"), "");

    EXPECT_EQ(Md5Text("abc"), "900150983cd24fb0d6963f7d28e17f72");
    EXPECT_EQ(DoubleMd5Text("abc"), "ec0405c5aef93e771cd80e0db180b88b");
}

TEST(Crypto, ALinkIsEncryptedOnlyWhenTheDeviceListsIt)
{
    EXPECT_TRUE(SupportEcdh("1,3", EcdhLink::Talk));
    // Empty entries are passed over, but an entry has to match as a whole: " 1" with its space
    // does not count as 1.
    EXPECT_TRUE(SupportEcdh(",,1", EcdhLink::Live));
    EXPECT_FALSE(SupportEcdh("1,3,22", EcdhLink::Playback));
    EXPECT_FALSE(SupportEcdh(" 1", EcdhLink::Live));
}

TEST(Authentication, AllowsOnlyWhatTheHostAllows)
{
    CAuthenticationCallBack holder;
    EXPECT_FALSE(holder.Authenticate("A", 0, 0));
    holder.SetCallBack([](const char*, int channel, int, void*) { return channel; }, nullptr);
    EXPECT_TRUE(holder.Authenticate("A", 0, 0));
    EXPECT_FALSE(holder.Authenticate("A", 1, 0));
}

TEST(Files, ATextIsReadWhateverItsEncoding)
{
    const fs::path file = MakeTempFolder() / "text";
    EXPECT_EQ(ReadFileToString(file), "");
    // The same text as UTF-8, with a byte order mark, ended by a zero byte, and as little-endian
    // UTF-16 with and without its mark. A literal is split after its mark because the letters a
    // and b would be read as more hex digits.
    for (const std::string& bytes : {"ab门"s,
                                     "\xEF\xBB\xBF"
                                     "ab门"s,
                                     "ab门\0rest"s,
                                     "\xFF\xFE"
                                     "a\0b\0\xE8\x95"s,
                                     "a\0b\0\xE8\x95"s})
    {
        WriteFile(file, bytes);
        EXPECT_EQ(ReadFileToString(file), "ab门");
    }
}

TEST(Files, AReplacementIsWholeOrLeavesNothingBehind)
{
    const fs::path folder = MakeTempFolder();
    const std::string large(200000, 'n');
    WriteFile(folder / "store", "old");
    ASSERT_TRUE(ReplaceFileContent(folder.string() + "\\store", large, WPX_ATTR_OWNER_ONLY));
    EXPECT_EQ(ReadWholeFile(folder / "store"), large);
    EXPECT_EQ(fs::status(folder / "store").permissions(), fs::perms::owner_read | fs::perms::owner_write);

    fs::create_directory(folder / "taken");
    EXPECT_FALSE(ReplaceFileContent(folder / "taken", "new"));
    EXPECT_FALSE(ReplaceFileContent(folder / "missing" / "store", "new"));
    // Just "store" and "taken" remain, so neither the success nor the failures leave a temporary
    // file.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 2);
}

TEST(Json, DeepNestingIsAParseFailureEvenOnASmallStack)
{
    WPX_Thread thread;
    const auto parse = [] {
        Json::Value root;
        // 60 levels parse and 999 are refused with false; neither may exhaust the 256 KiB
        // (0x40000) given to this thread.
        EXPECT_TRUE(ParseJson(std::string(60, '[') + std::string(60, ']'), root));
        EXPECT_FALSE(ParseJson(std::string(999, '[') + std::string(999, ']'), root));
        EXPECT_FALSE(ParseJson("", root));
        ASSERT_TRUE(ParseJson(R"({"b":1,"a":"x"})", root));
        EXPECT_EQ(WriteJson(root), "{\"a\":\"x\",\"b\":1}\n");
        EXPECT_EQ(WriteStyledJson(root), "{\n   \"a\" : \"x\",\n   \"b\" : 1\n}\n");
    };
    ASSERT_TRUE(thread.Start("parse", parse, 0x40000));
}

TEST(XmlMemory, TheSlotIsMadeAndFreedOnce)
{
    EXPECT_EQ(CreateMemoryIncreaseHandle(), 0);
    EXPECT_EQ(CreateMemoryIncreaseHandle(), 1);
    EXPECT_EQ(GetMemoryIncrease(), 0);
    EXPECT_EQ(FreeMemoryIncreaseHandle(), 0);
    EXPECT_EQ(FreeMemoryIncreaseHandle(), 1);
}

TEST(Timers, ReportTheirStepsAndScopes)
{
    const LogCapture log;
    CCostTimer timer;
    EXPECT_EQ(timer.ToJson(), "{}\n");
    {
        const CTimePrint scope("open");
        timer.BeginStep("time");
        timer.BeginStep("o_w");
        wpx::JumpClock(250s);
        timer.EndStep("o_w");
        // Begun again and left open, "o_w" loses its first 250 seconds and is reported as 0.
        timer.BeginStep("o_w");
        timer.EndStep("time");
        timer.EndStep("never begun");
    }
    EXPECT_THAT(timer.ToJson(), MatchesRegex("\\{\"o_w\":0,\"time\":25[0-9]{4}\\}\n"));
    EXPECT_THAT(log.Text(), ContainsRegex("Cost time <open>: 25[0-9]{4} ms"));
}
