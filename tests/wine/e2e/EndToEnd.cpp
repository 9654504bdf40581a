// What the end-to-end scenarios work with, over the real Windows interfaces.
#include "EndToEnd.h"

#include "GdiplusSave.h"

#include <objidl.h>
#include <gdiplus.h>

#include <sqlite3.h>

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace e2e {
namespace {

// Generous limits for a loaded machine: the program normally answers within a second or two.
constexpr int kPolls = 600;
// With kPolls, one WaitUntil lasts about 600 × 50 ms = 30 s; the same product bounds the process
// waits in ~Program, WaitForEnd and ~FakeChat.
constexpr DWORD kPollMs = 50;
// After the expected events are in, a stray key or paste gets this long to show up as well.
constexpr DWORD kStrayEventMs = 300;

// Adds a backslash only to a non-empty path that lacks one: L"C:\\work" becomes L"C:\\work\\", an
// existing trailing slash is kept, and an empty path stays empty.
std::wstring WithSlash(std::wstring path) {
    if (!path.empty() && path.back() != L'\\') path += L'\\';
    return path;
}

// Carries the process id into the EnumWindows callback through LPARAM and collects the matching
// handles there.
struct ProcessWindows {
    DWORD pid;
    std::vector<HWND> found;
};

// Always returns TRUE, so enumeration goes on over every top-level window; matches keep the order
// EnumWindows reports.
BOOL CALLBACK CollectWindowOf(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<ProcessWindows*>(param);
    DWORD pid = 0;
    GetWindowThreadProcessId(wnd, &pid);
    if (pid == search->pid) search->found.push_back(wnd);
    return TRUE;
}

// Passing the address of a stack object works because EnumWindows calls back only before it
// returns.
std::vector<HWND> TopLevelWindowsOf(DWORD pid) {
    ProcessWindows search{pid, {}};
    EnumWindows(CollectWindowOf, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The zeroed 128-character buffer makes a failed call give an empty string; longer class names
// come back cut short.
std::wstring ClassOf(HWND wnd) {
    wchar_t name[128] = {};
    GetClassNameW(wnd, name, 128);
    return name;
}

// found starts null and stays null when no window of the class is met.
struct ChildSearch {
    const wchar_t* className;
    HWND found;
};

// Returning FALSE stops EnumChildWindows at the first match; that enumeration covers all
// descendants, not only direct children.
BOOL CALLBACK FindChildOfClass(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<ChildSearch*>(param);
    if (ClassOf(wnd) != search->className) return TRUE;
    search->found = wnd;
    return FALSE;
}

// All events go in one SendInput call, so the system inserts them as one uninterrupted series.
void SendInputs(std::vector<INPUT>& inputs) {
    if (inputs.empty()) return;
    SendInput(static_cast<UINT>(inputs.size()), inputs.data(), sizeof(INPUT));
}

// The scan code is filled from the virtual key as well, so both fields of the event agree.
INPUT KeyInput(WORD virtualKey, bool up) {
    INPUT input{};
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = virtualKey;
    input.ki.wScan = static_cast<WORD>(MapVirtualKeyW(virtualKey, MAPVK_VK_TO_VSC));
    input.ki.dwFlags = up ? KEYEVENTF_KEYUP : 0;
    return input;
}

// Absolute input wants 0..65535 across the primary screen. For a width of 1024, x = 512 gives (512
// × 65535 + 512) / 1023 = 32800, and x = 1023 gives 65535. The 64-bit constant keeps the product
// from overflowing int.
INPUT MouseInput(DWORD flags, POINT at) {
    INPUT input{};
    input.type = INPUT_MOUSE;
    const int width = GetSystemMetrics(SM_CXSCREEN);
    const int height = GetSystemMetrics(SM_CYSCREEN);
    input.mi.dx = static_cast<LONG>((at.x * 65535LL + width / 2) / (width - 1));
    input.mi.dy = static_cast<LONG>((at.y * 65535LL + height / 2) / (height - 1));
    input.mi.dwFlags = flags | MOUSEEVENTF_ABSOLUTE;
    return input;
}

}  // namespace

// The buffer holds 520 characters; an unset variable returns 0 and one too long returns the needed
// size, at least 521, so both give an empty string.
std::wstring Env(const wchar_t* name) {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(name, buffer, MAX_PATH * 2);
    return length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
}

// The first call only measures and the second converts. Because the length is passed explicitly,
// no terminating null is counted. Empty text returns early, since a zero-length conversion reports
// failure.
std::string Utf8(const std::wstring& text) {
    if (text.empty()) return std::string();
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0, nullptr,
                                         nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), &bytes[0], size, nullptr, nullptr);
    return bytes;
}

// Uses the default of 600 polls, about 30 s.
bool WaitUntil(const std::function<bool()>& done) { return WaitUntil(done, kPolls); }

// done runs before each sleep and once more after the last one, so it is asked polls + 1 times.
// With polls = 0 it is asked once and nothing sleeps.
bool WaitUntil(const std::function<bool()>& done, int polls) {
    for (int poll = 0; poll < polls; ++poll) {
        if (done()) return true;
        Sleep(kPollMs);
    }
    return done();
}

// The directory is QV_WORK, then name, a space and a non-ASCII suffix, ending in a backslash.
// Without QV_DIST or QV_WORK the constructor returns before copying, so m_ready is not set to true
// here.
Installation::Installation(const std::wstring& name) : m_dir(WithSlash(WithSlash(Env(L"QV_WORK")) + name + L" 副本")) {
    const std::wstring dist = Env(L"QV_DIST");
    if (dist.empty() || Env(L"QV_WORK").empty()) return;
    std::error_code error;
    // The old copy is removed first so files from an earlier run do not mix with the new one. The
    // error_code overloads keep failures from throwing, and only the copy's error counts.
    std::filesystem::remove_all(m_dir, error);
    std::filesystem::copy(dist, m_dir, std::filesystem::copy_options::recursive, error);
    // Ready only when the copy reported no error and the program file is in place.
    m_ready = !error && std::filesystem::exists(m_dir + L"Quorvin.exe");
}

Installation::~Installation() {
    std::error_code error;
    std::filesystem::remove_all(m_dir, error);
}

// Writes the given lines under [USER], followed by an empty [SYSTEM] section, all with CRLF. For
// example, {"a=1"} gives "[USER]\r\na=1\r\n[SYSTEM]\r\n", replacing conf.dat.
bool Installation::WriteSettings(const std::vector<std::string>& lines) const {
    std::string text = "[USER]\r\n";
    for (const std::string& line : lines) text += line + "\r\n";
    text += "[SYSTEM]\r\n";
    return WriteFile(L"conf.dat", text);
}

// Binary mode keeps "\r\n" from gaining another "\r", and trunc replaces any older content. The
// stream state after writing is the result, so a file that did not open reports false.
bool Installation::WriteFile(const std::wstring& name, const std::string& bytes) const {
    std::ofstream out(std::filesystem::path(m_dir + name), std::ios::binary | std::ios::trunc);
    out << bytes;
    return static_cast<bool>(out);
}

// The quotes are needed because the installation directory contains a space. CreateProcessW may
// write into the command line, hence the mutable string buffer. The program runs with its own
// directory as the working directory.
Program::Program(const Installation& installation) {
    const std::wstring dir = installation.Dir();
    std::wstring command = L"\"" + dir + L"Quorvin.exe\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    m_started = CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, dir.c_str(), &startup,
                               &m_info) != FALSE;
}

// A program still running is ended with exit code 1 and waited for up to about 30 s; both handles
// are closed either way.
Program::~Program() {
    if (!m_started) return;
    if (WaitForSingleObject(m_info.hProcess, 0) == WAIT_TIMEOUT) {
        TerminateProcess(m_info.hProcess, 1);
        WaitForSingleObject(m_info.hProcess, kPolls * kPollMs);
    }
    CloseHandle(m_info.hThread);
    CloseHandle(m_info.hProcess);
}

// Returns the first match in EnumWindows order; visibleOnly skips hidden windows.
HWND Program::Window(const wchar_t* className, bool visibleOnly) const {
    for (HWND wnd : TopLevelWindowsOf(m_info.dwProcessId)) {
        if (ClassOf(wnd) == className && (!visibleOnly || IsWindowVisible(wnd))) return wnd;
    }
    return nullptr;
}

// Stops early with null once the process has ended, instead of polling the full 30 s.
HWND Program::WaitForWindow(const wchar_t* className, bool visibleOnly) const {
    HWND found = nullptr;
    WaitUntil([&] {
        found = Window(className, visibleOnly);
        return found != nullptr || Ended();
    });
    return found;
}

// Hidden windows count too: this is true only when no window of the class exists at all.
bool Program::WaitForNoWindow(const wchar_t* className) const {
    return WaitUntil([&] { return Window(className, false) == nullptr; });
}

// Each window adds an entry such as "LoginWnd visible (0,0)-(640,480); ".
std::string Program::WindowList() const {
    std::string list;
    for (HWND wnd : TopLevelWindowsOf(m_info.dwProcessId)) {
        const RECT rect = WindowRectOf(wnd);
        list += Utf8(ClassOf(wnd)) + (IsWindowVisible(wnd) ? " visible " : " hidden ") + Describe(rect) + "; ";
    }
    return list.empty() ? std::string("no windows") : list;
}

// A zero timeout only samples the process state and never blocks.
bool Program::Ended() const { return WaitForSingleObject(m_info.hProcess, 0) == WAIT_OBJECT_0; }

// exitCode is written only after the process ended within about 30 s.
bool Program::WaitForEnd(DWORD& exitCode) const {
    if (WaitForSingleObject(m_info.hProcess, kPolls * kPollMs) != WAIT_OBJECT_0) return false;
    return GetExitCodeProcess(m_info.hProcess, &exitCode) != FALSE;
}

bool Program::LogIn(const std::wstring& pictureName) const {
    HWND login = WaitForWindow(L"LoginWnd");
    if (!login || !BringToFront(login)) return false;
    // The agent clicks into the name box, the upper of the two edit boxes.
    // Its edit boxes come with the first layout of the window.
    std::vector<HWND> edits;
    // The list is rebuilt on every poll. FindWindowExW walks direct children only.
    const bool bothThere = WaitUntil([&] {
        edits.clear();
        for (HWND child = FindWindowExW(login, nullptr, L"Edit", nullptr); child;
             child = FindWindowExW(login, child, L"Edit", nullptr)) {
            edits.push_back(child);
        }
        return edits.size() >= 2;
    });
    if (!bothThere) return false;
    // Sorting by top edge makes edits[0] the upper box (the name) and edits[1] the next one down.
    std::sort(edits.begin(), edits.end(), [](HWND a, HWND b) { return WindowRectOf(a).top < WindowRectOf(b).top; });
    // The window puts the caret into the name box itself; otherwise the agent clicks into it.
    auto inNameBox = [&] { return FocusedWindow() == edits[0]; };
    // It waits 40 polls (2 s) for the window to focus the box itself before falling back to
    // clicking.
    if (!WaitUntil(inNameBox, 40) && !ClickUntil(Centre(WindowRectOf(edits[0])), inNameBox)) {
        SaveScreen(L"e2e-failed-login.png");
        return false;
    }
    if (!TypeInto(edits[0], Env(L"QV_AGENT"))) {
        SaveScreen(L"e2e-failed-login.png");
        return false;
    }
    // Enter in the name box moves on to the password box.
    PressKey(VK_RETURN);
    // Typing the password is only started once focus has really moved to the second box.
    if (!WaitUntil([&] { return FocusedWindow() == edits[1]; })) {
        SaveScreen(L"e2e-failed-login.png");
        return false;
    }
    // TypeText is used here, so the password box's text is not read back and compared.
    TypeText(Env(L"QV_PASSWORD"));
    // The picture is taken before the second Enter, so it shows the filled-in form.
    if (!pictureName.empty()) SaveScreen(pictureName);
    PressKey(VK_RETURN);
    // Success needs both the chat window to appear and the login window to be gone.
    if (WaitForWindow(L"MiniChatWindow") != nullptr && WaitForNoWindow(L"LoginWnd")) return true;
    SaveScreen(L"e2e-failed-login.png");
    return false;
}

// The static counter together with the process id gives each instance its own log, e.g.
// chat4321-1.log, then chat4321-2.log. Removing the file first keeps an old "ready" line from
// being read.
FakeChat::FakeChat(const std::wstring& kind, const std::wstring& options) {
    static int count = 0;
    const std::wstring dir = WithSlash(Env(L"QV_WORK")) + L"chats\\";
    std::error_code error;
    std::filesystem::create_directories(dir, error);
    m_log = dir + L"chat" + std::to_wstring(GetCurrentProcessId()) + L"-" + std::to_wstring(++count) + L".log";
    std::filesystem::remove(m_log, error);
    // With no application name given, CreateProcessW searches the usual places for fakechat.exe.
    // The log path is quoted because it may contain spaces.
    std::wstring command = L"fakechat.exe " + kind + L" \"" + m_log + L"\" " + options;
    STARTUPINFOW startup{};
    startup.cb = sizeof(startup);
    PROCESS_INFORMATION info{};
    if (!CreateProcessW(nullptr, &command[0], nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup, &info)) return;
    CloseHandle(info.hThread);
    m_process = info.hProcess;
    // The first log line must be "ready <decimal handle>"; the text after the six-character prefix
    // becomes m_wnd, e.g. "ready 132456" gives handle 132456. If that line never comes within
    // about 30 s, m_wnd is left unset.
    WaitUntil([&] {
        const std::vector<std::string> lines = ReadLines();
        if (lines.empty() || lines.front().rfind("ready ", 0) != 0) return false;
        m_wnd = reinterpret_cast<HWND>(static_cast<UINT_PTR>(std::stoull(lines.front().substr(6))));
        return true;
    });
}

// The window is asked to close through WM_CLOSE first, and the process is terminated only if it
// has not ended after about 30 s.
FakeChat::~FakeChat() {
    if (m_wnd) PostMessageW(m_wnd, WM_CLOSE, 0, 0);
    if (!m_process) return;
    if (WaitForSingleObject(m_process, kPolls * kPollMs) != WAIT_OBJECT_0) TerminateProcess(m_process, 1);
    CloseHandle(m_process);
}

RECT FakeChat::Rect() const { return WindowRectOf(m_wnd); }

bool FakeChat::Activate() const { return BringToFront(m_wnd); }

// Keeps the size and z-order, and does not activate the window.
bool FakeChat::MoveTo(int x, int y) const {
    return SetWindowPos(m_wnd, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE) != FALSE;
}

// The log holds count events once it has count + 1 lines, counting the ready line. The 300 ms
// pause lets extra events arrive, so the result may hold more than count; after a timeout it holds
// fewer.
std::vector<std::string> FakeChat::Events(size_t count) const {
    WaitUntil([&] { return ReadLines().size() >= count + 1; });
    Sleep(kStrayEventMs);
    return EventsNow();
}

// The first line is the ready line, not an event.
std::vector<std::string> FakeChat::EventsNow() const {
    std::vector<std::string> lines = ReadLines();
    if (!lines.empty()) lines.erase(lines.begin());
    return lines;
}

// The whole log is reread on each call; a missing file gives no lines. In binary mode a CR before
// each LF stays at the end of the line.
std::vector<std::string> FakeChat::ReadLines() const {
    std::ifstream in(std::filesystem::path(m_log), std::ios::binary);
    std::vector<std::string> lines;
    std::string line;
    while (std::getline(in, line)) lines.push_back(line);
    return lines;
}

// Each UTF-16 unit becomes a down and up pair with KEYEVENTF_UNICODE, so the keyboard layout plays
// no part. A surrogate pair is sent as two units.
void TypeText(const std::wstring& text) {
    std::vector<INPUT> inputs;
    for (wchar_t ch : text) {
        for (bool up : {false, true}) {
            INPUT input{};
            input.type = INPUT_KEYBOARD;
            input.ki.wScan = ch;
            input.ki.dwFlags = KEYEVENTF_UNICODE | (up ? KEYEVENTF_KEYUP : 0);
            inputs.push_back(input);
        }
    }
    SendInputs(inputs);
}

// Ctrl wraps the key: Ctrl down, key down, key up, Ctrl up.
void PressKey(WORD virtualKey, bool withCtrl) {
    std::vector<INPUT> inputs;
    if (withCtrl) inputs.push_back(KeyInput(VK_CONTROL, false));
    inputs.push_back(KeyInput(virtualKey, false));
    inputs.push_back(KeyInput(virtualKey, true));
    if (withCtrl) inputs.push_back(KeyInput(VK_CONTROL, true));
    SendInputs(inputs);
}

// The pointer is where it was sent once the system says so: a button pressed before that would
// go to where the pointer came from.
bool MoveMouse(POINT at) {
    // Waits up to about 30 s for the cursor to report exactly the target point.
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_MOVE, at)};
    SendInputs(inputs);
    return WaitUntil([&] {
        POINT now{};
        return GetCursorPos(&now) && now.x == at.x && now.y == at.y;
    });
}

bool Click(POINT at) {
    if (!MoveMouse(at)) return false;
    // The button events carry the place too: under Wine a press without it may land where the
    // pointer was before the last move.
    std::vector<INPUT> inputs{MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTDOWN, at),
                              MouseInput(MOUSEEVENTF_MOVE | MOUSEEVENTF_LEFTUP, at)};
    // Reports true once the events are sent; whether anything answered is left to the caller, as
    // ClickUntil does.
    SendInputs(inputs);
    return true;
}

bool ClickUntil(POINT at, const std::function<bool()>& done) {
    // Under Wine a click right after the pointer was moved into another process's window now and
    // then goes unanswered; the agent would click again.
    constexpr int kAttempts = 3;
    // That is 3 attempts of 60 polls each, about 3 s per attempt.
    constexpr int kPollsPerAttempt = 60;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        if (Click(at) && WaitUntil(done, kPollsPerAttempt)) return true;
    }
    return false;
}

// Asked of the window itself: for another process's window GetWindowText gives the caption it was
// created with, not what was typed into it.
std::wstring TextOf(HWND wnd) {
    // The buffer gets 2 extra characters beyond the reported length, so a zero or negative length
    // still gives a valid empty string. WM_GETTEXT copies at most size − 1 characters plus a null.
    const LRESULT length = SendMessageW(wnd, WM_GETTEXTLENGTH, 0, 0);
    std::vector<wchar_t> text(static_cast<size_t>(length > 0 ? length : 0) + 2);
    SendMessageW(wnd, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()));
    return text.data();
}

// The keys go to whichever window has focus; edit is only read back. So the caller must have put
// the caret in the box first, as LogIn does.
bool TypeInto(HWND edit, const std::wstring& text) {
    // A window that lays itself out right after it appeared may still set its boxes' texts; what
    // was typed before that is typed again.
    constexpr int kAttempts = 3;
    // End followed by 40 Backspaces clears up to 40 characters. Longer leftover text stays in the
    // box and makes the comparison fail.
    constexpr int kClearKeys = 40;
    constexpr int kPollsPerAttempt = 40;
    for (int attempt = 0; attempt < kAttempts; ++attempt) {
        PressKey(VK_END);
        for (int i = 0; i < kClearKeys; ++i) PressKey(VK_BACK);
        TypeText(text);
        if (WaitUntil([&] { return TextOf(edit) == text; }, kPollsPerAttempt)) return true;
    }
    return false;
}

// Integer halves: (10,20)-(111,61) gives (60,40).
POINT Centre(const RECT& rect) { return POINT{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2}; }

// The rectangle stays all zeros when GetWindowRect fails, for example for a null handle.
RECT WindowRectOf(HWND wnd) {
    RECT rect{};
    GetWindowRect(wnd, &rect);
    return rect;
}

bool SameRect(const RECT& a, const RECT& b) { return EqualRect(&a, &b) != FALSE; }

// A null handle gives "none" instead of an empty class name.
std::string ClassName(HWND wnd) { return wnd ? Utf8(ClassOf(wnd)) : std::string("none"); }

// For example, "(0,0)-(640,480)".
std::string Describe(const RECT& rect) {
    return "(" + std::to_string(rect.left) + "," + std::to_string(rect.top) + ")-(" + std::to_string(rect.right) + "," +
           std::to_string(rect.bottom) + ")";
}

// Only the top-left corner is checked, against exactly (-1000,-1000); the size is ignored.
bool IsParked(HWND wnd) {
    const RECT rect = WindowRectOf(wnd);
    return rect.left == -1000 && rect.top == -1000;
}

// SetForegroundWindow may be refused, so the request is repeated on every poll until the system
// reports that window in front, for up to about 30 s.
bool BringToFront(HWND wnd) {
    return WaitUntil([&] {
        if (GetForegroundWindow() == wnd) return true;
        SetForegroundWindow(wnd);
        return false;
    });
}

// Thread id 0 means the foreground thread, so this gives the focused window of whichever process
// is in front, or null when there is none.
HWND FocusedWindow() {
    GUITHREADINFO info{};
    info.cbSize = sizeof(info);
    return GetGUIThreadInfo(0, &info) ? info.hwndFocus : nullptr;
}

// Returns the first descendant of the class, or null when there is none.
HWND FindChild(HWND parent, const wchar_t* className) {
    ChildSearch search{className, nullptr};
    EnumChildWindows(parent, FindChildOfClass, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// GDI+ is started and shut down here, so callers need not start it. The capture covers the whole
// virtual screen from its top-left corner, which can be negative on multi-monitor setups. Without
// QV_RESULTS nothing is saved and the result is false.
bool SaveScreen(const std::wstring& name) {
    const std::wstring results = Env(L"QV_RESULTS");
    if (results.empty()) return false;
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return false;
    const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
    const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
    const int width = GetSystemMetrics(SM_CXVIRTUALSCREEN);
    const int height = GetSystemMetrics(SM_CYVIRTUALSCREEN);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, left, top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    bool saved = false;
    {
        // The scope destroys the Bitmap before its HBITMAP is deleted and before GDI+ shuts down.
        Gdiplus::Bitmap picture(shot, nullptr);
        saved = qvtest::SaveGdiplusImage(picture, WithSlash(results) + name, L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    Gdiplus::GdiplusShutdown(token);
    return saved;
}

// Opens the database read-only and gives the first column of the first row as a 64-bit number, or
// -1 when opening, preparing or stepping yields no row. Finalizing a null statement does nothing,
// and the handle is closed in every case because sqlite3_open_v2 can return one even on failure.
long long QueryNumber(const std::wstring& database, const char* sql) {
    sqlite3* db = nullptr;
    long long value = -1;
    if (sqlite3_open_v2(Utf8(database).c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* statement = nullptr;
        if (sqlite3_prepare_v2(db, sql, -1, &statement, nullptr) == SQLITE_OK && sqlite3_step(statement) == SQLITE_ROW) {
            value = sqlite3_column_int64(statement, 0);
        }
        sqlite3_finalize(statement);
    }
    sqlite3_close(db);
    return value;
}

}  // namespace e2e
