// A stand-in messaging client for the Windows tests: shows a chat window with a client's window
// class, title, size and child windows, and writes what reaches it (pastes, Enter, clicks) to a log.
//
//   fakechat.exe KIND LOGFILE [title=TEXT] [size=WxH] [class=NAME] [lifetime=SECONDS]
//
// It ends by itself after `lifetime` seconds (default 300, 0 for never). It shows what reached it as
// a chat would: a paste in the input box, Enter moving it into the conversation above.
//
// Log lines (UTF-8): "ready HANDLE" once the window is up and has the focus, then one line per event:
// "paste text TEXT" (CR and LF written as \r and \n), "paste files NAME|NAME effect N",
// "paste bitmap WxH", "paste nothing", "key Enter", "key Ctrl+Enter", "key Enter (posted)",
// "key 0xVK", "click input box", "click X,Y".
#include <windows.h>
#include <shellapi.h>

#include <cstring>
#include <cwchar>
#include <string>
#include <vector>

namespace {

// One kind of chat window: its class, default title and what it holds besides the input box.
struct Kind {
    const wchar_t* name;
    const wchar_t* className;
    const wchar_t* title;
    bool maskChild;     // a "SidingMaskComponent" child, as frames that are not conversations have
    bool browserPath;   // nested windows down to an embedded browser
    bool dialog;        // a system dialog instead of a window of its own class
};

const Kind kKinds[] = {
    {L"qq", L"TXGuiFoundation", L"李四", false, false, false},
    {L"frame", L"StandardFrame", L"买家 - 旺旺", false, false, false},
    {L"frame-masked", L"StandardFrame", L"买家 - 旺旺", true, false, false},
    {L"dingtalk", L"StandardFrame", L"钉钉", false, false, false},
    {L"web", L"StandardWindow", L"买家", false, true, false},
    {L"wechat", L"WeChatMainWndForPC", L"张三", false, false, false},
    {L"wework", L"WeWorkWindow", L"张三", false, false, false},
    {L"skype", L"tSkMainForm", L"张三", false, false, false},
    {L"dialog", L"#32770", L"阿里旺旺", false, false, true},
};

const wchar_t* const kInputClass = L"FakeChatInputBox";
// A fake left behind by a test that died ends by itself after this long, unless told otherwise.
constexpr UINT kDefaultLifetimeSeconds = 5 * 60;
constexpr UINT_PTR kLifetimeTimer = 1;
constexpr int kInputHeight = 100;
constexpr int kInputMargin = 10;

std::wstring g_logPath;
HWND g_frame = nullptr;
HWND g_input = nullptr;
std::wstring g_title;
// What the input box holds (pasted, not sent yet) and what Enter sent, oldest first.
std::wstring g_draft;
std::vector<std::wstring> g_sent;
constexpr int kHeaderHeight = 36;
constexpr COLORREF kHeaderColor = RGB(0xED, 0xED, 0xED);
constexpr COLORREF kBubbleColor = RGB(0x95, 0xEC, 0x69);

void Log(const std::wstring& line) {
    const std::wstring full = line + L"\n";
    const int size = WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), nullptr, 0,
                                         nullptr, nullptr);
    std::string bytes(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, full.data(), static_cast<int>(full.size()), &bytes[0], size, nullptr, nullptr);
    // Opened and closed per line so that the test reads every line as soon as it is written.
    HANDLE file = CreateFileW(g_logPath.c_str(), FILE_APPEND_DATA, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return;
    DWORD written = 0;
    WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr);
    CloseHandle(file);
}

std::wstring Escaped(const std::wstring& text) {
    std::wstring out;
    for (wchar_t ch : text) {
        if (ch == L'\r') {
            out += L"\\r";
        } else if (ch == L'\n') {
            out += L"\\n";
        } else {
            out += ch;
        }
    }
    return out;
}

// The test process may still hold the clipboard for a moment after its keystroke went out.
bool OpenClipboardPatiently(HWND owner) {
    for (int attempt = 0; attempt < 50; ++attempt) {
        if (OpenClipboard(owner)) return true;
        Sleep(20);
    }
    return false;
}

void LogFiles() {
    auto drop = static_cast<HDROP>(GetClipboardData(CF_HDROP));
    std::wstring names;
    const UINT count = drop ? DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0) : 0;
    for (UINT i = 0; i < count; ++i) {
        std::vector<wchar_t> name(DragQueryFileW(drop, i, nullptr, 0) + 1);
        DragQueryFileW(drop, i, name.data(), static_cast<UINT>(name.size()));
        if (i > 0) names += L'|';
        names += name.data();
    }
    DWORD effect = 0;
    const UINT effectFormat = RegisterClipboardFormatW(L"Preferred DropEffect");
    if (HANDLE data = GetClipboardData(effectFormat)) {
        if (const void* value = GlobalLock(data)) {
            if (GlobalSize(data) >= sizeof(DWORD)) std::memcpy(&effect, value, sizeof(DWORD));
            GlobalUnlock(data);
        }
    }
    Log(L"paste files " + names + L" effect " + std::to_wstring(effect));
    g_draft += L"[文件 " + names + L"]\r\n";
}

void LogBitmap() {
    BITMAP info{};
    auto bitmap = static_cast<HBITMAP>(GetClipboardData(CF_BITMAP));
    if (!bitmap || !GetObjectW(bitmap, sizeof(info), &info)) {
        Log(L"paste bitmap unreadable");
        return;
    }
    Log(L"paste bitmap " + std::to_wstring(info.bmWidth) + L"x" + std::to_wstring(info.bmHeight));
    g_draft += L"[图片 " + std::to_wstring(info.bmWidth) + L"×" + std::to_wstring(info.bmHeight) + L"]\r\n";
}

void LogText() {
    HANDLE data = GetClipboardData(CF_UNICODETEXT);
    const auto* text = data ? static_cast<const wchar_t*>(GlobalLock(data)) : nullptr;
    if (!text) {
        Log(L"paste text unreadable");
        return;
    }
    Log(L"paste text " + Escaped(text));
    g_draft += text;
    GlobalUnlock(data);
}

// What a paste would take, as the chat clients read it: a file drop first, then a picture, then text.
void LogClipboard(HWND owner) {
    if (!OpenClipboardPatiently(owner)) {
        Log(L"paste clipboard busy");
        return;
    }
    bool any = false;
    if (IsClipboardFormatAvailable(CF_HDROP)) {
        LogFiles();
        any = true;
    }
    if (IsClipboardFormatAvailable(CF_BITMAP)) {
        LogBitmap();
        any = true;
    }
    if (IsClipboardFormatAvailable(CF_UNICODETEXT)) {
        LogText();
        any = true;
    }
    if (!any) Log(L"paste nothing");
    CloseClipboard();
    if (g_input) InvalidateRect(g_input, nullptr, TRUE);
}

// Enter sends what the input box holds into the conversation.
void SendDraft() {
    if (g_draft.empty()) return;
    g_sent.push_back(g_draft);
    g_draft.clear();
    if (g_frame) InvalidateRect(g_frame, nullptr, TRUE);
    if (g_input) InvalidateRect(g_input, nullptr, TRUE);
}

HFONT ChatFont() {
    static HFONT font = CreateFontW(-14, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                                    CLIP_DEFAULT_PRECIS, CLEARTYPE_QUALITY, DEFAULT_PITCH, L"WenQuanYi Micro Hei");
    return font;
}

// The input box: its text wrapped inside a small margin.
void PaintInput(HWND wnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT rect{};
    GetClientRect(wnd, &rect);
    InflateRect(&rect, -6, -4);
    HGDIOBJ old = SelectObject(dc, ChatFont());
    SetBkMode(dc, TRANSPARENT);
    DrawTextW(dc, g_draft.c_str(), static_cast<int>(g_draft.size()), &rect, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
    SelectObject(dc, old);
    EndPaint(wnd, &ps);
}

// The frame: a header with the conversation's title, then the messages sent, newest at the bottom
// above the input box, each in a bubble on the right.
void PaintFrame(HWND wnd) {
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(wnd, &ps);
    RECT client{};
    GetClientRect(wnd, &client);
    HGDIOBJ oldFont = SelectObject(dc, ChatFont());
    SetBkMode(dc, TRANSPARENT);
    RECT header{0, 0, client.right, kHeaderHeight};
    HBRUSH headerBrush = CreateSolidBrush(kHeaderColor);
    FillRect(dc, &header, headerBrush);
    DeleteObject(headerBrush);
    RECT titleRect{12, 0, client.right - 12, kHeaderHeight};
    DrawTextW(dc, g_title.c_str(), -1, &titleRect, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    HBRUSH bubbleBrush = CreateSolidBrush(kBubbleColor);
    HGDIOBJ oldBrush = SelectObject(dc, bubbleBrush);
    HGDIOBJ oldPen = SelectObject(dc, GetStockObject(NULL_PEN));
    const int maxWidth = client.right * 2 / 3;
    int bottom = client.bottom - kInputHeight - 2 * kInputMargin;
    for (auto it = g_sent.rbegin(); it != g_sent.rend() && bottom > kHeaderHeight; ++it) {
        RECT measure{0, 0, maxWidth, 0};
        DrawTextW(dc, it->c_str(), static_cast<int>(it->size()), &measure,
                  DT_CALCRECT | DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        const int width = measure.right + 20;
        const int height = measure.bottom + 14;
        RECT bubble{client.right - kInputMargin - width, bottom - height, client.right - kInputMargin, bottom};
        RoundRect(dc, bubble.left, bubble.top, bubble.right, bubble.bottom, 8, 8);
        RECT text{bubble.left + 10, bubble.top + 7, bubble.right - 10, bubble.bottom - 7};
        DrawTextW(dc, it->c_str(), static_cast<int>(it->size()), &text, DT_WORDBREAK | DT_NOPREFIX | DT_EDITCONTROL);
        bottom = bubble.top - 10;
    }
    SelectObject(dc, oldPen);
    SelectObject(dc, oldBrush);
    DeleteObject(bubbleBrush);
    SelectObject(dc, oldFont);
    EndPaint(wnd, &ps);
}

bool CtrlDown() { return (GetKeyState(VK_CONTROL) & 0x8000) != 0; }

// Keys and pastes reach the input box, or the frame when the focus was put on the frame or the
// message was sent to it: both handle them alike.
bool HandleInput(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_PASTE) {
        LogClipboard(wnd);
        return true;
    }
    if (message != WM_KEYDOWN) return false;
    if (wParam == VK_CONTROL || wParam == VK_SHIFT || wParam == VK_MENU) return true;
    if (wParam == 'V' && CtrlDown()) {
        LogClipboard(wnd);
    } else if (wParam == VK_RETURN) {
        // Keyboard input always carries a repeat count of at least 1; lParam 0 marks a message
        // that was posted by hand.
        Log(std::wstring(CtrlDown() ? L"key Ctrl+Enter" : L"key Enter") + (lParam == 0 ? L" (posted)" : L""));
        SendDraft();
    } else {
        wchar_t code[16];
        std::swprintf(code, 16, L"key 0x%02X", static_cast<unsigned>(wParam));
        Log(code);
    }
    return true;
}

// A click that puts the caret into the input box is logged as such, whether the mouse gave it to
// the box or a message gave it to the frame at the box's place; any other in the frame's client
// coordinates.
void LogClick(HWND wnd, LPARAM lParam) {
    POINT pt{static_cast<short>(LOWORD(lParam)), static_cast<short>(HIWORD(lParam))};
    MapWindowPoints(wnd, g_frame, &pt, 1);
    RECT box{};
    GetWindowRect(g_input, &box);
    MapWindowPoints(nullptr, g_frame, reinterpret_cast<POINT*>(&box), 2);
    if (PtInRect(&box, pt)) {
        Log(L"click input box");
        return;
    }
    Log(L"click " + std::to_wstring(pt.x) + L"," + std::to_wstring(pt.y));
}

LRESULT CALLBACK InputProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleInput(wnd, message, wParam, lParam)) return 0;
    if (message == WM_PAINT) {
        PaintInput(wnd);
        return 0;
    }
    if (message == WM_LBUTTONDOWN) {
        LogClick(wnd, lParam);
        SetFocus(wnd);
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

void Finish(HWND wnd) {
    if (wnd == g_frame) PostQuitMessage(0);
}

LRESULT CALLBACK FrameProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wnd == g_frame && HandleInput(wnd, message, wParam, lParam)) return 0;
    switch (message) {
    case WM_LBUTTONDOWN:
        if (wnd == g_frame) LogClick(wnd, lParam);
        return 0;
    case WM_PAINT:
        if (wnd != g_frame) break;
        PaintFrame(wnd);
        return 0;
    case WM_SETFOCUS:
        // Like a dialog, the window hands the focus on to its input box.
        if (wnd == g_frame && g_input) SetFocus(g_input);
        return 0;
    case WM_TIMER:
        if (wParam == kLifetimeTimer) DestroyWindow(wnd);
        return 0;
    case WM_DESTROY:
        Finish(wnd);
        return 0;
    default:
        break;
    }
    return DefWindowProcW(wnd, message, wParam, lParam);
}

INT_PTR CALLBACK DialogProc(HWND wnd, UINT message, WPARAM wParam, LPARAM lParam) {
    if (HandleInput(wnd, message, wParam, lParam)) return TRUE;
    switch (message) {
    case WM_COMMAND:
        if (LOWORD(wParam) == IDCANCEL) DestroyWindow(wnd);
        return TRUE;
    case WM_TIMER:
        if (wParam == kLifetimeTimer) DestroyWindow(wnd);
        return TRUE;
    case WM_DESTROY:
        Finish(wnd);
        return TRUE;
    default:
        return FALSE;
    }
}

bool RegisterClassWith(const wchar_t* name, WNDPROC proc) {
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof(wc);
    wc.lpfnWndProc = proc;
    wc.hInstance = GetModuleHandleW(nullptr);
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_WINDOW + 1);
    wc.lpszClassName = name;
    return RegisterClassExW(&wc) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

HWND Child(const wchar_t* className, HWND parent, int x, int y, int cx, int cy) {
    return CreateWindowExW(0, className, L"", WS_CHILD | WS_VISIBLE | WS_CLIPSIBLINGS, x, y, cx, cy, parent,
                           nullptr, GetModuleHandleW(nullptr), nullptr);
}

void CreateInputBox(HWND frame, int width, int height) {
    g_input = CreateWindowExW(0, kInputClass, L"", WS_CHILD | WS_VISIBLE | WS_TABSTOP | WS_BORDER, kInputMargin,
                              height - kInputHeight - kInputMargin, width - 2 * kInputMargin, kInputHeight, frame,
                              nullptr, GetModuleHandleW(nullptr), nullptr);
}

// The system's dialog class cannot be registered by a program: the window is made from an
// in-memory dialog template and then given its size in pixels.
HWND CreateDialogFrame(const std::wstring& title) {
    std::vector<DWORD> storage(64 + title.size());
    auto* tmpl = reinterpret_cast<DLGTEMPLATE*>(storage.data());
    tmpl->style = WS_POPUP | WS_CLIPCHILDREN;
    tmpl->cx = 100;
    tmpl->cy = 100;
    auto* words = reinterpret_cast<WORD*>(tmpl + 1);
    *words++ = 0;  // no menu
    *words++ = 0;  // the standard dialog class
    for (wchar_t ch : title) *words++ = static_cast<WORD>(ch);
    *words = 0;
    return CreateDialogIndirectParamW(GetModuleHandleW(nullptr), tmpl, nullptr, DialogProc, 0);
}

const Kind* FindKind(const wchar_t* name) {
    for (const Kind& kind : kKinds) {
        if (std::wcscmp(kind.name, name) == 0) return &kind;
    }
    return nullptr;
}

bool StartsWith(const std::wstring& text, const wchar_t* prefix, std::wstring& rest) {
    const size_t length = std::wcslen(prefix);
    if (text.compare(0, length, prefix) != 0) return false;
    rest = text.substr(length);
    return true;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    int argc = 0;
    wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    const Kind* kind = argc >= 3 ? FindKind(argv[1]) : nullptr;
    if (!kind) return 2;
    g_logPath = argv[2];
    std::wstring className = kind->className;
    std::wstring title = kind->title;
    int width = 600;
    int height = 500;
    UINT lifetimeSeconds = kDefaultLifetimeSeconds;
    for (int i = 3; i < argc; ++i) {
        std::wstring value;
        if (StartsWith(argv[i], L"title=", value)) title = value;
        if (StartsWith(argv[i], L"class=", value)) className = value;
        if (StartsWith(argv[i], L"lifetime=", value) && std::swscanf(value.c_str(), L"%u", &lifetimeSeconds) != 1) {
            return 2;
        }
        if (StartsWith(argv[i], L"size=", value) && std::swscanf(value.c_str(), L"%dx%d", &width, &height) != 2) {
            return 2;
        }
    }
    LocalFree(argv);
    g_title = title;

    if (!RegisterClassWith(kInputClass, InputProc) || !RegisterClassWith(L"SidingMaskComponent", DefWindowProcW) ||
        !RegisterClassWith(L"SimpleBrowser", DefWindowProcW)) {
        return 3;
    }
    if (!kind->dialog && !RegisterClassWith(className.c_str(), FrameProc)) return 3;
    if (kind->dialog) {
        g_frame = CreateDialogFrame(title);
    } else {
        // Frameless, as these clients draw their own: the window rectangle is the client area.
        g_frame = CreateWindowExW(0, className.c_str(), title.c_str(), WS_POPUP | WS_CLIPCHILDREN, 100, 100, width,
                                  height, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    }
    if (!g_frame) return 4;
    SetWindowPos(g_frame, nullptr, 100, 100, width, height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (kind->maskChild) Child(L"SidingMaskComponent", g_frame, 0, 0, width, 40);
    if (kind->browserPath) {
        HWND level = g_frame;
        for (int depth = 0; depth < 3; ++depth) level = Child(className.c_str(), level, 0, 0, width, height / 2);
        Child(L"SimpleBrowser", level, 0, 0, width, height / 2);
    }
    CreateInputBox(g_frame, width, height);
    if (lifetimeSeconds > 0) SetTimer(g_frame, kLifetimeTimer, lifetimeSeconds * 1000, nullptr);
    ShowWindow(g_frame, SW_SHOW);
    SetForegroundWindow(g_frame);
    SetFocus(g_input);
    Log(L"ready " + std::to_wstring(reinterpret_cast<UINT_PTR>(g_frame)));

    // No TranslateMessage: the keys are logged as key-downs, and no character messages are wanted.
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) DispatchMessageW(&msg);
    return 0;
}
