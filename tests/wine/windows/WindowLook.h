// Looking at skinned windows in real windows under Wine: the source tree's skins, a message pump,
// the check that every text fits its control, nothing lies outside the window and no two texts lie
// over each other, and a picture of the window saved to QV_RESULTS (or beside the test) for people to
// look at. Needs GDI+ started.
#pragma once

#include "GdiplusSave.h"

#include "text/Encoding.h"
#include "uikit/Canvas.h"
#include "uikit/Container.h"
#include "uikit/Edit.h"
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

inline bool SavePicture(HWND wnd, const std::wstring& path) { return SaveWindowPicture(wnd, path); }

inline std::string ControlName(const uikit::Control& control) {
    return ToUtf8(control.Name().empty() ? control.Text() : control.Name());
}

inline bool HasArea(const uikit::Rect& rect) { return rect.right > rect.left && rect.bottom > rect.top; }

// A control that shows something of its own: a text or other controls.
inline bool Holds(const uikit::Control& control) {
    auto* container = dynamic_cast<const uikit::Container*>(&control);
    return !control.Text().empty() || (container && container->Count() > 0);
}

// A text that does not fit its control (with its padding): wider than a single line has room for,
// or, when it wraps, more lines than the control is high. Texts cut with "..." fit any width; edit
// boxes scroll their text.
inline std::string TextFault(uikit::SkinWindow& window, const uikit::Control& control) {
    if (control.Text().empty() || dynamic_cast<const uikit::Container*>(&control) ||
        dynamic_cast<const uikit::Edit*>(&control)) {
        return {};
    }
    const unsigned style = control.TextStyleFlags();
    if ((style & uikit::kTextEndEllipsis) != 0) return {};
    const uikit::Rect& rect = control.GetRect();
    const uikit::Rect& padding = control.TextPadding();
    const int width = rect.right - rect.left - padding.left - padding.right;
    const int height = rect.bottom - rect.top - padding.top - padding.bottom;
    const uikit::Size needed = window.Host().MeasureText(control.Text(), control.Font());
    if ((style & uikit::kTextWordBreak) == 0 || (style & uikit::kTextSingleLine) != 0) {
        if (needed.cx <= width) return {};
        return "needs " + std::to_string(needed.cx) + " px, has " + std::to_string(width);
    }
    // Hanzi break anywhere: the lines a wrapped text takes, with one character's slack per line.
    const int perLine = width - needed.cy;
    const int lines = perLine > 0 ? (needed.cx + perLine - 1) / perLine : 1000;
    if (lines * needed.cy <= height) return {};
    return "needs " + std::to_string(lines) + " lines of " + std::to_string(needed.cy) + " px, has " +
           std::to_string(height) + " px";
}

// Every fault of a shown control and its children: a text that does not fit, a control reaching
// outside the window's client area, and siblings lying over each other where one of them shows a
// text (a control over an empty decoration or an image is the skin's intent).
inline void CollectClipped(uikit::SkinWindow& window, const uikit::Control& control, const RECT& client,
                           std::vector<std::string>& clipped) {
    if (!control.IsVisible()) return;
    const uikit::Rect& rect = control.GetRect();
    if (rect.right > client.right || rect.bottom > client.bottom || rect.left < 0 || rect.top < 0) {
        clipped.push_back(ControlName(control) + " lies outside the window");
    }
    const std::string text = TextFault(window, control);
    if (!text.empty()) clipped.push_back(ControlName(control) + " " + text);
    auto* container = dynamic_cast<const uikit::Container*>(&control);
    if (!container) return;
    for (int i = 0; i < container->Count(); ++i) {
        for (int j = i + 1; j < container->Count(); ++j) {
            const uikit::Control& first = *container->ItemAt(i);
            const uikit::Control& second = *container->ItemAt(j);
            if (!first.IsVisible() || !second.IsVisible() || !HasArea(first.GetRect()) || !HasArea(second.GetRect())) continue;
            if (!Holds(first) || !Holds(second) || (first.Text().empty() && second.Text().empty())) continue;
            const uikit::Rect& a = first.GetRect();
            const uikit::Rect& b = second.GetRect();
            if (a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom) {
                clipped.push_back(ControlName(first) + " and " + ControlName(second) + " lie over each other");
            }
        }
    }
    for (int i = 0; i < container->Count(); ++i) CollectClipped(window, *container->ItemAt(i), client, clipped);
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
