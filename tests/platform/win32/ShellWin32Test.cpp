// Against the real system: menus shown with TrackPopupMenu and chosen with the keyboard, the tray
// icon, the Run key read from the registry, and crash dumps written by crashing copies of this program.
#include "platform/CrashDump.h"
#include "platform/Message.h"
#include "platform/PopupMenu.h"
#include "platform/RunKey.h"
#include "platform/Timer.h"
#include "platform/TrayIcon.h"
#include "../TestDesktop.h"

#include <windows.h>

#include <cwctype>
#include <exception>
#include <string>
#include <vector>

namespace {

using namespace platform;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

using ShellWin32Test = DesktopTest;

PopupMenu TrayMenu() {
    PopupMenu menu;
    menu.Add(3237, L"注销登录").AddSeparator().Add(3224, L"设置").AddSeparator().Add(3227, L"帮助", false, true);
    menu.AddSeparator().Add(3230, L"退出", true);
    return menu;
}

// The keys the user presses once the menu is up, posted from a timer that fires inside the menu's loop.
void PressWhileMenuShows(OwnWindow& owner, std::vector<WPARAM> keys) {
    owner.react = [&owner, keys](MessageId m, WParam id, LParam, LResult&) {
        if (m != kWmTimer || id != 9) return false;
        KillTimer(owner.wnd, 9);
        for (WPARAM key : keys) {
            PostWindowMessage(owner.wnd, kWmKeyDown, key, 0);
            PostWindowMessage(owner.wnd, kWmKeyUp, key, static_cast<LParam>(0xC0000001u));
        }
        return true;
    };
    SetTimer(owner.wnd, 9, 50);
}

TEST_F(ShellWin32Test, MenuChosenWithTheKeyboard) {
    OwnWindow main;
    main.Create(L"quorvinWnd", {100, 100, 300, 200});
    struct Case {
        const char* name;
        std::vector<WPARAM> keys;
        std::uint32_t flags;
        std::uint32_t expected;
        std::vector<Seen> commands;
    };
    // Down passes over separators but stops on the disabled item, as the system's menus do; Escape
    // dismisses.
    const std::vector<Case> cases = {
        {"second item, returned", {VK_DOWN, VK_DOWN, VK_RETURN}, kMenuRightAlign | kMenuReturnCommand, 3224, {}},
        {"last item, also posted", {VK_DOWN, VK_DOWN, VK_DOWN, VK_DOWN, VK_RETURN}, kMenuLeftButton, 3230, {{kWmCommand, 3230, 0}}},
        {"dismissed", {VK_ESCAPE}, kMenuBottomAlign, 0, {}},
    };
    const Rect button{100, 100, 140, 120};
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        PressWhileMenuShows(main, test.keys);
        EXPECT_EQ(ShowPopupMenu(TrayMenu(), main.wnd, {150, 150}, test.flags, &button), test.expected);
        main.seen.clear();
        platformtest::Desktop::AdvanceClock(100);
        EXPECT_EQ(main.Only({kWmCommand}), test.commands);
    }
}

TEST_F(ShellWin32Test, TrayIconLifecycle) {
    OwnWindow main;
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    TrayIcon icon;
    icon.window = main.wnd;
    icon.id = 109;
    icon.callbackMessage = RegisterMessage(L"WM_TRAYICON");
    icon.iconResource = 107;
    icon.tip = L"Quorvin 客服";
    ASSERT_TRUE(AddTrayIcon(icon));
    icon.tip = L"Quorvin 2";
    EXPECT_TRUE(ModifyTrayIcon(icon));
    EXPECT_TRUE(DeleteTrayIcon(main.wnd, 109));
    EXPECT_FALSE(ModifyTrayIcon(icon));  // gone
}

// A value written to the machine's Run key for the time of one test.
class RunValue {
public:
    RunValue(const std::wstring& name, const std::string& data) : m_name(name) {
        if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, L"Software\\Microsoft\\Windows\\CurrentVersion\\Run", 0, nullptr, 0,
                            KEY_SET_VALUE, nullptr, &m_key, nullptr) != ERROR_SUCCESS) {
            m_key = nullptr;
            return;
        }
        RegSetValueExA(m_key, std::string(name.begin(), name.end()).c_str(), 0, REG_SZ,
                       reinterpret_cast<const BYTE*>(data.c_str()), static_cast<DWORD>(data.size() + 1));
    }
    ~RunValue() {
        if (!m_key) return;
        RegDeleteValueW(m_key, m_name.c_str());
        RegCloseKey(m_key);
    }
    bool Written() const { return m_key != nullptr; }

private:
    std::wstring m_name;
    HKEY m_key = nullptr;
};

TEST(RunKeyWin32, ReadsTheValueAsAnsiTextCutAt260Bytes) {
    std::string data = "unchanged";
    EXPECT_EQ(ReadRunKeyValue(L"quorvin-contract", data), RunKeyRead::ValueMissing);
    EXPECT_EQ(data, "unchanged");
    {
        RunValue value(L"quorvin-contract", "\"C:\\Program Files\\Quorvin\\\xBF\xCD\xB7\xFE.exe\"");  // 客服 in GBK
        ASSERT_TRUE(value.Written());
        EXPECT_EQ(ReadRunKeyValue(L"quorvin-contract", data), RunKeyRead::Found);
        EXPECT_EQ(data, "\"C:\\Program Files\\Quorvin\\\xBF\xCD\xB7\xFE.exe\"");
    }
    RunValue longValue(L"quorvin-contract", std::string(300, 'x'));
    ASSERT_TRUE(longValue.Written());
    EXPECT_EQ(ReadRunKeyValue(L"quorvin-contract", data), RunKeyRead::Found);
    EXPECT_EQ(data, std::string(260, 'x'));
}

// The ".dmp" files in a directory.
std::vector<std::wstring> Dumps(const std::wstring& directory) {
    std::vector<std::wstring> names;
    WIN32_FIND_DATAW entry;
    HANDLE search = FindFirstFileW((directory + L"\\*.dmp").c_str(), &entry);
    if (search == INVALID_HANDLE_VALUE) return names;
    do {
        names.push_back(entry.cFileName);
    } while (FindNextFileW(search, &entry));
    FindClose(search);
    return names;
}

bool IsGuidDumpName(const std::wstring& name) {
    // xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx.dmp
    if (name.size() != 40 || name.substr(36) != L".dmp") return false;
    for (std::size_t i = 0; i < 36; ++i) {
        const bool dash = i == 8 || i == 13 || i == 18 || i == 23;
        if (dash ? name[i] != L'-' : !std::iswxdigit(name[i])) return false;
    }
    return true;
}

class CrashDumpWin32 : public ::testing::Test {
protected:
    void SetUp() override {
        wchar_t base[MAX_PATH];
        GetTempPathW(MAX_PATH, base);
        // The same name in the crashing copy, which runs this set-up again.
        m_directory = std::wstring(base) + L"qv-contract-dumps";
        CreateDirectoryW(m_directory.c_str(), nullptr);
    }
    void TearDown() override {
        for (const auto& name : Dumps(m_directory)) DeleteFileW((m_directory + L"\\" + name).c_str());
        RemoveDirectoryW(m_directory.c_str());
    }
    std::wstring m_directory;

    // Runs the crash in a copy of this program with the handler installed; then exactly one dump
    // named by a GUID must be there. (One crash per test: a copy re-runs its test up to the crash.)
    void ExpectDumpAfter(void (*crash)()) {
        const std::wstring directory = m_directory;
        EXPECT_EXIT(
            {
                InstallCrashDumpHandler(directory);
                crash();
            },
            [](int code) { return code != 0; }, "");
        const auto dumps = Dumps(m_directory);
        ASSERT_EQ(dumps.size(), 1u);
        EXPECT_TRUE(IsGuidDumpName(dumps[0])) << std::string(dumps[0].begin(), dumps[0].end());
    }
};

TEST_F(CrashDumpWin32, UnhandledExceptionWritesADumpNamedByAGuid) {
    ExpectDumpAfter([] { RaiseException(0xE0000001u, EXCEPTION_NONCONTINUABLE, 0, nullptr); });
}

// Calls its pure virtual function from the base's constructor, before the derived part exists; the
// call goes through a pointer the compiler cannot see through, so that it really is made.
struct Half {
    Half() {
        void (Half::*volatile pure)() = &Half::Pure;
        (this->*pure)();
    }
    virtual ~Half() = default;
    virtual void Pure() = 0;
};
struct Whole : Half {
    void Pure() override {}
};

TEST_F(CrashDumpWin32, PureVirtualCallWritesADumpNamedByAGuid) {
    ExpectDumpAfter([] { Whole whole; });
}

// Where uncaught exceptions end.
TEST_F(CrashDumpWin32, TerminateWritesADumpNamedByAGuid) {
    ExpectDumpAfter([] { std::terminate(); });
}

}  // namespace
