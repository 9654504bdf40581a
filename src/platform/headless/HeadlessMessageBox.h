// Test control of the headless message boxes: answers scripted ahead, every box recorded.
#pragma once

#include "platform/MessageBox.h"

#include <string>
#include <vector>

namespace platform::headless {

struct MessageBoxCall {
    NativeWnd owner = kNoWindow;
    std::wstring text;
    std::wstring caption;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    MsgResult result = MsgResult::Ok;
};

// The next box takes the oldest scripted answer. With none scripted, an Ok-only box answers Ok and
// any other box answers its negative button (No, or Cancel), so an unscripted question never
// agrees to anything.
void ScriptMessageBoxAnswer(MsgResult answer);
// Records the box and gives the answer the rules above choose; what a scripted message box does
// instead of showing itself (the Windows test programs install it in place of the real box).
MsgResult AnswerScriptedMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                                   MsgIcon icon, MsgButtons buttons);
std::vector<MessageBoxCall> MessageBoxLog();
void ResetMessageBoxes();

}  // namespace platform::headless
