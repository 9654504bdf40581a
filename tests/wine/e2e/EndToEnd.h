// What the end-to-end scenarios work with: a copy of the installed program folder, the program's
// process and windows, the test chat clients in their own processes, real keyboard and mouse input,
// the knowledge-base file and pictures of the screen.
//
// The run gives its setting in the environment: QV_DIST (the installed folder), QV_WORK (where the
// copies go), QV_RESULTS (where the pictures go), QV_AGENT and QV_PASSWORD (the agent's login on the
// server that QUORVIN_SERVER_URL names, which the program reads itself).
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

namespace e2e {

std::wstring Env(const wchar_t* name);
std::string Utf8(const std::wstring& text);

// Polls `done` until it holds or the limit of a loaded machine runs out; true when it held.
bool WaitUntil(const std::function<bool()>& done);
bool WaitUntil(const std::function<bool()>& done, int polls);

// A fresh copy of the installed program folder for one scenario, removed afterwards.
class Installation {
public:
    explicit Installation(const std::wstring& name);
    ~Installation();
    Installation(const Installation&) = delete;
    Installation& operator=(const Installation&) = delete;

    bool Ready() const { return m_ready; }
    // The folder, ending in a backslash.
    const std::wstring& Dir() const { return m_dir; }
    std::wstring File(const std::wstring& name) const { return m_dir + name; }
    // conf.dat with the [USER] lines given ("firstrun=0", "sendctrl=1"), as an agent who has run the
    // program before would have it.
    bool WriteSettings(const std::vector<std::string>& lines) const;
    bool WriteFile(const std::wstring& name, const std::string& bytes) const;

private:
    std::wstring m_dir;
    bool m_ready = false;
};

// One run of Quorvin.exe from an installation; ended when the object goes if still running.
class Program {
public:
    explicit Program(const Installation& installation);
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    bool Started() const { return m_started; }
    DWORD Id() const { return m_info.dwProcessId; }

    // The top-level window of this process with the window class `className` (visible only, or any).
    HWND Window(const wchar_t* className, bool visibleOnly = true) const;
    HWND WaitForWindow(const wchar_t* className, bool visibleOnly = true) const;
    bool WaitForNoWindow(const wchar_t* className) const;
    // Every top-level window of the process, as "class" names, for failure messages.
    std::string WindowList() const;

    bool Ended() const;
    // True with the exit code once the process ended within the limit.
    bool WaitForEnd(DWORD& exitCode) const;

    // The login window is filled in and sent with the keyboard as the agent does; true once the
    // program's docked windows exist and the login window is gone.
    bool LogIn(const std::wstring& pictureName = std::wstring()) const;

private:
    PROCESS_INFORMATION m_info{};
    bool m_started = false;
};

// One test chat client (fakechat.exe) in its own process; closed when the object goes.
class FakeChat {
public:
    // `kind` and `options` as the client's command line takes them ("wechat", L"class=Notepad").
    explicit FakeChat(const std::wstring& kind, const std::wstring& options = std::wstring());
    ~FakeChat();
    FakeChat(const FakeChat&) = delete;
    FakeChat& operator=(const FakeChat&) = delete;

    HWND Window() const { return m_wnd; }
    RECT Rect() const;
    // Brings the client to the front as the agent's click on it would.
    bool Activate() const;
    bool MoveTo(int x, int y) const;
    // The logged events after "ready", once there are at least `count` of them; a stray event
    // that comes shortly after is included.
    std::vector<std::string> Events(size_t count) const;
    std::vector<std::string> EventsNow() const;

private:
    std::vector<std::string> ReadLines() const;

    std::wstring m_log;
    HWND m_wnd = nullptr;
    HANDLE m_process = nullptr;
};

// Real input, as from the keyboard and the mouse.
void TypeText(const std::wstring& text);
void PressKey(WORD virtualKey, bool withCtrl = false);
// Types `text` into the focused edit window `edit` (emptied first) until the window holds it.
bool TypeInto(HWND edit, const std::wstring& text);
std::wstring TextOf(HWND wnd);
bool MoveMouse(POINT at);
bool Click(POINT at);
// Clicks at `at` until `done` holds (a few attempts); true when it held.
bool ClickUntil(POINT at, const std::function<bool()>& done);
POINT Centre(const RECT& rect);

RECT WindowRectOf(HWND wnd);
bool SameRect(const RECT& a, const RECT& b);
std::string Describe(const RECT& rect);
std::string ClassName(HWND wnd);
bool IsParked(HWND wnd);
// Brings one of the program's windows to the front, as a click on its edge would.
bool BringToFront(HWND wnd);
// The window with the keyboard focus, in whichever process is in front.
HWND FocusedWindow();
// The first child window of `parent` (at any depth) with the class `className`.
HWND FindChild(HWND parent, const wchar_t* className);

// The whole virtual screen as a PNG picture named `name` in QV_RESULTS.
bool SaveScreen(const std::wstring& name);

// One number from the installation's knowledge-base file (a query such as "select count(*) ..."),
// or -1 when the file or the query fails.
long long QueryNumber(const std::wstring& database, const char* sql);

}  // namespace e2e
