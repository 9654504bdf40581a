// Modal message boxes (text, caption, icon, buttons → the button chosen).
#pragma once

#include "platform/Types.h"

#include <string>

namespace platform {

enum class MsgIcon { None, Information, Warning, Error, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel };
// Values as the Windows API numbers them.
enum class MsgResult { Ok = 1, Cancel = 2, Yes = 6, No = 7 };

MsgResult ShowMessageBox(NativeWnd owner, const std::wstring& text, const std::wstring& caption,
                         MsgIcon icon, MsgButtons buttons = MsgButtons::Ok);

}  // namespace platform
