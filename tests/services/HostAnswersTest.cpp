// The two services that ask the host: for tokens, and for relay addresses.
#include "core/LastError.h"
#include "services/TokenMgr.h"
#include "services/VtmAddrMgr.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

#include <set>

namespace {
using testing::ElementsAre;

// Connects a token pool to a host whose answer a test can replace. Refills may run on another
// thread, hence the atomic counters. The pool is the last member and so is destroyed first, while
// the answer and the event that a request may still use exist.
struct TokenPool : testing::Test
{
    TokenPool()
    {
        // The lambda cannot capture, so the fixture travels as the user pointer.
        pool.SetTokenCallBack(
            [](const char* session, int count, char* out, void* user) {
                auto& self = *static_cast<TokenPool*>(user);
                ++self.requests;
                return self.answer(session, count, out);
            },
            this);
    }

    // Tokens are named "<session>-<number>".
    int Issue(const std::string& session, int count, char* out)
    {
        // For session "a" and a count of 2 this gives {"tokenArray": ["a-1","a-2"]}. The numbers
        // run on across requests and sessions, so a number also tells how many tokens were issued
        // before it.
        std::string text = R"({"tokenArray": [)";
        for (int index = 0; index < count; ++index)
            text += (index ? ",\"" : "\"") + session + "-" + std::to_string(++issued) + '"';
        snprintf(out, QV_TOKEN_ANSWER_SIZE, "%s]}", text.c_str());
        return 0;
    }

    // The token, or else the error.
    std::string Take(const std::string& session = "a")
    {
        // Token and error share one string, so a test can compare either with a single
        // expectation.
        std::string token;
        return pool.GetOneTokenEx(session, token) == 0 ? token : std::to_string(GetSDKLastError());
    }

    std::atomic<int> requests = 0;
    std::atomic<int> issued = 0;
    std::function<int(const char*, int, char*)> answer = std::bind_front(&TokenPool::Issue, this);
    WPX_Event hostMayAnswer;
    CTokenMgr pool;
};

TEST_F(TokenPool, HandsTokensOutInOrderAndRefillsBeforeItRunsDry)
{
    for (int number = 1; number <= 12; ++number)
    {
        EXPECT_EQ(Take(), "a-" + std::to_string(number));
        // Without this wait a refill could still be running when the requests are counted.
        pool.WaitForRefill();
        EXPECT_EQ(requests, number < 8 ? 1 : 2) << "the eighth request finds three tokens";
    }

    std::string token;
    // Two answers of ten less twelve taken leave eight tokens, which Take would find enough.
    EXPECT_EQ(pool.GetOneToken("url", "", "a", token), 0);
    pool.WaitForRefill();
    EXPECT_EQ(requests, 3) << "this form refills below twenty";
}

TEST_F(TokenPool, DropsTokensThatAreOlderThanFiveHours)
{
    Take();
    wpx::JumpClock(5h - 1min);
    EXPECT_EQ(Take(), "a-2");
    wpx::JumpClock(2min);
    // At 5 h 1 min the whole first batch is too old: a-3 to a-10 are dropped unused, and the next
    // answer begins with a-11.
    EXPECT_EQ(Take(), "a-11");
}

TEST_F(TokenPool, NeverGivesOneAccountTheTokensOfAnother)
{
    Take("a");
    // From here on a request for "a" stops before it issues anything, so its tokens are numbered
    // after those of "b"; that is why "b" starts at 11.
    answer = [&](const std::string& session, int count, char* out) {
        if (session == "a")
            hostMayAnswer.Wait();
        return Issue(session, count, out);
    };
    std::string token;
    pool.GetOneToken("url", "", "a", token); // its refill is answered after the account has changed
    EXPECT_EQ(Take("b"), "b-11");
    hostMayAnswer.Set();
    pool.WaitForRefill();

    // Nine tokens of b's first batch are left, so fifteen takes reach beyond it and would bring up
    // any token of "a" that the late answer had put into the pool.
    for (int taken = 0; taken < 15; ++taken)
        EXPECT_THAT(Take("b"), testing::StartsWith("b-"));
}

TEST_F(TokenPool, ServesManyRequestersAtOnceWithATokenEach)
{
    // Sized in advance, so each thread writes to a string of its own; the inner block joins them
    // before the strings are read.
    std::vector<std::string> tokens(64);
    {
        std::vector<std::jthread> requesters;
        requesters.reserve(tokens.size());
        for (std::string& token : tokens)
            requesters.emplace_back([&] { token = Take(); });
    }
    EXPECT_THAT(tokens, testing::Each(testing::StartsWith("a-")));
    EXPECT_EQ(std::set(tokens.begin(), tokens.end()).size(), tokens.size());
}

TEST_F(TokenPool, SaysWhyThereIsNoToken)
{
    // A result of -8 has an error of its own. The other answers report success but yield no token,
    // even where a usable string stands behind an unusable first item.
    const struct
    {
        int result;
        std::string text;
        int error;
    } cases[] = {
        {-8, "", QV_ERROR_TOKEN_EXPIRED},
        {0, "not JSON", QV_ERROR_NO_TOKEN},
        {0, "[1]", QV_ERROR_NO_TOKEN},
        {0, R"({"tokenArray": [""]})", QV_ERROR_NO_TOKEN},
        {0, R"({"tokenArray": [1, "behind a number"]})", QV_ERROR_NO_TOKEN},
        {0, std::string(QV_TOKEN_ANSWER_SIZE, '7'), QV_ERROR_NO_TOKEN}, // no NUL
    };
    for (const auto& each : cases)
    {
        answer = [&](const char*, int, char* out) {
            // Copies no terminating NUL, and the last text fills the buffer to its end, so the
            // pool must not count on finding one.
            std::ranges::copy(each.text, out);
            return each.result;
        };
        EXPECT_EQ(Take(), std::to_string(each.error)) << each.text;
    }

    // An empty session is refused for want of a source even though the callback is set.
    EXPECT_EQ(Take(""), std::to_string(QV_ERROR_NO_TOKEN_SOURCE));
    pool.SetTokenCallBack(nullptr, nullptr);
    EXPECT_EQ(Take(), std::to_string(QV_ERROR_NO_TOKEN_SOURCE));
}

TEST_F(TokenPool, TheOneTokenCallbackCountsOnlyWithoutTheOther)
{
    std::string token = "unchanged";
    EXPECT_EQ(pool.GetTkToken("DOOR", 1, 4, token), -1);
    pool.SetTkTokenCallBack(
        [](const char* serial, int channel, int type, char* out, void*) {
            snprintf(out, QV_TK_TOKEN_SIZE, "%s-%d-%d", serial, channel, type);
            return channel == 0 ? -6 : 0;
        },
        nullptr);
    // The constructor has set the other callback, which takes precedence until it is removed.
    EXPECT_FALSE(pool.UsesTkToken());
    pool.SetTokenCallBack(nullptr, nullptr);
    EXPECT_TRUE(pool.UsesTkToken());

    // For channel 0 the host writes a text but returns -6. The caller gets -1, and the text must
    // not reach the token.
    EXPECT_EQ(pool.GetTkToken("DOOR", 0, 4, token), -1);
    EXPECT_EQ(token, "unchanged");
    EXPECT_EQ(pool.GetTkToken("DOOR", 2, 6, token), 0);
    EXPECT_EQ(token, "DOOR-2-6");
}

TEST(RelayAddresses, AreAppendedWhenTheHostAnswers)
{
    CVtmAddrMgr provider;
    std::vector<VtmAddr> addresses = {{"192.0.2.1", 1}};
    EXPECT_FALSE(provider.SynGetVtmAddr("", 0, addresses));

    // This host answers with the "serial", and returns the "channel".
    provider.SetCallBack([](const char* serial, int channel, char* out) {
        snprintf(out, QV_VTM_ANSWER_SIZE, "%s", serial);
        return channel;
    });
    const std::string answer = R"({"vtmBackups": [{"addr": "localhost", "port": 2}]})";
    EXPECT_FALSE(provider.SynGetVtmAddr(answer, 1, addresses));
    // The host returned 0, so the call succeeds although these answers add no address; the third
    // has an object where a list belongs.
    for (const char* useless : {"not JSON", "[]", R"({"vtmBackups": {"port": 3}})"})
        EXPECT_TRUE(provider.SynGetVtmAddr(useless, 0, addresses));
    EXPECT_TRUE(provider.SynGetVtmAddr(answer, 0, addresses));
    // The earlier address stays in front, and the host name has been resolved to a numeric
    // address.
    EXPECT_THAT(addresses, ElementsAre(VtmAddr{"192.0.2.1", 1}, VtmAddr{"127.0.0.1", 2}));
}
} // namespace
