// These tests drive the services without a start of the library, which would let them start threads.
#include "core/LibraryRun.h"

#include <gtest/gtest.h>

namespace {
struct RunningLibrary : testing::Environment
{
    void SetUp() override { CLibraryRun::Set(true); }
};
const auto* const kRunningLibrary = testing::AddGlobalTestEnvironment(new RunningLibrary);
} // namespace
