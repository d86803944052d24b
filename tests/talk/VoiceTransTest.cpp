// What the link of a talk does with a talk client that fails before the request.
#include "talk/VoiceTrans.h"

#include "core/LastError.h"
#include "units/VocraUnitMgr.h"

#include <gtest/gtest.h>

namespace {
// The number of open talks: the fake create function raises it and the fake destroy function
// lowers it.
int g_talks = 0;

TEST(VoiceTrans, EachMissingStepHasItsErrorAndLeavesNoHandle)
{
    const auto expectFailure = [](int error) {
        int audioType = 0;
        EXPECT_EQ(CVoiceTrans().Open_V17("tts://", {}, audioType, 0, {}), -1);
        EXPECT_EQ(GetSDKLastError(), error);
        EXPECT_EQ(g_talks, 0);
    };
    VocraApi& client = CVocraUnitMgr::GetInstance().GetVocraAPI();
    expectFailure(QV_ERROR_TALK_CREATE);

    // The counter's address serves as a handle that is not null. The functions are supplied one
    // after another, so each attempt gets a step further than the one before, and a talk that was
    // created must be destroyed again for the count to return to 0.
    client.VOCRACLN_CreateTalk.Set([] { return reinterpret_cast<VocraTalk*>(&++g_talks); });
    client.VOCRACLN_DestroyTalk.Set([](VocraTalk*) { return --g_talks; });
    expectFailure(QV_ERROR_TALK_DATA_CALLBACK);

    client.VOCRACLN_SetDataCallBack.Set([](VocraTalk*, VocraDataCallback, void*) { return 0; });
    expectFailure(QV_ERROR_TALK_MESSAGE_CALLBACK);

    client.VOCRACLN_SetMsgCallBack.Set([](VocraTalk*, VocraMsgCallback, void*) { return 0; });
    expectFailure(QV_ERROR_BASE_TALK - 1);
}
} // namespace
