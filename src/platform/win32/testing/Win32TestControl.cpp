// The test-control functions the suites call, for test programs built against the Windows backend:
// fixed clocks, and message boxes answered from a script and recorded instead of shown. Linked into
// test programs only.
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/win32/Win32Overrides.h"

#include <deque>
#include <mutex>

namespace platform::headless {
namespace {

struct MessageBoxScript {
    std::mutex lock;
    std::deque<MsgResult> answers;
    std::vector<MessageBoxCall> log;
};

MessageBoxScript& Script() {
    static MessageBoxScript script;
    return script;
}

// Same answers as the headless backend: an unscripted question never agrees to anything.
MsgResult DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgResult::Cancel;
    }
    return MsgResult::Cancel;
}

MsgResult Answer(NativeWnd owner, const std::wstring& text, const std::wstring& caption, MsgIcon icon,
                 MsgButtons buttons) {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    MsgResult result = DefaultAnswer(buttons);
    if (!script.answers.empty()) {
        result = script.answers.front();
        script.answers.pop_front();
    }
    script.log.push_back({owner, text, caption, icon, buttons, result});
    return result;
}

// A test program never waits for a person: boxes are answered from the script from the start.
const bool kInstalled = [] {
    win32::OverrideMessageBox(Answer);
    return true;
}();

}  // namespace

void ScriptMessageBoxAnswer(MsgResult answer) {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.push_back(answer);
}

std::vector<MessageBoxCall> MessageBoxLog() {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    return script.log;
}

void ResetMessageBoxes() {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.clear();
    script.log.clear();
}

void SetFixedLocalTime(std::optional<LocalTime> time) { win32::OverrideLocalTime(time); }

void SetFixedTickCount(std::optional<std::uint32_t> ticks) { win32::OverrideTickCount(ticks); }

}  // namespace platform::headless
