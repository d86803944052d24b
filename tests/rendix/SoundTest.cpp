#include "TestPort.h"

#include <cstring>

namespace {

TEST(Sound, OnlyThePortThatHasItIsHeardAndAtItsVolume)
{
    // ALSA's default device is made to write what it is given to a file.
    const auto folder = MakeTempFolder();
    WriteFile(folder / "alsa.conf", "pcm.default { type file slave.pcm { type null } format raw file \"" +
                                        (folder / "heard").string() + "\" }");
    setenv("ALSA_CONFIG_PATH", (folder / "alsa.conf").c_str(), 1);
    {
        TestPort loud;
        TestPort quiet;
        loud.PlayPattern();
        quiet.PlayPattern();
        EXPECT_TRUE(Rndx_PlaySound(loud) && Rndx_PlaySound(quiet) && Rndx_SetVolume(quiet, 0x4000));
        EXPECT_EQ(Rndx_GetVolume(quiet), 0x4000);
        quiet.Feed(26);
        ASSERT_TRUE(quiet.Drained());
        loud.Feed(26);
        ASSERT_TRUE(loud.Drained());

        EXPECT_TRUE(Rndx_StopSound());
        quiet.Feed(25);
        ASSERT_TRUE(quiet.Drained());
    }
    unsetenv("ALSA_CONFIG_PATH");

    // One second, in whole blocks, of the 1 kHz tone at a quarter of its level of 8000.
    const std::string heard = ReadFile(folder / "heard");
    std::vector<int16_t> samples(heard.size() / sizeof(int16_t));
    std::memcpy(samples.data(), heard.data(), heard.size());
    ASSERT_EQ(samples.size(), 42 * 1152);
    const auto settled = std::span(samples).last(24000);
    int periods = 0;
    for (size_t index = 1; index < settled.size(); ++index)
        periods += settled[index - 1] < 0 && settled[index] >= 0;
    EXPECT_NEAR(periods, 500, 1);
    EXPECT_NEAR(*std::max_element(settled.begin(), settled.end()), 2000, 100);
}

} // namespace
