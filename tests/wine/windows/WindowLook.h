// Looking at skinned windows in real windows under Wine: the source tree's skins, a message pump,
// the check that every text fits its control and nothing lies outside the window, and a picture of
// the window saved to QV_RESULTS (or beside the test) for people to look at. Needs GDI+ started.
#pragma once

#include "GdiplusSave.h"

#include "text/Encoding.h"
#include "uikit/Canvas.h"
#include "uikit/Container.h"
#include "uikit/SkinWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace qvtest {

inline std::wstring ResultsDir() {
    wchar_t buffer[MAX_PATH * 2] = {};
    const DWORD length = GetEnvironmentVariableW(L"QV_RESULTS", buffer, MAX_PATH * 2);
    std::wstring dir = length > 0 && length < MAX_PATH * 2 ? std::wstring(buffer) : std::wstring();
    if (!dir.empty() && dir.back() != L'\\') dir += L'\\';
    return dir;
}

// The source tree as Wine's drive Z: shows it.
inline std::wstring SourceTree() {
    std::wstring path = L"Z:" + FromUtf8(QV_SOURCE_DIR) + L"/";
    for (wchar_t& c : path) {
        if (c == L'/') c = L'\\';
    }
    return path;
}

// Handles this thread's messages for `ms` milliseconds, or until `done` says so.
template <class Done>
bool PumpUntil(DWORD ms, Done done) {
    const DWORD end = GetTickCount() + ms;
    while (GetTickCount() < end) {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        if (done()) return true;
        Sleep(10);
    }
    return done();
}

inline void Pump(DWORD ms) {
    PumpUntil(ms, [] { return false; });
}

inline bool SavePicture(HWND wnd, const std::wstring& path) {
    RECT rect;
    GetWindowRect(wnd, &rect);
    const int width = rect.right - rect.left;
    const int height = rect.bottom - rect.top;
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP shot = CreateCompatibleBitmap(screen, width, height);
    HGDIOBJ old = SelectObject(memory, shot);
    BitBlt(memory, 0, 0, width, height, screen, rect.left, rect.top, SRCCOPY | CAPTUREBLT);
    SelectObject(memory, old);
    bool ok;
    {
        Gdiplus::Bitmap picture(shot, nullptr);
        ok = SaveGdiplusImage(picture, path, L"image/png");
    }
    DeleteObject(shot);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return ok;
}

// Every shown control whose text (with its padding) is wider than the control and not cut with
// "...", or that reaches outside the window's client area.
inline void CollectClipped(uikit::SkinWindow& window, const uikit::Control& control, const RECT& client,
                           std::vector<std::string>& clipped) {
    if (!control.IsVisible()) return;
    const uikit::Rect& rect = control.GetRect();
    const std::string name = ToUtf8(control.Name().empty() ? control.Text() : control.Name());
    if (rect.right > client.right || rect.bottom > client.bottom || rect.left < 0 || rect.top < 0) {
        clipped.push_back(name + " lies outside the window");
    }
    // Texts that end in "..." when cut are meant to fit any width.
    const bool cutsItself = (control.TextStyleFlags() & uikit::kTextEndEllipsis) != 0;
    if (!control.Text().empty() && !cutsItself && !dynamic_cast<const uikit::Container*>(&control)) {
        const int needed = window.Host().MeasureText(control.Text(), control.Font()).cx + control.TextPadding().left +
                           control.TextPadding().right;
        if (needed > rect.right - rect.left) {
            clipped.push_back(name + " needs " + std::to_string(needed) + " px, has " + std::to_string(rect.right - rect.left));
        }
    }
    if (auto* container = dynamic_cast<const uikit::Container*>(&control)) {
        for (int i = 0; i < container->Count(); ++i) CollectClipped(window, *container->ItemAt(i), client, clipped);
    }
}

// Shows the window, reports what is clipped as test failures and saves its picture.
inline void LookAt(uikit::SkinWindow& window, const std::wstring& picture) {
    ShowWindow(reinterpret_cast<HWND>(window.GetHWND()), SW_SHOW);
    Pump(800);
    window.Host().EnsureLayout();
    RECT client;
    GetClientRect(reinterpret_cast<HWND>(window.GetHWND()), &client);
    std::vector<std::string> clipped;
    CollectClipped(window, *window.Host().Root(), client, clipped);
    for (const std::string& what : clipped) ADD_FAILURE() << ToUtf8(picture) << ": " << what;
    EXPECT_TRUE(SavePicture(reinterpret_cast<HWND>(window.GetHWND()), ResultsDir() + picture));
}

}  // namespace qvtest
