// The Windows backend of the system services against the real API: conversions, files and
// directories, the program's own version and location, processes, adapters and message boxes.
#include "platform/Clock.h"
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#include "platform/MessageBox.h"
#include "platform/Network.h"
#include "platform/Process.h"
#include "platform/win32/Win32Overrides.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <thread>

namespace {

using namespace platform;

// A fresh directory under the system's temporary directory, removed with its content afterwards.
class TempFolder {
public:
    // The folder name combines the process id with a per-process counter, so two folders in one
    // run, or in two test processes at once, get different paths; the trailing backslash lets
    // Write and Remove append names directly.
    TempFolder() {
        wchar_t base[MAX_PATH];
        // GetTempPathW returns a path that already ends in a backslash, so the prefix is appended
        // without a separator.
        GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"qv-win32-" + std::to_wstring(GetCurrentProcessId()) + L"-" +
                 std::to_wstring(++s_count) + L"\\";
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    // Removes the folder and everything under it, including folders that a test created inside.
    ~TempFolder() { Remove(m_path); }
    const std::wstring& Path() const { return m_path; }
    void Write(const std::wstring& name, const std::string& bytes) const {
        // Going through std::filesystem::path keeps the wide name intact instead of passing it
        // through the narrow code page. The temporary stream is closed at the end of the
        // statement, so the bytes are on disk before the next line runs.
        std::ofstream(std::filesystem::path(m_path + name), std::ios::binary) << bytes;
    }

private:
    // Works depth first: every entry, and every subfolder in turn, is deleted before
    // RemoveDirectoryW, because that call only removes an empty directory.
    static void Remove(const std::wstring& dir) {
        WIN32_FIND_DATAW entry;
        HANDLE search = FindFirstFileW((dir + L"*").c_str(), &entry);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring name = entry.cFileName;
                // The search lists "." and ".." as well; recursing into either would revisit this
                // folder or its parent.
                if (name == L"." || name == L"..")
                    continue;
                if (entry.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY)
                    Remove(dir + name + L"\\");
                else
                    DeleteFileW((dir + name).c_str());
            } while (FindNextFileW(search, &entry));
            FindClose(search);
        }
        RemoveDirectoryW(dir.c_str());
    }

    // Counts the folders made in this process. It is incremented before use, so the first folder
    // gets 1.
    static int s_count;
    std::wstring m_path;
};
int TempFolder::s_count = 0;

// Waits for another process to write a file; false when it never appears.
bool AppearsWithin(const std::wstring& path, int seconds) {
    // Polls every 100 ms, so the loop makes seconds * 10 checks: 30 seconds is 300 checks before
    // it gives up.
    for (int i = 0; i < seconds * 10; ++i) {
        if (GetFileAttributesW(path.c_str()) != INVALID_FILE_ATTRIBUTES)
            return true;
        Sleep(100);
    }
    return false;
}

TEST(Win32CodePage, ConvertsBothWaysAndStopsAtNul) {
    const std::string gbk = "\xbf\xcd\xb7\xfe";            // 客服
    const std::string utf8 = "\xe5\xae\xa2\xe6\x9c\x8d";   // 客服
    struct Case {
        unsigned codePage;
        std::wstring wide;
        std::string narrow;
    } cases[] = {
        {kCodePageGbk, L"客服A1", gbk + "A1"},
        {kCodePageUtf8, L"客服A1", utf8 + "A1"},
        // Test runs use a Chinese system locale, as the program's users do.
        {kCodePageAnsi, L"客服A1", gbk + "A1"},
        {kCodePageUtf8, L"\U0001F600", "\xf0\x9f\x98\x80"},  // a surrogate pair stays whole
        {kCodePageUtf8, L"", ""},
    };
    // Every case is converted in both directions. The code page is streamed into the failure
    // message, so a failing row can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(WideToNarrow(c.codePage, c.wide), c.narrow) << c.codePage;
        EXPECT_EQ(NarrowToWide(c.codePage, c.narrow), c.wide) << c.codePage;
    }
    // An embedded NUL ends the text: "ab\0cd" of length 5 gives only "ab", and text that starts
    // with a NUL gives an empty result.
    EXPECT_EQ(NarrowToWide(kCodePageUtf8, std::string_view("ab\0cd", 5)), L"ab");
    EXPECT_EQ(WideToNarrow(kCodePageGbk, std::wstring_view(L"客\0服", 3)), "\xbf\xcd");
    EXPECT_EQ(NarrowToWide(kCodePageUtf8, std::string_view("\0ab", 3)), L"");
}

TEST(Win32CodePage, BadInputNeverReadsPastItsEnd) {
    // A lone lead byte at the end and a broken UTF-8 sequence: whatever the system makes of them,
    // the good characters around them survive.
    EXPECT_EQ(NarrowToWide(kCodePageGbk, "A\xbf").substr(0, 1), L"A");
    // The literal is split in two because a hex escape takes in every hex digit that follows, and
    // "B" is one.
    const std::wstring wide = NarrowToWide(kCodePageUtf8, "A\xe5\xae" "B");
    EXPECT_EQ(wide.front(), L'A');
    EXPECT_EQ(wide.back(), L'B');
}

TEST(Win32FileSystem, CreatesEveryMissingParentAndTellsFilesFromDirectories) {
    TempFolder temp;
    // None of the three levels exists yet, and the Chinese names make the wide path reach the file
    // system intact.
    const std::wstring deep = temp.Path() + L"客服\\资料\\图片";
    ASSERT_TRUE(CreateDirectoryPath(deep));
    EXPECT_TRUE(DirectoryExists(deep));
    // A trailing backslash on the same path is accepted.
    EXPECT_TRUE(DirectoryExists(deep + L"\\"));
    EXPECT_TRUE(DirectoryExists(temp.Path() + L"客服"));
    // FileExists is also true for a directory, so it only tells that the path exists;
    // DirectoryExists is the one that tells the two kinds apart.
    EXPECT_TRUE(FileExists(deep));
    // Creating a path that already exists still succeeds.
    EXPECT_TRUE(CreateDirectoryPath(deep));  // already there

    // Forward slashes and a trailing separator are accepted too.
    EXPECT_TRUE(CreateDirectoryPath(temp.Path() + L"a/b/c/"));
    EXPECT_TRUE(DirectoryExists(temp.Path() + L"a\\b\\c"));

    temp.Write(L"faq.db", "x");
    const std::wstring file = temp.Path() + L"faq.db";
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));
    // A path that is an existing file cannot become a directory, and neither can a path below that
    // file.
    EXPECT_FALSE(CreateDirectoryPath(file));
    EXPECT_FALSE(CreateDirectoryPath(file + L"\\below"));

    EXPECT_FALSE(FileExists(temp.Path() + L"missing.txt"));
    EXPECT_FALSE(DirectoryExists(temp.Path() + L"missing"));
    // An empty path is false for every query and is refused for creation.
    EXPECT_FALSE(FileExists(L""));
    EXPECT_FALSE(DirectoryExists(L""));
    EXPECT_FALSE(CreateDirectoryPath(L""));
    EXPECT_EQ(PathSeparator(), L'\\');
}

TEST(Win32FileSystem, ProgramDirectoryHoldsTheProgramAndEndsInABackslash) {
    const std::wstring file = ModuleFileName();
    const std::wstring directory = ProgramDirectory();
    ASSERT_FALSE(directory.empty());
    EXPECT_EQ(directory.back(), L'\\');
    EXPECT_EQ(file.rfind(directory, 0), 0u);
    EXPECT_EQ(file.substr(file.size() - 4), L".exe");
    EXPECT_EQ(file.find(L'\\', directory.size()), std::wstring::npos);
    EXPECT_TRUE(FileExists(file));
}

TEST(Win32FileVersion, ReadsTheFixedVersionAndRefusesFilesWithout) {
    // This program carries the build's version resource.
    std::wstring version;
    // ASSERT rather than EXPECT, so a missing resource stops the test before the version
    // comparison runs.
    ASSERT_TRUE(FileVersionText(ModuleFileName(), version));
    EXPECT_EQ(version, QV_EXPECTED_VERSION);

    TempFolder temp;
    temp.Write(L"plain.txt", "no resources here");
    std::wstring untouched = L"kept";
    // Both a file without resources and a missing file return false and leave the output string
    // exactly as it was.
    EXPECT_FALSE(FileVersionText(temp.Path() + L"plain.txt", untouched));
    EXPECT_FALSE(FileVersionText(temp.Path() + L"missing.exe", untouched));
    EXPECT_EQ(untouched, L"kept");
}

TEST(Win32Process, StartsDirectlyOrThroughTheShell) {
    TempFolder temp;
    // A plain command line starts at once.
    const std::wstring direct = temp.Path() + L"direct.txt";
    // The path is quoted because the temporary directory may contain spaces.
    EXPECT_TRUE(StartProcess(L"cmd.exe /c echo started> \"" + direct + L"\""));
    // StartProcess returns without waiting for the child, so the file is waited for instead of
    // being checked at once.
    EXPECT_TRUE(AppearsWithin(direct, 30));

    // With a second text that names no program the start fails, and the shell opens the command
    // line with the second text as its parameters; that is how the launcher gets its switch.
    const std::wstring shell = temp.Path() + L"shell.txt";
    // The call reports failure even though the command still runs, which is why the file is
    // expected to appear anyway.
    EXPECT_FALSE(StartProcess(L"cmd.exe", L"/c echo opened> \"" + shell + L"\""));
    EXPECT_TRUE(AppearsWithin(shell, 30));
}

TEST(Win32Network, ReportsTheMachinesHardwareAddresses) {
    const auto adapters = NetworkAdapters();
    std::set<std::uint32_t> indexes;
    for (const auto& adapter : adapters) {
        // Every address is non-empty and fits the fixed-size array.
        EXPECT_GE(adapter.addressLength, 1u);
        EXPECT_LE(adapter.addressLength, adapter.address.size());
        for (std::size_t i = adapter.addressLength; i < adapter.address.size(); ++i)
            EXPECT_EQ(adapter.address[i], 0) << "bytes past the address are zero";
        // insert returns false in .second for an index already seen, so a duplicate adapter fails
        // here.
        EXPECT_TRUE(indexes.insert(adapter.index).second) << "each adapter is listed once";
    }

    // Under Wine the host's interfaces are visible: the list holds exactly the ones with a hardware
    // address, as the Linux backend reports them.
    const std::wstring hostInterfaces = L"Z:\\sys\\class\\net\\";
    // Outside Wine this path does not exist, and the test ends with only the checks above.
    if (!DirectoryExists(hostInterfaces))
        return;
    std::set<std::string> expected;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((hostInterfaces + L"*").c_str(), &entry);
    ASSERT_NE(search, INVALID_HANDLE_VALUE);
    do {
        // Entries without an address file, "." and ".." among them, give no line and are skipped
        // by the condition below.
        std::ifstream file(std::filesystem::path(hostInterfaces + entry.cFileName + L"\\address"));
        std::string text;
        // find_first_not_of("0:") leaves out all-zero addresses, so interfaces without a real
        // hardware address are not expected.
        if (std::getline(file, text) && !text.empty() && text.find_first_not_of("0:") != std::string::npos)
            expected.insert(text);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    std::set<std::string> reported;
    for (const auto& adapter : adapters) {
        std::string text;
        // The buffer holds a colon, two hex digits and the NUL. Only the first byte is printed
        // without a colon: bytes 0x0a and 0xff give "0a:ff", the same form as the file text.
        char part[4];
        for (std::uint32_t i = 0; i < adapter.addressLength; ++i) {
            std::snprintf(part, sizeof(part), i ? ":%02x" : "%02x", adapter.address[i]);
            text += part;
        }
        reported.insert(text);
    }
    // Sets are compared, so the order in which NetworkAdapters lists the adapters does not matter.
    EXPECT_EQ(reported, expected);
}

TEST(Win32Clock, OverridesReplaceTheSystemClocksUntilCleared) {
    LocalTime fixed;
    fixed.year = 2024;
    fixed.month = 2;
    fixed.day = 29;
    fixed.hour = 23;
    fixed.minute = 59;
    fixed.second = 58;
    fixed.millisecond = 999;
    win32::OverrideLocalTime(fixed);
    // The largest 32-bit value, the point where the tick count wraps, is passed through unchanged.
    win32::OverrideTickCount(4294967295u);
    const LocalTime now = NowLocal();
    EXPECT_EQ(now.year, 2024);
    EXPECT_EQ(now.day, 29);
    EXPECT_EQ(now.millisecond, 999);
    EXPECT_EQ(TickCount(), 4294967295u);

    // nullopt clears each override, so the calls that follow read the system clocks.
    win32::OverrideLocalTime(std::nullopt);
    win32::OverrideTickCount(std::nullopt);
    SYSTEMTIME system{};
    GetLocalTime(&system);
    const LocalTime real = NowLocal();
    // Compared with GetLocalTime read just before; the two differ only if the year turns in
    // between.
    EXPECT_EQ(real.year, system.wYear);
    EXPECT_GE(real.month, 1);
    EXPECT_LE(real.month, 12);
    // The real tick count equals that maximum only in the single millisecond before it wraps.
    EXPECT_NE(TickCount(), 4294967295u);
}

// Presses a button of the first message box with this caption that appears in this process, and
// keeps the text it showed.
class BoxAnswerer {
public:
    BoxAnswerer(std::wstring caption, int button)
        : m_thread([this, caption, button] {
              // 300 tries at 100 ms each is about 30 seconds. m_done lets the destructor stop a
              // search whose box never came.
              for (int i = 0; i < 300 && !m_done; ++i) {
                  // Message boxes are windows of the system dialog class "#32770"; matching on the
                  // caption finds this case's box and not another one.
                  HWND box = FindWindowW(L"#32770", caption.c_str());
                  if (box) {
                      wchar_t text[256] = L"";
                      GetDlgItemTextW(box, 0xFFFF, text, 256);  // the box's message text
                      // m_text is written before the atomic m_found is set, so a reader that sees
                      // Found() true also sees the text.
                      m_text = text;
                      m_found = true;
                      // The click is posted rather than sent, so this thread does not wait on the
                      // box's message loop. A WM_COMMAND with BN_CLICKED and the button's handle
                      // ends the box with that button's id.
                      PostMessageW(box, WM_COMMAND, MAKEWPARAM(button, BN_CLICKED),
                                   reinterpret_cast<LPARAM>(GetDlgItem(box, button)));
                      return;
                  }
                  Sleep(100);
              }
          }) {}
    // By the time ShowMessageBox has returned, the thread has normally already left its loop, so
    // the join returns at once.
    ~BoxAnswerer() {
        m_done = true;
        m_thread.join();
    }
    bool Found() const { return m_found; }
    const std::wstring& Text() const { return m_text; }

private:
    std::atomic<bool> m_done{false};
    std::atomic<bool> m_found{false};
    std::wstring m_text;
    // Declared last, so the atomics and the text the thread uses are constructed before the thread
    // starts in the initializer list.
    std::thread m_thread;
};

TEST(Win32MessageBox, ShowsTheRealBoxAndReturnsTheButtonPressed) {
    struct Case {
        MsgButtons buttons;
        int press;
        MsgResult expected;
    } cases[] = {
        {MsgButtons::YesNo, IDYES, MsgResult::Yes},
        {MsgButtons::YesNoCancel, IDNO, MsgResult::No},
        {MsgButtons::OkCancel, IDCANCEL, MsgResult::Cancel},
        {MsgButtons::Ok, IDOK, MsgResult::Ok},
    };
    for (const auto& c : cases) {
        // The buttons value in the caption gives each case's box its own title, so a box left over
        // from an earlier case is never answered.
        const std::wstring caption = L"添加回复出错 " + std::to_wstring(static_cast<int>(c.buttons));
        MsgResult result;
        {
            // The answerer starts before ShowMessageBox, because that call blocks until the box is
            // closed.
            BoxAnswerer answerer(caption, c.press);
            result = ShowMessageBox(kNoWindow, L"数据库错误", caption, MsgIcon::Error, c.buttons);
            // The inner block joins the answerer's thread before the result is compared.
            ASSERT_TRUE(answerer.Found()) << "no box titled " << WideToNarrow(kCodePageUtf8, caption);
            EXPECT_EQ(answerer.Text(), L"数据库错误");
        }
        EXPECT_EQ(result, c.expected);
    }
}

}  // namespace
