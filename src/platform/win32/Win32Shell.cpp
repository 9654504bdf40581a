// Pop-up menus, the tray icon, the Run key, the single-instance event and crash dumps over the real API.
#include "platform/CrashDump.h"
#include "platform/Message.h"
#include "platform/PopupMenu.h"
#include "platform/RunKey.h"
#include "platform/SingleInstance.h"
#include "platform/TrayIcon.h"
#include "platform/win32/Win32Overrides.h"

#include <windows.h>
#include <dbghelp.h>
#include <rpc.h>
#include <shellapi.h>

#include <cstdlib>
#include <cstring>
#include <exception>
#include <mutex>
#include <utility>

namespace platform {
namespace {

HWND H(NativeWnd wnd) { return reinterpret_cast<HWND>(wnd); }

// The test answerer for ShowPopupMenu. It is copied under the mutex and called outside it, like
// the message-box answerer.
struct MenuAnswererState {
    std::mutex lock;
    win32::PopupMenuAnswerer answerer;
};

MenuAnswererState& MenuAnswerer() {
    static MenuAnswererState state;
    return state;
}

std::uint32_t TrackMenu(const PopupMenu& menu, NativeWnd owner, Point at, std::uint32_t flags, const Rect* exclude) {
    // A fresh menu is built from `menu` on every call and destroyed after tracking, so no menu
    // handle outlives the call.
    HMENU handle = CreatePopupMenu();
    if (!handle) return 0;
    for (const auto& item : menu.items) {
        if (item.separator) {
            AppendMenuW(handle, MF_SEPARATOR, 0, nullptr);
            continue;
        }
        UINT itemFlags = MF_STRING | (item.checked ? MF_CHECKED : 0u) | (item.disabled ? MF_GRAYED : 0u);
        // The item's command becomes its id, which TrackPopupMenuEx returns when the item is
        // chosen. A command of 0 cannot be told apart from a dismissed menu.
        AppendMenuW(handle, itemFlags, item.command, item.text.c_str());
    }
    TPMPARAMS params{};
    params.cbSize = sizeof(params);
    // The exclusion rectangle is passed only when one is given; otherwise TrackPopupMenuEx gets
    // null parameters.
    if (exclude) params.rcExclude = RECT{exclude->left, exclude->top, exclude->right, exclude->bottom};
    // A menu of a window in the background would not close when the user clicks elsewhere.
    if (owner) ::SetForegroundWindow(H(owner));
    // TPM_RETURNCMD is always added, so the system returns the chosen id (0 when dismissed) rather
    // than sending a command itself. ShowPopupMenu decides whether to post it.
    const BOOL chosen = TrackPopupMenuEx(handle, flags | TPM_RETURNCMD, at.x, at.y, H(owner), exclude ? &params : nullptr);
    if (owner) PostMessageW(H(owner), WM_NULL, 0, 0);
    DestroyMenu(handle);
    return static_cast<std::uint32_t>(chosen);
}

HICON SmallIcon(int resource) {
    // With LR_SHARED the system owns the loaded icon, so it is never destroyed here. Its size
    // follows the system's small-icon metrics.
    return static_cast<HICON>(LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(resource), IMAGE_ICON,
                                         GetSystemMetrics(SM_CXSMICON), GetSystemMetrics(SM_CYSMICON), LR_SHARED));
}

bool NotifyIcon(DWORD action, const TrayIcon& icon) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = H(icon.window);
    data.uID = icon.id;
    // Without a resource the icon flag is left out, so a NIM_MODIFY keeps the icon already shown.
    data.uFlags = NIF_MESSAGE | NIF_TIP | (icon.iconResource ? NIF_ICON : 0u);
    data.uCallbackMessage = icon.callbackMessage;
    if (icon.iconResource) data.hIcon = SmallIcon(icon.iconResource);
    // lstrcpynW stops at the buffer's length including the terminator, so a long tip is cut short
    // rather than written past szTip.
    lstrcpynW(data.szTip, icon.tip.c_str(), static_cast<int>(sizeof(data.szTip) / sizeof(data.szTip[0])));
    return Shell_NotifyIconW(action, &data) != FALSE;
}

bool RunningUnderWow64() {
    BOOL wow64 = FALSE;
    // A failed IsWow64Process counts as not running under WOW64.
    return IsWow64Process(GetCurrentProcess(), &wow64) && wow64;
}

// --- crash dumps ------------------------------------------------------------------------------

struct CrashState {
    std::mutex lock;
    std::wstring directory;
    bool installed = false;
    // The previous handlers are kept so that RemoveCrashDumpHandler can put them back.
    LPTOP_LEVEL_EXCEPTION_FILTER previousFilter = nullptr;
    _invalid_parameter_handler previousInvalidParameter = nullptr;
    _purecall_handler previousPurecall = nullptr;
    std::terminate_handler previousTerminate = nullptr;
};

CrashState& Crash() {
    // Allocated and never freed, so no static destructor can tear the state down while a handler
    // fires during process exit.
    static CrashState* state = new CrashState;  // used while the process dies
    return *state;
}

struct DumpRequest {
    std::wstring directory;
    DWORD threadId = 0;
    EXCEPTION_POINTERS* exception = nullptr;
    // Set by the writer thread and read by DumpNow only after that thread has ended.
    bool written = false;
};

std::wstring NewDumpName(const std::wstring& directory) {
    UUID uuid{};
    UuidCreate(&uuid);
    RPC_WSTR text = nullptr;
    // On failure the name is empty, and WriteDump creates no file.
    if (UuidToStringW(&uuid, &text) != RPC_S_OK) return std::wstring();
    // Each dump gets a fresh UUID as its name, so dumps in the same directory do not overwrite one
    // another.
    std::wstring name = directory + L"\\" + reinterpret_cast<wchar_t*>(text) + L".dmp";
    RpcStringFreeW(&text);
    return name;
}

// Runs on a thread of its own: the crashed thread's stack may be exhausted or corrupt.
DWORD WINAPI WriteDump(void* param) {
    auto* request = static_cast<DumpRequest*>(param);
    const std::wstring path = NewDumpName(request->directory);
    if (path.empty()) return 0;
    HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return 0;
    MINIDUMP_EXCEPTION_INFORMATION info{};
    info.ThreadId = request->threadId;
    info.ExceptionPointers = request->exception;
    info.ClientPointers = FALSE;
    // The invalid-parameter, pure-call and terminate handlers pass no exception pointers; their
    // dumps then carry the process state without an exception record.
    request->written = MiniDumpWriteDump(GetCurrentProcess(), GetCurrentProcessId(), file, MiniDumpNormal,
                                         request->exception ? &info : nullptr, nullptr, nullptr) != FALSE;
    CloseHandle(file);
    return 0;
}

bool DumpNow(EXCEPTION_POINTERS* exception) {
    DumpRequest request;
    {
        auto& state = Crash();
        std::lock_guard<std::mutex> guard(state.lock);
        // The directory is copied under the lock, and the lock is released before the dump, so it
        // is not held during the long wait.
        if (!state.installed) return false;
        request.directory = state.directory;
    }
    request.threadId = GetCurrentThreadId();
    request.exception = exception;
    // The request lives on this thread's stack. The infinite wait below keeps it alive until the
    // writer thread has finished with it.
    HANDLE thread = CreateThread(nullptr, 0, WriteDump, &request, 0, nullptr);
    if (!thread) return false;
    WaitForSingleObject(thread, INFINITE);
    CloseHandle(thread);
    return request.written;
}

LONG WINAPI OnUnhandledException(EXCEPTION_POINTERS* exception) {
    // A written dump ends the process as handled; without one the system reports the crash.
    return DumpNow(exception) ? EXCEPTION_EXECUTE_HANDLER : EXCEPTION_CONTINUE_SEARCH;
}

void OnInvalidParameter(const wchar_t*, const wchar_t*, const wchar_t*, unsigned int, uintptr_t) {
    DumpNow(nullptr);
    // TerminateProcess ends the process at once with this exit code; no further handler runs.
    TerminateProcess(GetCurrentProcess(), STATUS_INVALID_CRUNTIME_PARAMETER);
}

void OnPureCall() {
    DumpNow(nullptr);
    TerminateProcess(GetCurrentProcess(), EXCEPTION_NONCONTINUABLE);
}

// This compiler's pure virtual calls (and exceptions nobody catches) end in std::terminate.
void OnTerminate() {
    DumpNow(nullptr);
    TerminateProcess(GetCurrentProcess(), EXCEPTION_NONCONTINUABLE);
}

}  // namespace

// The compiler's pure virtual calls land here. The static runtime of this build leaves the symbol
// unresolved (a call would jump to address 0), so the backend supplies it: a dump when the handler is
// installed, then the end of the process.
extern "C" void __cxa_pure_virtual() {
    OnPureCall();
}

std::uint32_t ShowPopupMenu(const PopupMenu& menu, NativeWnd owner, Point at, std::uint32_t flags, const Rect* exclude) {
    win32::PopupMenuAnswerer answerer;
    {
        auto& state = MenuAnswerer();
        std::lock_guard<std::mutex> guard(state.lock);
        answerer = state.answerer;
    }
    // The answerer replaces only the tracking. The posting below still applies to what it returns.
    const std::uint32_t command = answerer ? answerer(menu, owner, at, flags, exclude) : TrackMenu(menu, owner, at, flags, exclude);
    // Unless the caller passes kMenuReturnCommand, a chosen command is posted to the owner as
    // kWmCommand. A 0 (dismissed) is never posted.
    if (command && !(flags & kMenuReturnCommand)) PostWindowMessage(owner, kWmCommand, command, 0);
    return command;
}

bool AddTrayIcon(const TrayIcon& icon) { return NotifyIcon(NIM_ADD, icon); }

bool ModifyTrayIcon(const TrayIcon& icon) { return NotifyIcon(NIM_MODIFY, icon); }

bool DeleteTrayIcon(NativeWnd window, std::uint32_t id) {
    NOTIFYICONDATAW data{};
    data.cbSize = sizeof(data);
    data.hWnd = H(window);
    data.uID = id;
    // Only the window and id identify the icon to remove.
    return Shell_NotifyIconW(NIM_DELETE, &data) != FALSE;
}

namespace {

const wchar_t* const kRunKeyPath = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";

// A 32-bit program on a 64-bit system would otherwise reach the 32-bit view of the key.
REGSAM RunKeyView() { return RunningUnderWow64() ? KEY_WOW64_64KEY : 0; }

std::string AnsiName(const std::wstring& name) {
    int size = WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, nullptr, 0, nullptr, nullptr);
    // At least one byte, so &text[0] is valid even when the size query fails and returns 0.
    std::string text(static_cast<std::size_t>(size > 0 ? size : 1), '\0');
    WideCharToMultiByte(CP_ACP, 0, name.c_str(), -1, &text[0], size, nullptr, nullptr);
    // Cuts at the first null, dropping the terminator that the -1 length makes the conversion
    // write. For example, "App" converts to 4 bytes and is resized to 3.
    text.resize(std::strlen(text.c_str()));
    return text;
}

}  // namespace

RunKeyRead ReadRunKeyValue(const std::wstring& name, std::string& data) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_QUERY_VALUE | RunKeyView(), &key) != ERROR_SUCCESS) {
        return RunKeyRead::KeyUnavailable;
    }
    // The value's length first, so that a long value is cut rather than lost.
    const std::string narrowName = AnsiName(name);
    DWORD size = 0;
    DWORD type = 0;
    // The first query asks only for the size. A missing value fails here, leaves `value` empty and
    // ends as ValueMissing.
    LONG status = RegQueryValueExA(key, narrowName.c_str(), nullptr, &type, nullptr, &size);
    std::string value(size, '\0');
    if (status == ERROR_SUCCESS && size > 0) {
        status = RegQueryValueExA(key, narrowName.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&value[0]), &size);
    }
    RegCloseKey(key);
    if (status != ERROR_SUCCESS) return RunKeyRead::ValueMissing;
    // Cuts at the first null, because a stored string counts its terminator in the size. The
    // value's registry type is not checked; any type is read as bytes.
    value.resize(std::strlen(value.c_str()));
    // For example, a 300-character value comes back as its first 260 characters.
    data = value.substr(0, 260);
    return RunKeyRead::Found;
}

bool WriteRunKeyValue(const std::wstring& name, const std::string& data) {
    HKEY key = nullptr;
    if (RegCreateKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, nullptr, 0, KEY_SET_VALUE | RunKeyView(), nullptr, &key,
                        nullptr) != ERROR_SUCCESS) {
        return false;
    }
    const LONG status = RegSetValueExA(key, AnsiName(name).c_str(), 0, REG_SZ, reinterpret_cast<const BYTE*>(data.c_str()),
                                       static_cast<DWORD>(data.size() + 1));
    RegCloseKey(key);
    return status == ERROR_SUCCESS;
}

bool DeleteRunKeyValue(const std::wstring& name) {
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kRunKeyPath, 0, KEY_SET_VALUE | RunKeyView(), &key) != ERROR_SUCCESS) {
        return false;
    }
    const LONG status = RegDeleteValueA(key, AnsiName(name).c_str());
    RegCloseKey(key);
    // A value that is already absent counts as deleted.
    return status == ERROR_SUCCESS || status == ERROR_FILE_NOT_FOUND;
}

NamedEventResult CreateSingleInstanceEvent(const std::wstring& name) {
    // Never closed: the event marks this process as running until it ends.
    HANDLE event = CreateEventW(nullptr, FALSE, TRUE, name.c_str());
    if (!event) return NamedEventResult::Failed;
    // GetLastError is read straight after CreateEventW, before any other call can change it.
    return GetLastError() == ERROR_ALREADY_EXISTS ? NamedEventResult::AlreadyExists : NamedEventResult::Created;
}

bool InstallCrashDumpHandler(const std::wstring& directory) {
    auto& state = Crash();
    std::lock_guard<std::mutex> guard(state.lock);
    // The directory is updated even when the handlers are already in place, so a second call only
    // moves where dumps go.
    state.directory = directory;
    if (state.installed) return true;
    state.installed = true;
    // All four handlers are replaced together, and each previous handler is saved for
    // RemoveCrashDumpHandler.
    state.previousFilter = SetUnhandledExceptionFilter(OnUnhandledException);
    state.previousInvalidParameter = _set_invalid_parameter_handler(OnInvalidParameter);
    state.previousPurecall = _set_purecall_handler(OnPureCall);
    state.previousTerminate = std::set_terminate(OnTerminate);
    return true;
}

void RemoveCrashDumpHandler() {
    auto& state = Crash();
    std::lock_guard<std::mutex> guard(state.lock);
    if (!state.installed) return;
    state.installed = false;
    // Restores the handlers saved at install, overwriting any installed by others since then.
    SetUnhandledExceptionFilter(state.previousFilter);
    _set_invalid_parameter_handler(state.previousInvalidParameter);
    _set_purecall_handler(state.previousPurecall);
    std::set_terminate(state.previousTerminate);
}

namespace win32 {

void OverridePopupMenu(PopupMenuAnswerer answerer) {
    auto& state = MenuAnswerer();
    std::lock_guard<std::mutex> guard(state.lock);
    // An empty function returns ShowPopupMenu to real menus. A call already running keeps the copy
    // it took.
    state.answerer = std::move(answerer);
}

}  // namespace win32
}  // namespace platform
