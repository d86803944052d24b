// The stress run. VANTREL_STRESS_SEED and VANTREL_STRESS_SECONDS choose its seed and its length.
#include "host/Host.h"
#include "stress/Dice.h"
#include "stress/Holdings.h"
#include "stress/Round.h"
#include "stress/Scene.h"
#include "support/Folders.h"
#include "support/Waiting.h"

#include <unistd.h>

#include <iostream>

namespace {
using Clock = std::chrono::steady_clock;

constexpr unsigned kUsualSeconds = 10;
constexpr int kWarmUpRounds = 2;
constexpr std::chrono::seconds kLongestRound = 3min;
constexpr auto kLongestOvertime = 10min;
// What is set up at its first use, which can be a late one, and what the allocator keeps for its threads.
constexpr size_t kHeapAllowance = 2 << 20;

unsigned Setting(const char* name, unsigned absent)
{
    const char* text = getenv(name);
    return text ? std::stoul(text) : absent;
}

void RunCheckedRound(const std::filesystem::path& folder, Tally& tally, const Holdings& idle)
{
    // A round that hangs ends the process by this signal, at which a debugger can stop.
    alarm(kLongestRound.count());
    RunRound(folder, tally);
    alarm(0);

    // The system lists a thread for a moment after it has been joined.
    EXPECT_TRUE(Eventually([&] { return Holdings::Now().threads == idle.threads; })) << Holdings::Now();
    EXPECT_EQ(Holdings::Now().descriptors, idle.descriptors);
}

TEST(Stress, TheLibrarySurvivesARecklessHostAndGivesEverythingBack)
{
    const unsigned seed = Setting("VANTREL_STRESS_SEED", std::random_device()());
    std::cout << "VANTREL_STRESS_SEED=" << seed << ", the log is " << LogFilePath() << std::endl;
    Dice().seed(seed);

    const std::filesystem::path folder = MakeTempFolder();
    Scene::Prepare(folder);
    create_directories(HomeFolder() / "OrrelinConfig");
    // Nothing is to be heard, and listing the machine's sound devices takes seconds under a sanitizer.
    WriteFile(folder / "alsa.conf", "pcm.default { type null }\n");
    setenv("ALSA_CONFIG_PATH", (folder / "alsa.conf").c_str(), 1);

    // The sanitizers start a thread of their own with our first, and this one stays so that the count is
    // sure.
    std::promise<void> over;
    const std::jthread first([done = over.get_future()] { done.wait(); });
    const std::promise<void> endsFirst = std::move(over);
    const Holdings idle = Holdings::Now();
    std::cout << "At first: " << idle << std::endl;

    // The library and what it is built on keep their tables, keys and caches, so the heap counts from here.
    Tally tally;
    const auto end = Clock::now() + std::chrono::seconds(Setting("VANTREL_STRESS_SECONDS", kUsualSeconds));
    int rounds = 0;
    for (; rounds < kWarmUpRounds; ++rounds)
        RunCheckedRound(folder, tally, idle);
    const Holdings warm = Holdings::Now();
    std::cout << "Warmed up: " << warm << std::endl;

    // A busy machine goes on until every common kind of work has succeeded.
    do
    {
        RunCheckedRound(folder, tally, idle);
        ++rounds;
    } while (!HasFailure() && Clock::now() < (tally.HasAllCommonWork() ? end : end + kLongestOvertime));

    const Holdings last = Holdings::Now();
    std::cout << "At last: " << last << '\n' << rounds << " rounds: " << tally << std::endl;
    EXPECT_TRUE(tally.HasAllCommonWork());
    if (Holdings::kHeapIsCounted)
        EXPECT_LE(last.heapBytes, warm.heapBytes + kHeapAllowance);
}
} // namespace
