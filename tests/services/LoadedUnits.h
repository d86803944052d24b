#pragma once

#include "support/Folders.h"
#include "units/CorvaUnitMgr.h"
#include "units/GetHDSignUnitMgr.h"
#include "units/LibPaths.h"
#include "units/NatprobeUnitMgr.h"

#include <gtest/gtest.h>

// For the tests of a service that calls the sibling libraries. They stay loaded, since an unload is slow.
class WithLoadedUnits : public testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        InitLibPaths(LibFolder().c_str());
        ASSERT_TRUE(CGetHDSignUnitMgr::GetInstance().LoadGetHDSignUnitLib(GetGetHDSignLibPath().c_str()));
        ASSERT_TRUE(CCorvaUnitMgr::GetInstance().LoadCorvaUnitLib(GetCorvaLibPath().c_str()));
        ASSERT_TRUE(CNatprobeUnitMgr::GetInstance().LoadNatprobeUnitLib(GetNatprobeLibPath().c_str()));
    }
};
