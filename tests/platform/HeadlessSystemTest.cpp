// Headless processes, shell open, file versions, adapters and clocks under test control.
#include "platform/headless/HeadlessSystem.h"

#include "platform/CodePage.h"
#include "platform/FileVersion.h"
#include "platform/Process.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <net/if.h>

#include <string>
#include <vector>

namespace {

namespace hl = platform::headless;

class HeadlessSystem : public ::testing::Test {
protected:
    void SetUp() override { hl::ResetSystem(); }
    void TearDown() override { hl::ResetSystem(); }
};

TEST_F(HeadlessSystem, StartedProcessIsRecordedWithoutShellFallback) {
    EXPECT_TRUE(platform::StartProcess(L"\"C:\\Quorvin\\data\\setup.exe\" /S"));
    const auto processes = hl::ProcessLog();
    ASSERT_EQ(processes.size(), 1u);
    EXPECT_EQ(processes[0].commandLine, L"\"C:\\Quorvin\\data\\setup.exe\" /S");
    EXPECT_EQ(processes[0].application, L"");
    EXPECT_TRUE(processes[0].started);
    EXPECT_TRUE(hl::ShellOpenLog().empty());
}

TEST_F(HeadlessSystem, FailedStartFallsBackToShellOpenWithTheSecondTextAsParameters) {
    // An application name that is no file cannot be run: the launcher-and-switch call takes the
    // shell road.
    EXPECT_FALSE(platform::StartProcess(L"\"/opt/quorvin/qvnlaunch.exe\"", L"/registerautorun"));
    const auto opens = hl::ShellOpenLog();
    ASSERT_EQ(opens.size(), 1u);
    EXPECT_EQ(opens[0].verb, L"open");
    EXPECT_EQ(opens[0].file, L"\"/opt/quorvin/qvnlaunch.exe\"");
    EXPECT_EQ(opens[0].parameters, L"/registerautorun");
    EXPECT_FALSE(hl::ProcessLog().at(0).started);
}

TEST_F(HeadlessSystem, ScriptedStartResultOverridesTheDefaultRule) {
    qvtest::TempDir dir;
    dir.Write("tool", "");
    const std::wstring tool = platform::NarrowToWide(platform::kCodePageUtf8, dir.File("tool"));
    EXPECT_TRUE(platform::StartProcess(L"tool --x", tool));
    hl::ScriptStartProcessResult(false);
    EXPECT_FALSE(platform::StartProcess(L"setup.exe"));
    hl::ScriptStartProcessResult(true);
    EXPECT_TRUE(platform::StartProcess(L"cmd", L"/no/such/file"));
    hl::ScriptStartProcessResult(std::nullopt);
    EXPECT_FALSE(platform::StartProcess(L"cmd", L"/no/such/file"));
    EXPECT_EQ(hl::ProcessLog().size(), 4u);
    EXPECT_EQ(hl::ShellOpenLog().size(), 2u);
}

TEST_F(HeadlessSystem, OpenWithShellRecordsAndAnswersFromTheScript) {
    EXPECT_TRUE(platform::OpenWithShell(L"http://127.0.0.1/help.html"));
    hl::ScriptShellOpenResult(false);
    EXPECT_FALSE(platform::OpenWithShell(L"C:\\faq.xls"));
    const auto opens = hl::ShellOpenLog();
    ASSERT_EQ(opens.size(), 2u);
    EXPECT_EQ(opens[0].verb, L"Open");
    EXPECT_EQ(opens[0].file, L"http://127.0.0.1/help.html");
    EXPECT_EQ(opens[1].file, L"C:\\faq.xls");
    hl::ClearProcessLogs();
    EXPECT_TRUE(hl::ShellOpenLog().empty());
}

TEST_F(HeadlessSystem, FileVersionComesFromTheTableOnly) {
    std::wstring version = L"untouched";
    EXPECT_FALSE(platform::FileVersionText(L"/q/Quorvin.exe", version));
    EXPECT_EQ(version, L"untouched");
    hl::SetFileVersion(L"/q/Quorvin.exe", L"1.0.0.1");
    hl::SetFileVersion(L"/q/data/setup.exe", L"1.2.3.4");
    EXPECT_TRUE(platform::FileVersionText(L"/q/Quorvin.exe", version));
    EXPECT_EQ(version, L"1.0.0.1");
    EXPECT_TRUE(platform::FileVersionText(L"/q/data/setup.exe", version));
    EXPECT_EQ(version, L"1.2.3.4");
    hl::SetFileVersion(L"/q/data/setup.exe", std::nullopt);
    EXPECT_FALSE(platform::FileVersionText(L"/q/data/setup.exe", version));
    hl::ResetSystem();
    EXPECT_FALSE(platform::FileVersionText(L"/q/Quorvin.exe", version));
}

TEST_F(HeadlessSystem, ScriptedAdaptersReplaceTheMachinesUntilCleared) {
    platform::NetworkAdapter adapter;
    adapter.index = 7;
    adapter.address = {0x00, 0x1A, 0x2B, 0x3C, 0x4D, 0x5E, 0, 0};
    adapter.addressLength = 6;
    hl::ScriptNetworkAdapters(std::vector<platform::NetworkAdapter>{adapter, adapter});
    EXPECT_EQ(platform::NetworkAdapters().size(), 2u);
    EXPECT_EQ(platform::NetworkAdapters()[0].address, adapter.address);
    hl::ScriptNetworkAdapters(std::vector<platform::NetworkAdapter>{});
    EXPECT_TRUE(platform::NetworkAdapters().empty());
}

TEST_F(HeadlessSystem, RealAdaptersHaveAHardwareAddressAndAnIndex) {
    for (const auto& adapter : platform::NetworkAdapters()) {
        char name[IF_NAMESIZE] = {};
        EXPECT_NE(if_indextoname(adapter.index, name), nullptr) << adapter.index;
        EXPECT_GT(adapter.addressLength, 0u);
        EXPECT_LE(adapter.addressLength, adapter.address.size());
        EXPECT_STRNE(name, "lo");
    }
}

TEST_F(HeadlessSystem, FixedClocksUntilCleared) {
    platform::LocalTime fixed;
    fixed.year = 2026;
    fixed.month = 12;
    fixed.day = 12;
    fixed.hour = 17;
    fixed.millisecond = 250;
    hl::SetFixedLocalTime(fixed);
    hl::SetFixedTickCount(123456u);
    const platform::LocalTime now = platform::NowLocal();
    EXPECT_EQ(now.year, 2026);
    EXPECT_EQ(now.hour, 17);
    EXPECT_EQ(now.millisecond, 250);
    EXPECT_EQ(platform::TickCount(), 123456u);
    hl::ResetSystem();
    const platform::LocalTime live = platform::NowLocal();
    EXPECT_GE(live.month, 1);
    EXPECT_LE(live.month, 12);
    EXPECT_LE(live.millisecond, 999);
    EXPECT_NE(platform::TickCount(), 123456u);
}

}  // namespace
