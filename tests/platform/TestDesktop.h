// What the platform tests need of a desktop beyond the interfaces themselves: a clean desktop per
// test, windows of "other programs", the clock, and the record of what each window received. Only
// this file knows the backend: the headless desktop natively, the real one on Windows (the
// suites named *Headless*Test.cpp use what only the headless desktop can do).
#pragma once

#include "platform/Message.h"
#include "platform/Window.h"
#ifdef _WIN32
#include "win32/TestDesktopWin32.h"
#else
#include "platform/headless/HeadlessDesktop.h"
#endif

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace platformtest {

#ifdef _WIN32
using Desktop = Win32Desktop;
#else
using Desktop = platform::headless::HeadlessDesktop;
using platform::headless::EventKind;
#endif

class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override { Desktop::Reset(); }
    void TearDown() override { Desktop::Reset(); }
};

// One message as a window's handler saw it.
struct Seen {
    platform::MessageId message = 0;
    platform::WParam wParam = 0;
    platform::LParam lParam = 0;
    bool operator==(const Seen& other) const {
        return message == other.message && wParam == other.wParam && lParam == other.lParam;
    }
};

inline std::ostream& operator<<(std::ostream& out, const Seen& seen) {
    return out << "{" << seen.message << "," << seen.wParam << "," << seen.lParam << "}";
}

// A window of the program under test that keeps every message its handler receives. `react`
// (optional) answers a message instead of the default handling.
struct OwnWindow {
    platform::NativeWnd wnd = platform::kNoWindow;
    std::vector<Seen> seen;
    std::function<bool(platform::MessageId, platform::WParam, platform::LParam, platform::LResult&)> react;

    OwnWindow() = default;
    OwnWindow(const OwnWindow&) = delete;
    OwnWindow& operator=(const OwnWindow&) = delete;
    // The handler refers to this object: the window goes first, without the test's reactions,
    // whose captures may already be gone.
    ~OwnWindow() {
        react = nullptr;
        if (wnd != platform::kNoWindow && platform::IsWindow(wnd)) platform::DestroyNativeWindow(wnd);
    }

    platform::NativeWnd Create(const std::wstring& className, const platform::Rect& rect,
                               std::uint32_t style = platform::kWsPopup | platform::kWsVisible,
                               platform::NativeWnd parent = platform::kNoWindow, std::uint32_t exStyle = 0) {
        platform::WindowSpec spec;
        spec.className = className;
        spec.rect = rect;
        spec.style = style;
        spec.exStyle = exStyle;
        spec.parent = parent;
        spec.proc = [this](platform::NativeWnd w, platform::MessageId m, platform::WParam wp, platform::LParam lp) {
            seen.push_back({m, wp, lp});
            platform::LResult result = 0;
            if (react && react(m, wp, lp, result)) return result;
            return platform::DefaultWindowProc(w, m, wp, lp);
        };
        wnd = platform::CreateNativeWindow(spec);
        return wnd;
    }

    // The messages seen with one of these numbers, in order.
    std::vector<Seen> Only(std::initializer_list<platform::MessageId> messages) const {
        std::vector<Seen> result;
        for (const auto& s : seen) {
            for (auto m : messages) {
                if (s.message == m) result.push_back(s);
            }
        }
        return result;
    }
};

// The top-level windows among `windows`, top of the z-order first (a real desktop has others too).
inline std::vector<platform::NativeWnd> ZOrderOf(const std::vector<platform::NativeWnd>& windows) {
    std::vector<platform::NativeWnd> result;
    for (platform::NativeWnd wnd : platform::TopLevelWindows()) {
        for (platform::NativeWnd wanted : windows) {
            if (wnd == wanted) result.push_back(wnd);
        }
    }
    return result;
}

inline platform::NativeWnd ForeignWindow(const std::wstring& className, const std::wstring& title,
                                         const platform::Rect& rect, platform::NativeWnd parent = platform::kNoWindow) {
    return Desktop::AddForeignWindow(className, title, rect, parent);
}

}  // namespace platformtest
