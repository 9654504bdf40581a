// Start at log-on on Windows: the real launcher (qvnlaunch.exe, copied beside this test) writes and
// removes the Run-key value, and the program's auto-run query reads what it wrote.
#include "app/AutoRun.h"
#include "platform/FileSystem.h"
#include "platform/RunKey.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <windows.h>
#include <shellapi.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

const std::wstring kDir = platform::ProgramDirectory();
const std::string kProgram = ToAnsi(kDir + kProgramFileName);

// Runs the launcher with `switches` through the shell, as the program does, and waits for it; its
// exit code, or -1 when it did not start.
int RunLauncher(const std::wstring& switches) {
    const std::wstring file = kDir + kLauncherFileName;
    SHELLEXECUTEINFOW info{};
    info.cbSize = sizeof(info);
    info.fMask = SEE_MASK_NOCLOSEPROCESS;
    info.lpVerb = L"open";
    info.lpFile = file.c_str();
    info.lpParameters = switches.c_str();
    info.nShow = SW_SHOWNORMAL;
    if (!ShellExecuteExW(&info) || !info.hProcess) return -1;
    WaitForSingleObject(info.hProcess, 60000);
    DWORD code = 0;
    GetExitCodeProcess(info.hProcess, &code);
    CloseHandle(info.hProcess);
    return static_cast<int>(code);
}

// Waits (up to 30 s) until the query gives `answer`; the launcher runs on its own.
bool QueryBecomes(int answer) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (QueryAutoRunOf(kProgram) != answer) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return true;
}

TEST(AutoRunLauncherWineTest, IsAWindowsGuiProgramThatAsksForAdministratorRights) {
    std::ifstream file(std::filesystem::path(kDir + kLauncherFileName), std::ios::binary);
    ASSERT_TRUE(file) << "qvnlaunch.exe is not beside the test";
    IMAGE_DOS_HEADER dos{};
    file.read(reinterpret_cast<char*>(&dos), sizeof(dos));
    IMAGE_NT_HEADERS32 nt{};
    file.seekg(dos.e_lfanew);
    file.read(reinterpret_cast<char*>(&nt), sizeof(nt));
    ASSERT_TRUE(file);
    EXPECT_EQ(nt.Signature, static_cast<DWORD>(IMAGE_NT_SIGNATURE));
    EXPECT_EQ(nt.FileHeader.Machine, IMAGE_FILE_MACHINE_I386);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, IMAGE_SUBSYSTEM_WINDOWS_GUI);

    HMODULE image = LoadLibraryExW((kDir + kLauncherFileName).c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(image, nullptr);
    HRSRC found = FindResourceW(image, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(found, nullptr);
    const char* bytes = static_cast<const char*>(LockResource(LoadResource(image, found)));
    const std::string manifest(bytes, SizeofResource(image, found));
    EXPECT_NE(manifest.find("level=\"requireAdministrator\""), std::string::npos) << manifest;
    FreeLibrary(image);
}

TEST(AutoRunLauncherWineTest, SwitchesWriteAndRemoveTheValueTheQueryReads) {
    ASSERT_EQ(RunLauncher(L"/unregisterautorun"), 0);
    EXPECT_EQ(QueryAutoRunOf(kProgram), 0);

    ASSERT_EQ(RunLauncher(L"/registerautorun"), 0);
    std::string stored;
    ASSERT_EQ(platform::ReadRunKeyValue(L"quorvin", stored), platform::RunKeyRead::Found);
    EXPECT_EQ(stored, "\"" + kProgram + "\"");
    EXPECT_EQ(QueryAutoRunOf(kProgram), 1);
    // Another program of the same name elsewhere is not this one.
    EXPECT_EQ(QueryAutoRunOf("C:\\elsewhere\\Quorvin.exe"), 0);

    ASSERT_EQ(RunLauncher(L"/unregisterautorun"), 0);
    EXPECT_EQ(platform::ReadRunKeyValue(L"quorvin", stored), platform::RunKeyRead::ValueMissing);
    EXPECT_EQ(QueryAutoRunOf(kProgram), 0);
    // Nothing left to remove is no failure; a switch it does not know changes nothing.
    EXPECT_EQ(RunLauncher(L"/unregisterautorun"), 0);
    EXPECT_EQ(RunLauncher(L"/install"), 2);
    EXPECT_EQ(QueryAutoRunOf(kProgram), 0);
}

TEST(AutoRunLauncherWineTest, TheSettingsWindowsRoadStartsTheLauncherAndTheQueryFollows) {
    ASSERT_EQ(RunLauncher(L"/unregisterautorun"), 0);
    EXPECT_EQ(ChangeAutoRun(kDir, true), 1);
    EXPECT_TRUE(QueryBecomes(1));
    EXPECT_EQ(ChangeAutoRun(kDir, false), 1);
    EXPECT_TRUE(QueryBecomes(0));
}

}  // namespace
