// Headless message boxes: recorded and answered from a script instead of shown.
#include "platform/headless/HeadlessMessageBox.h"

#include <deque>
#include <mutex>

namespace platform {
namespace {

struct MessageBoxState {
    std::mutex lock;
    std::deque<MsgResult> answers;
    std::vector<headless::MessageBoxCall> log;
};

MessageBoxState& State() {
    static MessageBoxState state;
    return state;
}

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

MsgResult ShowMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                         MsgIcon icon, MsgButtons buttons) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    MsgResult result = DefaultAnswer(buttons);
    if (!state.answers.empty()) {
        result = state.answers.front();
        state.answers.pop_front();
    }
    state.log.push_back({owner, text, caption, icon, buttons, result});
    return result;
}

namespace headless {

void ScriptMessageBoxAnswer(MsgResult answer) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.push_back(answer);
}

std::vector<MessageBoxCall> MessageBoxLog() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    return state.log;
}

void ResetMessageBoxes() {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.answers.clear();
    state.log.clear();
}

}  // namespace headless
}  // namespace platform
