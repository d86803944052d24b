/*
 * Checks that messages posted to CMessageCallBack reach the handler in order, on another thread
 * and as copies. The fixture hands itself over as the user pointer and forwards each call to a
 * strict mock, where an unexpected message fails the test. Teardown delivers what is still queued,
 * so it has to run while the mock is alive.
 */
#include "core/MessageCallBack.h"

#include "core/AuthenticationCallBack.h"
#include "core/Log.h"
#include "support/Waiting.h"

#include <gmock/gmock.h>

#include <atomic>
#include <thread>

class Dispatcher : public testing::Test
{
protected:
    ~Dispatcher() override { dispatcher.Teardown(); }

    void Listen()
    {
        // The mock takes a std::string, which cannot be built from null, so a message posted with
        // a null text has to arrive as an empty one.
        dispatcher.SetMessageHandler(
            [](int session, int type, int error, const char* text, void* user) {
                static_cast<Dispatcher*>(user)->handler.Call(session, type, error, text);
            },
            this);
    }

    testing::StrictMock<testing::MockFunction<void(int, int, int, std::string)>> handler;
    CMessageCallBack dispatcher;
};

TEST_F(Dispatcher, DeliversCopiesInOrderOnAnotherThreadEvenBeforeSetup)
{
    EXPECT_EQ(dispatcher.CallBackMessage(1, 1, 1, "no handler yet"), -1);
    Listen();
    const std::string large(100000, 'x');
    const testing::InSequence inOrder;
    EXPECT_CALL(handler, Call(7, 3, 0, "")).WillOnce([poster = std::this_thread::get_id()] {
        EXPECT_NE(std::this_thread::get_id(), poster);
    });
    EXPECT_CALL(handler, Call(7, 4, 5, large));

    EXPECT_EQ(dispatcher.CallBackMessage(7, 3, 0, nullptr), 0);
    EXPECT_EQ(dispatcher.CallBackMessage(7, 9, 0, "disabled", false), 0);
    // The temporary string is gone at the end of this statement, so the handler can see the text
    // only if it was copied.
    EXPECT_EQ(dispatcher.CallBackMessage(7, 4, 5, std::string(large).c_str()), 0);
    EXPECT_EQ(dispatcher.Setup(), -1);
}

TEST_F(Dispatcher, TheTeardownDeliversWhatTheHandlerPostsMeanwhileUntilItIsRemoved)
{
    Listen();
    EXPECT_CALL(handler, Call(0, 1, 0, "")).WillOnce([&] {
        EXPECT_TRUE(Eventually([&] { return dispatcher.Setup() == 0; })); // the teardown has taken the pool
        dispatcher.CallBackMessage(0, 2, 0, "");
    });
    EXPECT_CALL(handler, Call(0, 2, 0, "")).WillOnce([&] {
        // Posted while the handler is still set, but it must not arrive: the next line removes the
        // handler, and the strict mock would report a call with 3.
        dispatcher.CallBackMessage(0, 3, 0, "");
        dispatcher.SetMessageHandler(nullptr, nullptr);
    });
    dispatcher.CallBackMessage(0, 1, 0, "");
    dispatcher.Teardown();
    testing::Mock::VerifyAndClearExpectations(&handler);
}

// What the sanitizer of threads checks: the host sets the log switch and its callbacks on one thread while
// the library's threads read them.
TEST_F(Dispatcher, WhatTheHostSetsWhileTheLibraryReadsItIsNeverTorn)
{
    CAuthenticationCallBack authentication;
    std::atomic<int> rounds = 0;
    std::atomic<bool> done = false;
    std::thread library([&] {
        for (; !done; ++rounds)
        {
            LOG_INFO("a line");
            dispatcher.CallBackMessage(0, 1, 0, "");
            authentication.Authenticate("A", 0, 0);
        }
    });

    // Hides the mock of the fixture, which would fail on these unexpected messages.
    const MessageHandlerFunc handler = [](int, int, int, const char*, void*) {};
    const AuthenticationFunc allow = [](const char*, int, int, void*) { return 0; };
    // Goes on until the other thread has made 100 rounds, so that both really overlap. Odd changes
    // take the callbacks away again, and the last one may leave the log switched off.
    for (int change = 0; rounds < 100; ++change)
    {
        const bool on = change % 2 == 0;
        SetLogSwitch(on);
        dispatcher.SetMessageHandler(on ? handler : nullptr, this);
        authentication.SetCallBack(on ? allow : nullptr, this);
    }
    done = true;
    library.join();
    SetLogSwitch(true);
}
