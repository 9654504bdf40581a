// The skin gallery: opens the sample skin with every control kind in a real window, checks how the
// controls behave there (found by name, clicks, hover and its end, native edit windows, caption
// dragging, window styles), and saves a PNG picture of the window for people to look at.
//   qv_skin_gallery.exe <gallery.xml> <picture.png>
// Writes one line per check to standard output and to <picture>.txt; exits 0 when every check holds.
#include "GdiplusSave.h"
#include "platform/Image.h"
#include "uikit/AnimatedImage.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Container.h"
#include "uikit/Edit.h"
#include "uikit/SkinWindow.h"
#include "uikit/VirtualList.h"

#include <windows.h>
#include <commctrl.h>
#include <objidl.h>
#include <gdiplus.h>
#include <shellapi.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

// The program's own control of the sample skin.
class TagBar : public uikit::HorizontalLayout {
public:
    std::wstring ClassName() const override { return L"TagBar"; }
};

class GalleryWindow : public uikit::SkinWindow {
public:
    std::vector<std::pair<std::wstring, std::wstring>> seen;  // notification type, sender name

    bool Saw(const std::wstring& type, const std::wstring& sender) const {
        for (const auto& s : seen) {
            if (s.first == type && s.second == sender) return true;
        }
        return false;
    }

protected:
    std::wstring GetWindowClassName() const override { return L"QvSkinGallery"; }
    std::wstring GetSkinFile() const override { return L"gallery.xml"; }
    void Notify(uikit::Notification& n) override { seen.emplace_back(n.type, n.sender ? n.sender->Name() : L""); }
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override {
        if (elementName == L"TagBar") return std::make_unique<TagBar>();
        return nullptr;
    }
};

std::string Utf8(const std::wstring& text) {
    int size = WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.c_str(), static_cast<int>(text.size()), &out[0], size, nullptr, nullptr);
    return out;
}

// The results, on standard output (when there is one) and in a file beside the picture.
class Report {
public:
    explicit Report(const std::wstring& path) : m_file(_wfopen(path.c_str(), L"wb")) {}
    ~Report() {
        if (m_file) std::fclose(m_file);
    }
    Report(const Report&) = delete;
    Report& operator=(const Report&) = delete;

    void Check(bool ok, const std::wstring& what) {
        if (!ok) m_failed = true;
        Line((ok ? L"ok    " : L"FAIL  ") + what);
    }
    void Line(const std::wstring& text) {
        std::string line = Utf8(text) + "\n";
        if (m_file) std::fwrite(line.data(), 1, line.size(), m_file);
        HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
        DWORD written = 0;
        if (out && out != INVALID_HANDLE_VALUE) WriteFile(out, line.data(), static_cast<DWORD>(line.size()), &written, nullptr);
    }
    bool Failed() const { return m_failed; }

private:
    std::FILE* m_file;
    bool m_failed = false;
};

// Runs what the window has been sent or posted, and what that causes in turn.
void Pump(int rounds = 5) {
    for (int i = 0; i < rounds; ++i) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        Sleep(20);
    }
}

bool Save(Gdiplus::Bitmap& bitmap, const std::wstring& path, const wchar_t* mimeType) {
    return qvtest::SaveGdiplusImage(bitmap, path, mimeType);
}

void FillRounded(Gdiplus::Graphics& g, Gdiplus::Brush& brush, int x, int y, int w, int h, int r) {
    g.FillRectangle(&brush, x + r, y, w - 2 * r, h);
    g.FillRectangle(&brush, x, y + r, w, h - 2 * r);
    g.FillEllipse(&brush, x, y, 2 * r, 2 * r);
    g.FillEllipse(&brush, x + w - 2 * r, y, 2 * r, 2 * r);
    g.FillEllipse(&brush, x, y + h - 2 * r, 2 * r, 2 * r);
    g.FillEllipse(&brush, x + w - 2 * r, y + h - 2 * r, 2 * r, 2 * r);
}

// A four-colour GIF of a ring whose dark quarter turns once round in kSpinnerFrames frames of 100 ms,
// written by hand: the system's GIF encoder is not found everywhere (and under Wine writes no
// pixels). The LZW stream stays at three-bit codes by starting the code table again after every two
// pixels, which every decoder must accept.
constexpr int kSpinnerFrames = 4;

bool WriteSpinnerGif(const std::wstring& path) {
    const int size = 20;
    std::string gif = "GIF89a";
    auto put16 = [&](int v) {
        gif += static_cast<char>(v & 0xFF);
        gif += static_cast<char>(v >> 8);
    };
    put16(size);
    put16(size);
    gif += static_cast<char>(0x81);  // global colour table of 4 entries
    gif += '\0';
    gif += '\0';
    const unsigned char palette[12] = {255, 255, 255, 6, 100, 176, 160, 200, 230, 0, 0, 0};
    gif.append(reinterpret_cast<const char*>(palette), sizeof palette);
    // Played in a loop.
    gif += "\x21\xFF\x0BNETSCAPE2.0\x03\x01";
    put16(0);
    gif += '\0';
    for (int frame = 0; frame < kSpinnerFrames; ++frame) {
        gif += "\x21\xF9\x04";  // graphic control: no transparency, 10 hundredths of a second
        gif += '\0';
        put16(10);
        gif += '\0';
        gif += '\0';
        gif += ',';
        put16(0);
        put16(0);
        put16(size);
        put16(size);
        gif += '\0';
        gif += '\2';  // minimum code size
        std::string data;
        unsigned bits = 0;
        int count = 0;
        auto code = [&](unsigned value) {
            bits |= value << count;
            count += 3;
            while (count >= 8) {
                data += static_cast<char>(bits & 0xFF);
                bits >>= 8;
                count -= 8;
            }
        };
        const unsigned kClear = 4;
        const unsigned kEnd = 5;
        for (int i = 0; i < size * size; ++i) {
            if (i % 2 == 0) code(kClear);
            const int x = i % size - size / 2;
            const int y = i / size - size / 2;
            const int d2 = x * x + y * y;
            // The quarter of this frame, clockwise from the top left.
            const int quarter = y < 0 ? (x < 0 ? 0 : 1) : (x < 0 ? 3 : 2);
            code(d2 >= 36 && d2 <= 72 ? (quarter == frame ? 2u : 1u) : 0u);
        }
        code(kEnd);
        if (count > 0) data += static_cast<char>(bits & 0xFF);
        for (size_t at = 0; at < data.size(); at += 255) {
            const size_t n = std::min<size_t>(255, data.size() - at);
            gif += static_cast<char>(n);
            gif += data.substr(at, n);
        }
        gif += '\0';
    }
    gif += ';';
    std::FILE* file = _wfopen(path.c_str(), L"wb");
    if (!file) return false;
    const bool written = std::fwrite(gif.data(), 1, gif.size(), file) == gif.size();
    return std::fclose(file) == 0 && written;
}

// The pictures the sample skin names, drawn here with transparency so that the skin folder needs
// no binary files: a close button (normal and hot halves), check boxes, a nine-grid button, a spinner.
bool MakeSkinPictures(const std::wstring& skinDir) {
    using namespace Gdiplus;
    CreateDirectoryW((skinDir + L"misc").c_str(), nullptr);
    CreateDirectoryW((skinDir + L"control").c_str(), nullptr);
    bool ok = true;
    {
        Bitmap close(40, 20, PixelFormat32bppARGB);
        Graphics g(&close);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        Pen grey(Color(255, 90, 90, 90), 2.0f);
        g.DrawLine(&grey, 5, 5, 15, 15);
        g.DrawLine(&grey, 15, 5, 5, 15);
        SolidBrush red(Color(255, 220, 60, 50));
        g.FillEllipse(&red, 21, 1, 18, 18);
        Pen white(Color(255, 255, 255, 255), 2.0f);
        g.DrawLine(&white, 25, 5, 35, 15);
        g.DrawLine(&white, 35, 5, 25, 15);
        ok = Save(close, skinDir + L"misc\\close.png", L"image/png") && ok;
    }
    for (int checked = 0; checked < 2; ++checked) {
        Bitmap box(16, 16, PixelFormat32bppARGB);
        Graphics g(&box);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        SolidBrush frame(checked ? Color(255, 6, 100, 176) : Color(255, 150, 150, 150));
        SolidBrush inside(checked ? Color(255, 6, 100, 176) : Color(255, 255, 255, 255));
        FillRounded(g, frame, 1, 1, 14, 14, 3);
        FillRounded(g, inside, 2, 2, 12, 12, 2);
        if (checked) {
            Pen tick(Color(255, 255, 255, 255), 2.0f);
            g.DrawLine(&tick, 4, 8, 7, 11);
            g.DrawLine(&tick, 7, 11, 12, 4);
        }
        ok = Save(box, skinDir + (checked ? L"control\\checked.png" : L"control\\unchecked.png"), L"image/png") && ok;
    }
    {
        Bitmap send(28, 28, PixelFormat32bppARGB);
        Graphics g(&send);
        g.SetSmoothingMode(SmoothingModeAntiAlias);
        SolidBrush blue(Color(255, 47, 153, 68));
        FillRounded(g, blue, 0, 0, 28, 28, 5);
        ok = Save(send, skinDir + L"control\\send_normal.png", L"image/png") && ok;
    }
    ok = WriteSpinnerGif(skinDir + L"misc\\loading.gif") && ok;
    return ok;
}

POINT ClientCentre(const uikit::Control& control) {
    const uikit::Rect& r = control.GetRect();
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
}

LPARAM PointParam(POINT pt) { return MAKELPARAM(static_cast<WORD>(pt.x), static_cast<WORD>(pt.y)); }

// A click as the mouse makes it: move, press, release at the control's middle.
void Click(HWND wnd, const uikit::Control& control) {
    const LPARAM at = PointParam(ClientCentre(control));
    PostMessageW(wnd, WM_MOUSEMOVE, 0, at);
    PostMessageW(wnd, WM_LBUTTONDOWN, MK_LBUTTON, at);
    PostMessageW(wnd, WM_LBUTTONUP, 0, at);
    Pump();
}

std::wstring ClassOf(HWND wnd) {
    wchar_t name[64] = {};
    GetClassNameW(wnd, name, 64);
    return name;
}

// The native window shown in place of an edit control.
HWND NativeEditOf(HWND wnd, const uikit::Control& control) {
    HWND child = ChildWindowFromPointEx(wnd, ClientCentre(control), CWP_SKIPINVISIBLE);
    return child == wnd ? nullptr : child;
}

// A window of this thread with the class `className` whose owner is `owner` (only a visible one
// when asked).
struct OwnedSearch {
    HWND owner;
    const wchar_t* className;
    bool visibleOnly;
    HWND found;
};

BOOL CALLBACK MatchOwned(HWND wnd, LPARAM param) {
    auto* search = reinterpret_cast<OwnedSearch*>(param);
    if (GetWindow(wnd, GW_OWNER) != search->owner || _wcsicmp(ClassOf(wnd).c_str(), search->className) != 0) return TRUE;
    if (search->visibleOnly && !IsWindowVisible(wnd)) return TRUE;
    search->found = wnd;
    return FALSE;
}

HWND OwnedWindow(HWND owner, const wchar_t* className, bool visibleOnly = true) {
    OwnedSearch search{owner, className, visibleOnly, nullptr};
    EnumThreadWindows(GetCurrentThreadId(), &MatchOwned, reinterpret_cast<LPARAM>(&search));
    return search.found;
}

// The text the window's tooltip shows at the pointer's place.
std::wstring ToolTipText(HWND wnd) {
    HWND tip = OwnedWindow(wnd, TOOLTIPS_CLASSW, false);
    if (!tip) return L"(no tooltip window)";
    wchar_t buffer[128] = {};
    TTTOOLINFOW info{};
    info.cbSize = TTTOOLINFOW_V2_SIZE;
    info.hwnd = wnd;
    info.uId = reinterpret_cast<UINT_PTR>(wnd);
    info.lpszText = buffer;
    SendMessageW(tip, TTM_GETTEXTW, 128, reinterpret_cast<LPARAM>(&info));
    return buffer;
}

std::wstring TextOf(HWND wnd) {
    wchar_t buffer[256] = {};
    GetWindowTextW(wnd, buffer, 256);
    return buffer;
}

// Characters as the keyboard (or an input method's result) delivers them; Enter also as its key.
void Type(HWND edit, const std::wstring& text) {
    SetFocus(edit);
    for (wchar_t ch : text) {
        if (ch == L'\r') SendMessageW(edit, WM_KEYDOWN, VK_RETURN, 1);
        SendMessageW(edit, WM_CHAR, ch, 1);
    }
    Pump();
}

// Waits up to `limitMs` for something to ask `wnd` to be painted again, running only the timers in
// the meantime (paints stay pending, so the request remains visible).
bool WaitForRepaintRequest(HWND wnd, DWORD limitMs) {
    const DWORD start = GetTickCount();
    while (GetTickCount() - start < limitMs) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, WM_TIMER, WM_TIMER, PM_REMOVE)) DispatchMessageW(&msg);
        if (GetUpdateRect(wnd, nullptr, FALSE)) return true;
        Sleep(10);
    }
    return false;
}

// Removes the private resource root with everything in it when the run ends.
class TempFolder {
public:
    explicit TempFolder(std::wstring path) : m_path(std::move(path)) {}
    ~TempFolder() {
        std::wstring from = m_path;
        from.push_back(L'\0');  // the list of names ends with an empty one
        SHFILEOPSTRUCTW op{};
        op.wFunc = FO_DELETE;
        op.pFrom = from.c_str();
        op.fFlags = FOF_NOCONFIRMATION | FOF_NOERRORUI | FOF_SILENT;
        SHFileOperationW(&op);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

private:
    std::wstring m_path;
};

int Run(const std::wstring& galleryXml, const std::wstring& picture) {
    Report report(picture.substr(0, picture.find_last_of(L'.')) + L".txt");

    // A private resource root holding the sample skin and its pictures.
    wchar_t temp[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, temp);
    const std::wstring root = std::wstring(temp) + L"qv-gallery-" + std::to_wstring(GetCurrentProcessId()) + L"\\";
    const std::wstring skinDir = root + L"skins\\default\\";
    CreateDirectoryW(root.c_str(), nullptr);
    TempFolder cleanup(root.substr(0, root.size() - 1));
    CreateDirectoryW((root + L"skins").c_str(), nullptr);
    CreateDirectoryW(skinDir.c_str(), nullptr);
    report.Check(CopyFileW(galleryXml.c_str(), (skinDir + L"gallery.xml").c_str(), FALSE) != FALSE,
                 L"sample skin copied from " + galleryXml);
    report.Check(MakeSkinPictures(skinDir), L"skin pictures written as PNG and GIF");
    platform::Bitmap spinner;
    report.Check(platform::LoadImageFile(skinDir + L"misc\\loading.gif", spinner) && spinner.width == 20 &&
                     spinner.pixels[0] == 0xFFFFFFFFu && spinner.pixels[10 * 20 + 17] == 0xFF0664B0u,
                 L"GIF read back with its size and colours");
    std::vector<platform::ImageFrame> frames;
    const size_t ringTopLeft = 5 * 20 + 5;
    report.Check(platform::LoadImageFrames(skinDir + L"misc\\loading.gif", frames) && frames.size() == kSpinnerFrames &&
                     std::all_of(frames.begin(), frames.end(), [](const platform::ImageFrame& f) {
                         return f.delayMs == 100 && f.bitmap.width == 20 && f.bitmap.height == 20;
                     }) &&
                     frames[0].bitmap.pixels[ringTopLeft] == 0xFFA0C8E6u && frames[1].bitmap.pixels[ringTopLeft] == 0xFF0664B0u,
                 L"animated GIF read back frame by frame with its delays");
    platform::Bitmap close;
    report.Check(platform::LoadImageFile(skinDir + L"misc\\close.png", close) && close.width == 40 && close.height == 20 &&
                     (close.pixels[0] >> 24) == 0 && close.pixels[23 + 10 * 40] == 0xFFDC3C32u,
                 L"PNG read back with its size, transparency and colours");
    uikit::SkinWindow::SetResourceRoot(root);

    GalleryWindow gallery;
    // Created with the dialog styles the program's windows use: the skin draws its own caption and
    // frame, so the system's must not take any of the skin's room.
    HWND wnd = reinterpret_cast<HWND>(gallery.Create(platform::kNoWindow, L"控件一览",
                                                     WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME, 0,
                                                     {40, 40, 440, 640}));
    report.Check(wnd != nullptr, L"window created from the sample skin" +
                                     (gallery.SkinError().empty() ? std::wstring() : L": " + gallery.SkinError()));
    if (!wnd) return 1;
    RECT galleryClient{};
    GetClientRect(wnd, &galleryClient);
    report.Check(galleryClient.right == 400 && galleryClient.bottom == 600,
                 L"no system caption or frame: the client area is the whole 400x600 skin");
    // The sample skin leaves its edits and combo without a frame and the check box text on top of
    // its box; frames and room make them visible in the picture.
    for (const wchar_t* name : {L"username", L"password", L"faqansweredit", L"typecombo"}) {
        if (uikit::Control* control = gallery.FindControl(name)) {
            control->SetAttribute(L"bordercolor", L"#FF9DB3C8");
            control->SetAttribute(L"bordersize", L"1");
            control->SetAttribute(L"textpadding", L"4,0,4,0");
        }
    }
    if (uikit::Control* box = gallery.FindControl(L"saveinfo")) box->SetAttribute(L"textpadding", L"20,0,0,0");
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    Pump();

    static const wchar_t* const kNames[] = {L"title", L"closebtn", L"userinfo", L"faqTabBtn", L"noteTabBtn", L"saveinfo",
                                            L"autologin", L"username", L"password", L"faqansweredit", L"typecombo",
                                            L"switchfaqnote", L"faq_list", L"webnote", L"faqtreeview", L"progress",
                                            L"loading", L"tagContainer", L"okbtn", L"cancelbtn"};
    std::wstring missing;
    for (const wchar_t* name : kNames) {
        if (!gallery.FindControl(name)) missing += std::wstring(L" ") + name;
    }
    report.Check(missing.empty(), L"every control of the sample skin found" + (missing.empty() ? L"" : L", missing:" + missing));
    if (!missing.empty()) return 1;

    // Clicks reach the controls as notifications.
    Click(wnd, *gallery.FindControl(L"okbtn"));
    report.Check(gallery.Saw(L"click", L"okbtn"), L"a click on 确定 raises \"click\"");
    auto* saveinfo = gallery.Find<uikit::CheckBox>(L"saveinfo");
    Click(wnd, *saveinfo);
    report.Check(saveinfo && saveinfo->IsChecked() && gallery.Saw(L"selectchanged", L"saveinfo"),
                 L"a click on 记住密码 checks it and raises \"selectchanged\"");

    // Hover, and its end when the pointer leaves: the real pointer moves over the button, then away.
    uikit::Control& ok = *gallery.FindControl(L"okbtn");
    POINT over = ClientCentre(ok);
    ClientToScreen(wnd, &over);
    SetCursorPos(over.x, over.y);
    for (int i = 0; i < 100 && !ok.IsHot(); ++i) Pump(1);
    const bool hot = ok.IsHot();
    SetCursorPos(1270, 1010);
    // The system looks at the pointer on a timer of its own.
    for (int i = 0; i < 100 && ok.IsHot(); ++i) Pump(1);
    report.Check(hot && !ok.IsHot(), L"hover lights 确定 and ends when the pointer leaves the window");

    // A press shows the pushed state; released outside the window it ends without a click.
    uikit::Control& cancel = *gallery.FindControl(L"cancelbtn");
    POINT press = ClientCentre(cancel);
    ClientToScreen(wnd, &press);
    SetCursorPos(press.x, press.y);
    Pump();
    mouse_event(MOUSEEVENTF_LEFTDOWN, 0, 0, 0, 0);
    for (int i = 0; i < 100 && !cancel.IsPushed(); ++i) Pump(1);
    const bool pushed = cancel.IsPushed();
    SetCursorPos(1270, 1010);
    mouse_event(MOUSEEVENTF_LEFTUP, 0, 0, 0, 0);
    for (int i = 0; i < 100 && cancel.IsPushed(); ++i) Pump(1);
    report.Check(pushed && !cancel.IsPushed() && !gallery.Saw(L"click", L"cancelbtn"),
                 L"取消 shows pressed, and released outside the window it is not clicked");

    // Caption dragging over decoration only.
    auto hitTest = [&](const uikit::Control& control) {
        POINT pt = ClientCentre(control);
        ClientToScreen(wnd, &pt);
        return SendMessageW(wnd, WM_NCHITTEST, 0, PointParam(pt));
    };
    report.Check(hitTest(*gallery.FindControl(L"title")) == HTCAPTION, L"the caption's title drags the window");
    report.Check(hitTest(*gallery.FindControl(L"closebtn")) != HTCAPTION, L"the close button in the caption does not");
    report.Check(hitTest(ok) != HTCAPTION, L"below the caption nothing drags");

    // Native edit windows in place of the edit controls.
    auto* username = gallery.Find<uikit::Edit>(L"username");
    auto* password = gallery.Find<uikit::Edit>(L"password");
    auto* answer = gallery.Find<uikit::Edit>(L"faqansweredit");
    HWND userEdit = NativeEditOf(wnd, *username);
    HWND passEdit = NativeEditOf(wnd, *password);
    HWND answerEdit = NativeEditOf(wnd, *answer);
    report.Check(userEdit && _wcsicmp(ClassOf(userEdit).c_str(), L"Edit") == 0, L"the edit is a native EDIT window");
    report.Check(answerEdit && _wcsicmp(ClassOf(answerEdit).c_str(), L"RichEdit20W") == 0,
                 L"the rich edit is a native RichEdit window");
    report.Check(passEdit && (GetWindowLongW(passEdit, GWL_STYLE) & ES_PASSWORD), L"the password edit hides its text");
    if (!userEdit || !passEdit || !answerEdit) return 1;

    gallery.seen.clear();
    Type(userEdit, L"你好");
    report.Check(username->Text() == L"你好" && gallery.Saw(L"textchanged", L"username"),
                 L"Chinese typed into the edit window reaches the control with \"textchanged\"");
    Type(userEdit, L"\r");
    report.Check(gallery.Saw(L"return", L"username") && username->Text() == L"你好", L"Enter in the edit raises \"return\"");
    report.Check(gallery.Saw(L"keydown", L"username"), L"key-down notification of the edit that asks for it");
    SendMessageW(userEdit, WM_KEYDOWN, VK_BACK, 1);
    SendMessageW(userEdit, WM_CHAR, L'\b', 1);
    Pump();
    report.Check(username->Text() == L"你", L"Backspace edits the text once");
    gallery.seen.clear();
    username->SetText(L"程序写入");
    Pump();
    report.Check(TextOf(userEdit) == L"程序写入" && !gallery.Saw(L"textchanged", L"username"),
                 L"text set by the program shows in the edit window without \"textchanged\"");
    username->SetText(L"");
    Pump();
    SendMessageW(userEdit, EM_REPLACESEL, TRUE, reinterpret_cast<LPARAM>(L"甲\r\n乙"));
    Pump();
    report.Check(username->Text() == L"甲" && TextOf(userEdit) == L"甲",
                 L"a line break pasted into a single-line edit ends the text in the control and its window");
    password->SetFocus();
    Pump();
    report.Check(GetFocus() == passEdit, L"focus given by the program to an edit control goes to its edit window");
    Type(passEdit, L"mima");
    report.Check(password->Text() == L"mima", L"the password edit keeps its text");
    Type(answerEdit, L"第一行\r第二行");
    report.Check(answer->Text() == L"第一行\n第二行", L"the rich edit keeps line breaks (\"wantreturn\")");

    // Tooltips: the pointer over the close button shows its "tooltip"; over a control without one, none.
    PostMessageW(wnd, WM_MOUSEMOVE, 0, PointParam(ClientCentre(*gallery.FindControl(L"closebtn"))));
    Pump();
    report.Check(ToolTipText(wnd) == L"关闭", L"the pointer over 关闭's button gives its tooltip \"关闭\"");
    PostMessageW(wnd, WM_MOUSEMOVE, 0, PointParam(ClientCentre(ok)));
    Pump();
    report.Check(ToolTipText(wnd).empty(), L"over a control without a tooltip the tip is empty");

    // The combo's drop-down list: a pop-up under the combo, chosen from with a click; a press
    // elsewhere in the window closes it.
    auto* combo = gallery.Find<uikit::Combo>(L"typecombo");
    gallery.seen.clear();
    Click(wnd, *combo);
    HWND dropList = OwnedWindow(wnd, L"QvComboDropList");
    RECT listRect{};
    if (dropList) GetWindowRect(dropList, &listRect);
    POINT comboBottom{combo->GetRect().left, combo->GetRect().bottom};
    ClientToScreen(wnd, &comboBottom);
    report.Check(combo->IsDropped() && dropList && listRect.left == comboBottom.x && listRect.top == comboBottom.y &&
                     listRect.right - listRect.left == combo->GetRect().Width(),
                 L"a click on the combo opens its list under it, as wide as it");
    if (dropList) {
        RECT client{};
        GetClientRect(dropList, &client);
        const LPARAM secondRow = MAKELPARAM(10, client.bottom * 3 / 4);
        PostMessageW(dropList, WM_MOUSEMOVE, 0, secondRow);
        PostMessageW(dropList, WM_LBUTTONDOWN, MK_LBUTTON, secondRow);
        PostMessageW(dropList, WM_LBUTTONUP, 0, secondRow);
        Pump();
    }
    report.Check(combo->CurSel() == 1 && !combo->IsDropped() && gallery.Saw(L"itemselect", L"typecombo") &&
                     !OwnedWindow(wnd, L"QvComboDropList"),
                 L"a click on the list's second row chooses it and closes the list");
    Click(wnd, *combo);
    const bool reopened = combo->IsDropped() && OwnedWindow(wnd, L"QvComboDropList");
    Click(wnd, *gallery.FindControl(L"title"));
    report.Check(reopened && !combo->IsDropped() && !OwnedWindow(wnd, L"QvComboDropList"),
                 L"a press elsewhere in the window closes the list");

    // The animated image asks for the paint of its next frame while it plays, and not once stopped.
    auto* loading = gallery.Find<uikit::AnimatedImage>(L"loading");
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
    report.Check(loading->IsPlaying() && WaitForRepaintRequest(wnd, 2000), L"a playing animated image repaints its window");
    loading->Stop();
    InvalidateRect(wnd, nullptr, FALSE);
    UpdateWindow(wnd);
    report.Check(!WaitForRepaintRequest(wnd, 500), L"a stopped one does not");
    loading->Play();

    // The keyboard between controls: Tab from an edit window goes to the next control's window;
    // Enter presses the window's default button.
    gallery.seen.clear();
    SetFocus(userEdit);
    Pump();
    SendMessageW(userEdit, WM_KEYDOWN, VK_TAB, 1);
    SendMessageW(userEdit, WM_CHAR, L'\t', 1);
    Pump();
    report.Check(password->IsFocused() && GetFocus() == passEdit && TextOf(userEdit) == username->Text(),
                 L"Tab in an edit window moves the focus to the next control and its window");
    gallery.SetDefaultButton(L"okbtn");
    Type(passEdit, L"\r");
    report.Check(gallery.Saw(L"click", L"okbtn") && !gallery.Saw(L"return", L"password"),
                 L"Enter in an edit window presses the default button");
    gallery.SetDefaultButton(L"");

    // The virtual list: a hundred thousand rows, controls only for those on screen.
    auto* rows = gallery.Find<uikit::VirtualList>(L"answer_rows");
    report.Check(rows != nullptr, L"the virtual list is in the sample skin");
    if (!rows) return 1;
    rows->SetRowFactory([](int index) {
        auto row = std::make_unique<uikit::ListItem>();
        row->SetName(L"answer" + std::to_wstring(index));
        row->SetText(L"第" + std::to_wstring(index + 1) + L"条回复");
        row->SetAttribute(L"textpadding", L"4,0,0,0");
        return row;
    });
    rows->SetRowCount(100000);
    InvalidateRect(wnd, nullptr, FALSE);
    Pump();
    report.Check(rows->Count() > 0 && rows->Count() <= 8, L"100000 rows, " + std::to_wstring(rows->Count()) + L" row controls");
    POINT wheelAt = ClientCentre(*rows);
    ClientToScreen(wnd, &wheelAt);
    SendMessageW(wnd, WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), PointParam(wheelAt));
    Pump();
    report.Check(rows->ScrollPos() == 60 && rows->TopRow() == 3, L"a wheel notch scrolls three rows");
    gallery.seen.clear();
    Click(wnd, *rows->RowAt(4));
    report.Check(rows->CurSel() == 4 && gallery.Saw(L"itemclick", L"answer4") && gallery.Saw(L"selectchanged", L"answer_rows"),
                 L"a click selects the row under the pointer by its index");
    PostMessageW(wnd, WM_KEYDOWN, VK_END, 1);
    Pump();
    report.Check(rows->CurSel() == 99999 && rows->RowAt(99999) != nullptr &&
                     rows->RowRect(99999).bottom == rows->GetRect().bottom,
                 L"End selects the last row and scrolls it into view");

    // Other window styles: a topmost tool window, parked off screen.
    {
        GalleryWindow tool;
        HWND toolWnd = reinterpret_cast<HWND>(
            tool.Create(platform::kNoWindow, L"工具窗口", WS_POPUP, WS_EX_TOOLWINDOW | WS_EX_TOPMOST, {500, 40, 900, 640}));
        const LONG ex = toolWnd ? GetWindowLongW(toolWnd, GWL_EXSTYLE) : 0;
        report.Check((ex & WS_EX_TOOLWINDOW) && (ex & WS_EX_TOPMOST), L"tool-window and topmost styles");
        tool.MoveWindow(-32000, -32000, 400, 600);
        RECT parked{};
        GetWindowRect(toolWnd, &parked);
        report.Check(parked.left == -32000 && parked.top == -32000, L"a window parked off screen stays there");
        tool.Close();
        Pump();
        report.Check(!IsWindow(toolWnd), L"the tool window closes");
    }

    // The picture: the tip of an empty edit, Chinese everywhere, a nine-grid button shown.
    username->SetText(L"");
    if (auto* send = gallery.FindControl(L"SendFaqBtn")) send->SetVisible(true);
    SetFocus(wnd);
    InvalidateRect(wnd, nullptr, TRUE);
    UpdateWindow(wnd);
    Pump(10);
    report.Check(qvtest::SaveWindowPicture(wnd, picture), L"picture saved to " + picture);

    gallery.Close();
    Pump();
    report.Line(report.Failed() ? L"gallery: FAILED" : L"gallery: all checks hold");
    return report.Failed() ? 1 : 0;
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, LPWSTR, int) {
    int argc = 0;
    LPWSTR* argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc < 3) return 2;
    const std::wstring galleryXml = argv[1];
    const std::wstring picture = argv[2];
    LocalFree(argv);
    Gdiplus::GdiplusStartupInput input;
    ULONG_PTR token = 0;
    if (Gdiplus::GdiplusStartup(&token, &input, nullptr) != Gdiplus::Ok) return 2;
    int result = Run(galleryXml, picture);
    Gdiplus::GdiplusShutdown(token);
    return result;
}
