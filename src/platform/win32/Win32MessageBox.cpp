// Modal message boxes on Windows through MessageBoxW.
#include "platform/MessageBox.h"

#include "platform/win32/Win32Overrides.h"

#include <windows.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

// Holds the test answerer. The mutex guards only the copying of `answerer` in and out, so it is
// never held while a box is shown or an answerer runs.
struct AnswererState {
    std::mutex lock;
    win32::MessageBoxAnswerer answerer;
};

// A function-local static, built on first use by ShowMessageBox or OverrideMessageBox, whichever
// comes first.
AnswererState& Answerer() {
    static AnswererState state;
    return state;
}

UINT IconFlags(MsgIcon icon) {
    switch (icon) {
    case MsgIcon::None: return 0;
    case MsgIcon::Information: return MB_ICONINFORMATION;
    case MsgIcon::Warning: return MB_ICONWARNING;
    case MsgIcon::Error: return MB_ICONERROR;
    case MsgIcon::Question: return MB_ICONQUESTION;
    }
    // A value outside the listed icons gives 0, a box with no icon.
    return 0;
}

UINT ButtonFlags(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return MB_OK;
    case MsgButtons::OkCancel: return MB_OKCANCEL;
    case MsgButtons::YesNo: return MB_YESNO;
    case MsgButtons::YesNoCancel: return MB_YESNOCANCEL;
    }
    // A value outside the listed sets falls back to a single OK button.
    return MB_OK;
}

// A box closed by other means (Esc, the close button) counts as its negative answer.
MsgResult FromSystem(int result, MsgButtons buttons) {
    switch (result) {
    case IDOK: return MsgResult::Ok;
    case IDYES: return MsgResult::Yes;
    case IDNO: return MsgResult::No;
    case IDCANCEL: return MsgResult::Cancel;
    default: break;
    }
    // Any other result, such as 0 when MessageBoxW fails, also maps to the box's negative answer:
    // a YesNo box gives No, OkCancel and YesNoCancel give Cancel.
    if (buttons == MsgButtons::Ok)
        return MsgResult::Ok;
    return buttons == MsgButtons::YesNo ? MsgResult::No : MsgResult::Cancel;
}

}  // namespace

MsgResult ShowMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                         MsgIcon icon, MsgButtons buttons) {
    win32::MessageBoxAnswerer answerer;
    {
        auto& state = Answerer();
        std::lock_guard<std::mutex> guard(state.lock);
        // The answerer is copied and then called after the lock is released. An answerer that
        // calls OverrideMessageBox or ShowMessageBox therefore cannot deadlock on the mutex.
        answerer = state.answerer;
    }
    if (answerer)
        return answerer(owner, text, caption, icon, buttons);
    const int result = MessageBoxW(reinterpret_cast<HWND>(owner), text.c_str(), caption.c_str(),
                                   IconFlags(icon) | ButtonFlags(buttons));
    return FromSystem(result, buttons);
}

namespace win32 {

void OverrideMessageBox(MessageBoxAnswerer answerer) {
    auto& state = Answerer();
    std::lock_guard<std::mutex> guard(state.lock);
    // This applies to every thread. A ShowMessageBox already running keeps the copy it took, so a
    // replacement affects only later calls.
    state.answerer = std::move(answerer);
}

}  // namespace win32
}  // namespace platform
