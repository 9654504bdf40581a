// The single-instance event: the first creation of a name wins, every later one finds it.
#include "platform/SingleInstance.h"

#include "TestDesktop.h"

#include <string>

namespace {

using namespace platform;
using platformtest::DesktopTest;

using ShellTest = DesktopTest;

TEST_F(ShellTest, SingleInstanceEventIsFoundByLaterCopies) {
    // A name of this test alone, so that no earlier run or other test has made it.
    const std::wstring name = L"QuorVinContract-" + std::to_wstring(reinterpret_cast<std::uintptr_t>(&name));
    EXPECT_EQ(CreateSingleInstanceEvent(name), NamedEventResult::Created);
    EXPECT_EQ(CreateSingleInstanceEvent(name), NamedEventResult::AlreadyExists);
    EXPECT_EQ(CreateSingleInstanceEvent(name + L"-other"), NamedEventResult::Created);
}

}  // namespace
