/*
 * Provides the fixture for tests that need the real video libraries. It sets the library paths
 * before it loads anything, and unloads in the reverse order at the end. The player and the
 * analyser are shared instances, so functions replaced through them are not local to a test's own
 * object.
 */
#pragma once

#include "support/Folders.h"
#include "support/Video.h"
#include "units/LibPaths.h"
#include "units/ParsivoUnit.h"
#include "units/RendixUnitMgr.h"
#include "units/StreamConvert.h"

#include <gmock/gmock.h>

// 2024-01-05 10:00:00.123 UTC.
constexpr streamformat::Millis kOrigin = 1704448800123ms;

// The player, the analyser and the re-packager, loaded as the library loads them.
class VideoUnits : public testing::Test
{
protected:
    VideoUnits()
    {
        InitLibPaths(LibFolder().c_str());
        EXPECT_TRUE(player.LoadRendixLib() && analyser.LoadAnalyzeLib() && CStreamConvert::LoadConvertLib());
    }
    ~VideoUnits() override
    {
        CStreamConvert::UnloadConvertLib();
        analyser.UnloadAnalyzeLib();
        player.UnloadRendixLib();
    }

    // Has the converter's output appended to `output`.
    static void Collect(CStreamConvert& converter, streamformat::Buffer& output)
    {
        // The buffer is handed over as a bare pointer, so it must outlive the converter's use of
        // the callback.
        const auto append = [](const MUXORA_OutputData* block, void* user) {
            auto& buffer = *static_cast<streamformat::Buffer*>(user);
            buffer.insert(buffer.end(), block->pData, block->pData + block->dwDataLen);
        };
        converter.SetDataCallBack(append, &output);
    }

    CRendixUnitMgr& player = CRendixUnitMgr::GetInstance();
    ParsivoUnit& analyser = ParsivoUnit::GetInstance();
    const std::filesystem::path folder = MakeTempFolder();
};
