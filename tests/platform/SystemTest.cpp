#include "support/Folders.h"

#include <gmock/gmock.h>
#include <keycurve.h>
#include <system.h>
#include <wlog.h>

#include <openssl/x509.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

TEST(System, TheSharedWordIsSeenByAnotherProcess)
{
    const pid_t child = fork(); // before the first use, so that each maps the word itself
    if (child == 0)
    {
        GetSharedSectionWord() = 7;
        _exit(0);
    }
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    EXPECT_EQ(GetSharedSectionWord(), 7);
}

TEST(System, TheProfileFallsBackToTheHome)
{
    unsetenv("USERPROFILE");
    EXPECT_EQ(GetEnvironmentVariableA("USERPROFILE"), HomeFolder());
}

TEST(System, FreeSpaceIsThatOfTheFileSystemUnderThePath)
{
    EXPECT_GT(GetDiskFreeSpaceExA(HomeFolder().string() + "\\not\\there\\yet"), 0U);
    EXPECT_EQ(GetDiskFreeSpaceExA("/proc/not-there"), 0U);
}

TEST(LogFile, NeverGrowsPastItsCap)
{
    const std::string line(1 << 20, 'x');
    for (int i = 0; i < 20; ++i)
        WLOG_Write(3, "PLUG", line.c_str());
    WLOG_Write(3, "PLUG", "the last");
    EXPECT_THAT(ReadFile(LogFilePath()), testing::EndsWith("PLUG the last\n"));
    EXPECT_LT(fs::file_size(LogFilePath()) + fs::file_size(LogFilePath().string() + ".1"), 17U << 20);
}

TEST(Keycurve, MakesAMatchingPairThatFitsTheBuffers)
{
    uint8_t publicKey[KEYCURVE_PUBLIC_KEY_SIZE], privateKey[KEYCURVE_PRIVATE_KEY_CAPACITY];
    uint32_t publicLength = sizeof(publicKey), privateLength = sizeof(privateKey), tooShort = 90;
    ASSERT_EQ(Keycurve_InitLib(0), 0);
    EXPECT_EQ(Keycurve_GeneratePublicAndPrivateKey(publicKey, &tooShort, privateKey, &privateLength), -1);
    ASSERT_EQ(Keycurve_GeneratePublicAndPrivateKey(publicKey, &publicLength, privateKey, &privateLength), 0);
    EXPECT_EQ(Keycurve_FiniLib(), 0);

    using Key = std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)>;
    const uint8_t *publicBytes = publicKey, *privateBytes = privateKey;
    const Key first(d2i_PUBKEY(nullptr, &publicBytes, publicLength), &EVP_PKEY_free);
    const Key second(d2i_AutoPrivateKey(nullptr, &privateBytes, privateLength), &EVP_PKEY_free);
    EXPECT_EQ(publicLength, KEYCURVE_PUBLIC_KEY_SIZE);
    EXPECT_EQ(EVP_PKEY_eq(first.get(), second.get()), 1);
}
