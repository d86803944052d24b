// What the simulated cameras never answer, and the table that no device fills.
#include "cameras/Control.h"
#include "core/MessageCallBack.h"
#include "core/Text.h"
#include "record/SearchRecordFileSession_V17.h"
#include "services/DevInfoMgr.h"
#include "support/Folders.h"
#include "support/Waiting.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"

#include <gmock/gmock.h>

#include <mutex>

using testing::ElementsAre;

namespace {
struct Answer
{
    int count;
    const char* lastStop;
};
Answer g_answer;

int AnswerAlike(const ServerAddr*, const char*, const OperationCodeInfo*, const RecordSearchCondition*,
                RecordFileEntry* files, int* count, int* endFlag, bool)
{
    for (RecordFileEntry& file : std::span(files, *count))
        CopyText(file.stopTime, g_answer.lastStop);
    *count = g_answer.count;
    *endFlag = 0;
    return 0;
}

class StubbornDevice : public testing::Test
{
protected:
    StubbornDevice()
    {
        InitLibPaths(LibFolder().c_str());
        EXPECT_TRUE(m_client.LoadCorvaUnitLib(GetCorvaLibPath().c_str()));
        EXPECT_TRUE(CGetHDSignUnitMgr::GetInstance().LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str()));
        m_client.GetCorvaAPI().Corva_SearchRecordFileEx.Set(&AnswerAlike);
        CMessageCallBack::GetInstance().SetMessageHandler(&OnPage, this);
    }

    ~StubbornDevice() override
    {
        CDevInfoMgr::GetInstance().StopCheck();
        CMessageCallBack::GetInstance().Teardown();
        CMessageCallBack::GetInstance().SetMessageHandler(nullptr, nullptr);
        CGetHDSignUnitMgr::GetInstance().UnloadGetHDSignUnitLib();
        m_client.UnloadCorvaUnitLib();
    }

    // The number of files on each page of a search from ten to twelve o'clock.
    std::vector<int> Pages(Answer answer)
    {
        g_answer = answer;
        m_finished = false;
        CSearchRecordFileSession_V17 search(0);
        search.StartSearch_V17({.clientId = "client",
                                .startTime = "20240105T100000Z",
                                .stopTime = "20240105T120000Z",
                                .device = {.Serial = m_camera.Serial()},
                                .server = {.casIP = "192.0.2.20", .casPort = 6500}});
        EXPECT_TRUE(Eventually([&] { return m_finished.load(); }));
        CMessageCallBack::GetInstance().Teardown();
        const std::lock_guard guard(m_lock);
        return std::exchange(m_pages, {});
    }

private:
    static void OnPage(int, int, int, const char* text, void* user)
    {
        auto& test = *static_cast<StubbornDevice*>(user);
        pugi::xml_document page;
        page.load_string(text);
        const auto files = page.child("FileList").children("File");
        const std::lock_guard guard(test.m_lock);
        test.m_pages.push_back(static_cast<int>(std::distance(files.begin(), files.end())));
        if (page.child("FileList").child("BeFinish").text().as_bool())
            test.m_finished = true;
    }

    CCorvaUnitMgr& m_client = CCorvaUnitMgr::GetInstance();
    const cameras::TestCamera m_camera;
    std::mutex m_lock;
    std::vector<int> m_pages;
    std::atomic<bool> m_finished = false;
};

TEST_F(StubbornDevice, TheSearchEndsThoughNoPageIsCalledTheLast)
{
    EXPECT_THAT(Pages({3, "20240105T120000Z"}), ElementsAre(3, 0));
    EXPECT_THAT(Pages({3, "20240105T110000Z"}), ElementsAre(3, 3, 0));
    EXPECT_THAT(Pages({3, "20240105T090000Z"}), ElementsAre(3, 0));
    EXPECT_THAT(Pages({3, "no time"}), ElementsAre(3, 0));
    EXPECT_THAT(Pages({5000, "20240105T130000Z"}), ElementsAre(50, 0));
    EXPECT_THAT(Pages({-1, ""}), ElementsAre(0));
}

CalendarTime Minute(int minute)
{
    return {2024, 1, 5, 10, minute, 0};
}

TEST(SearchFileTable, FindsTheFileAtOrAfterATime)
{
    CSearchFileTable table;
    const SearchFileRecord files[] = {{"first", Minute(10), Minute(20), 2'000'000'000},
                                      {"second", Minute(30), Minute(40), 600}};
    table.Append(files);
    EXPECT_FALSE(table.Next());

    const auto at = [&](int minute) {
        const auto file = table.Find(ToSeconds(Minute(minute)));
        return file ? file->name + "+" + std::to_string(file->offset) : "none";
    };
    EXPECT_EQ(at(20), "second+0");
    EXPECT_EQ(at(31), "second+60");
    EXPECT_FALSE(table.Next());
    EXPECT_EQ(at(0), "first+0");
    EXPECT_EQ(at(19), "first+1800000000");
    EXPECT_EQ(at(40), "none");
    for (int calls = 0; calls < 2; ++calls)
        EXPECT_EQ(table.Next().value_or(SearchFileRecord{}).name, "second");

    table.Append(std::vector<SearchFileRecord>(CSearchFileTable::kMaxRecords));
    table.Append({{{"too many", Minute(50), Minute(55)}}});
    EXPECT_EQ(at(50), "none");
}
} // namespace
