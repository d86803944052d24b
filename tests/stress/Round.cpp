/*
 * Plays one round, in which threads call the library at random while its clock is hurried and the
 * network fails. RunRound builds the Round, starts MakeWeather, sets up the library and hands over
 * to Storm, which returns once its threads are joined. Callbacks that need the Round get it as
 * their user pointer, count what arrived and now and then take an action themselves. The Round
 * must therefore outlive QV_FiniLib, and RoundOf fails the test if a callback comes after that.
 */
#include "stress/Round.h"

#include "stress/Actions.h"
#include "stress/Dice.h"
#include "support/Waiting.h"

#include <vantrel/vantrel.h>

#include <gtest/gtest.h>

#include <numeric>

namespace {
using std::chrono::milliseconds;

constexpr auto kTick = 10ms;
constexpr auto kLongestStorm = 5s;
// The handler's actions must cause fewer messages than cause them.
constexpr int kMessagesPerAction = 20;
// At 10 ms a tick, a leap comes about every 600 ms.
constexpr int kTicksPerLeap = 60;

// Rounds differ: a crowd on one session finds races, and a calm one lets plays reconnect, switch and end.
struct Round
{
    Scene scene;
    Tally& tally;
    const int threads = 4 + Roll(5);
    const int sessions = AnyOf({1, 3, 6, 12});
    const int longestPause = AnyOf({2, 10, 30}); // milliseconds between a thread's actions
    const int packetsPerAction = AnyOf({10, 150});
    const std::vector<size_t> habits = OneIn(2) ? AnyHabits() : std::vector<size_t>();
    const int ticksPerTrouble = AnyOf({2, 10});
    const int clockSpeed = AnyOf({2, 5, 10});
    const int actions = 200 + Roll(600); // of the threads together
    std::atomic<bool> finished = false;

    void Act(int session, bool inOwnCallback = false)
    {
        TakeAnyAction({scene, tally, session}, habits, inOwnCallback);
    }
};

Round& RoundOf(void* user)
{
    Round& round = *static_cast<Round*>(user);
    EXPECT_FALSE(round.finished.load(std::memory_order_relaxed)) << "a callback after QV_FiniLib";
    return round;
}

void OnMessage(int session, int type, int error, const char* text, void* user)
{
    constexpr std::pair<int, Work> kSuccesses[] = {
        {QV_MSG_PLAY_STARTED, Work::Play},      {QV_MSG_FILE_OPENED, Work::File},
        {QV_MSG_SEARCH_PAGE, Work::SearchPage}, {QV_MSG_TALK_STARTED, Work::Talk},
        {QV_MSG_PTZ_DONE, Work::Command},       {QV_MSG_PLAY_RECONNECTING, Work::Reconnect},
        {QV_MSG_SWITCH_REPORT, Work::Switch},   {QV_MSG_PLAYBACK_ENDED, Work::PlaybackEnd}};
    Round& round = RoundOf(user);
    EXPECT_NE(text, nullptr) << "message " << type << ", error " << error;
    for (const auto& [message, work] : kSuccesses)
        round.tally.AddIf(type == message, work);
    if (!OneIn(kMessagesPerAction))
        return;
    // A message may carry a number that is no session of the round, and then one is drawn. The
    // turn does not pass for one in the session's own callback, so actions that wait for the
    // stream are taken here too.
    round.Act(session >= 0 && session < round.sessions ? session : Roll(round.sessions));
    round.tally.Add(Work::CallFromHandler);
}

void OnSessionEvent(int session, void* user, Work work, int eventsPerAction)
{
    Round& round = RoundOf(user);
    round.tally.Add(work);
    if (!OneIn(eventsPerAction))
        return;
    // The roll can hit the callback's own session as well, always so in a round with one session,
    // so the flag compares the numbers.
    const int target = OneIn(2) ? session : Roll(round.sessions);
    round.Act(target, target == session);
    round.tally.Add(Work::CallFromCallback);
}

// So that the sanitizers see whether the bytes are there.
void Read(const unsigned char* data, unsigned length)
{
    [[maybe_unused]] const volatile unsigned sum = std::accumulate(data, data + length, 0U);
}

void OnData(int session, void* user, int type, const unsigned char* data, unsigned length)
{
    // The bytes are read first because the action that may follow can stop or free the very
    // session they came from.
    Read(data, length);
    OnSessionEvent(session, user, Work::Packet,
                   type == QV_DATA_STREAM ? RoundOf(user).packetsPerAction : kMessagesPerAction);
}

void OnCover(int session, void* user, int /*type*/, const unsigned char* data, unsigned length)
{
    Read(data, length);
    OnSessionEvent(session, user, Work::Cover, kMessagesPerAction);
}

void OnDraw(int session, void* /*deviceContext*/, void* user)
{
    OnSessionEvent(session, user, Work::Picture, RoundOf(user).packetsPerAction);
}

void OnAudio(int /*window*/, void* /*user*/, int /*type*/, const unsigned char* data, unsigned length)
{
    Read(data, length);
}

int OnTokens(const char* /*clientSession*/, int /*count*/, char* out, void* /*user*/)
{
    snprintf(out, QV_TOKEN_ANSWER_SIZE, R"({"tokenArray": ["one", "two", "three"]})");
    return OneIn(20);
}

int OnAuthentication(const char* /*serial*/, int /*channel*/, int /*businessType*/, void* /*user*/)
{
    return OneIn(20);
}

// Fills a gap among the round's sessions, if there is one.
void Allocate(Round& round)
{
    const int session = QV_AllocSession();
    QV_SetDataCallBack(session, &OnData, &OnCover, &round);
    QV_RigisterDrawFun(session, &OnDraw, &round);
    // Actions are rolled only on sessions 0 to sessions - 1, so a higher number would stay
    // allocated without use.
    if (session >= round.sessions)
        QV_FreeSession(session);
}

void Storm(Round& round)
{
    for (int session = 0; session < round.sessions; ++session)
        Allocate(round);

    // This and actionsLeft stand before the threads, whose vector joins them when it is destroyed,
    // while both still exist.
    const auto end = std::chrono::steady_clock::now() + kLongestStorm;
    std::atomic<int> actionsLeft = round.actions;
    std::vector<std::jthread> threads(round.threads);
    for (std::jthread& thread : threads)
    {
        // The seed is drawn on the starting thread, so it does not depend on which thread runs
        // first. Without it, each new thread's dice would start from the clock.
        thread = std::jthread([&, seed = Dice()()] {
            Dice().seed(seed);
            // The threads share one budget, and each that finds it used up takes it one further
            // below zero, which still reads as used up.
            while (actionsLeft.fetch_sub(1, std::memory_order_relaxed) > 0 &&
                   std::chrono::steady_clock::now() < end)
            {
                if (OneIn(6))
                    Allocate(round);
                round.Act(Roll(round.sessions));
                std::this_thread::sleep_for(milliseconds(Roll(round.longestPause)));
            }
        });
    }
}

// Hurries the clock, so that time-outs pass, and disturbs the network.
void MakeWeather(const std::stop_token& stop, Round& round, unsigned seed)
{
    Dice().seed(seed);
    while (!stop.stop_requested())
    {
        std::this_thread::sleep_for(kTick);
        // At clockSpeed 5 the clock jumps 40 ms on top of the 10 ms slept, which makes it five
        // times as fast.
        wpx::JumpClock(OneIn(kTicksPerLeap) ? AnyOf({3s, 6s, 20s}) : kTick * (round.clockSpeed - 1));
        if (OneIn(round.ticksPerTrouble))
            round.scene.Disturb();
    }
}
} // namespace

void RunRound(const std::filesystem::path& folder, Tally& tally)
{
    Round round{Scene(folder), tally};
    // Declared after the round, so it is stopped and joined before the round goes, even if the
    // assertion below returns early. Until then it disturbs the shutdown too.
    const std::jthread weather(&MakeWeather, std::ref(round), Dice()());

    ASSERT_EQ(QV_InitLib(nullptr), 0);
    QV_InitTRVSLib();
    QV_SetMessageHandler(&OnMessage, &round);
    QV_SetFnGetTokenCallBack(&OnTokens, nullptr);
    QV_SetAuthenticationCallBack(&OnAuthentication, nullptr);
    QV_setVoiceTalkCallback(0, &OnAudio, nullptr);
    QV_SetUserCacheDir(folder.c_str());

    Storm(round);

    if (OneIn(2))
        QV_FiniTRVSLib();
    EXPECT_EQ(QV_FiniLib(), 0);
    // Set only after QV_FiniLib has returned, as callbacks may still come while it runs.
    round.finished = true;
    QV_SetMessageHandler(nullptr, nullptr);
}
