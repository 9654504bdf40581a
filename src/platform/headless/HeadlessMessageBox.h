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
std::vector<MessageBoxCall> MessageBoxLog();
void ResetMessageBoxes();

}  // namespace platform::headless
