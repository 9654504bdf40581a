// Scripted message boxes: answered from a script and recorded instead of shown. The headless backend
// shows every box this way; Windows test programs install it in place of the real box.
#include "platform/headless/HeadlessMessageBox.h"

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

// An unscripted question never agrees to anything.
MsgResult DefaultAnswer(MsgButtons buttons) {
    switch (buttons) {
    case MsgButtons::Ok: return MsgResult::Ok;
    case MsgButtons::YesNo: return MsgResult::No;
    case MsgButtons::OkCancel:
    case MsgButtons::YesNoCancel: return MsgResult::Cancel;
    }
    return MsgResult::Cancel;
}

}  // namespace

MsgResult AnswerScriptedMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                                   MsgIcon icon, MsgButtons buttons) {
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

}  // namespace platform::headless
