// Headless message boxes: recorded and answered from a script instead of shown.
#include "platform/MessageBox.h"

#include "platform/headless/HeadlessMessageBox.h"

namespace platform {

MsgResult ShowMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                         MsgIcon icon, MsgButtons buttons) {
    return headless::AnswerScriptedMessageBox(owner, text, caption, icon, buttons);
}

}  // namespace platform
