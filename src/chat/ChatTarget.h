// One recognised chat window of a messaging client, and the client kind codes that delivery and
// docking branch on.
#pragma once

#include "platform/Types.h"

#include <string>

namespace chat {

// Client kinds; the numbers are fixed (the server's note page receives them too).
constexpr int kKindQq = 10;            // QQ, TM and QiDian QQ chat window
constexpr int kKindWangwangFrame = 20; // Aliwangwang / Qianniu chat frame
constexpr int kKindWangwangWeb = 21;   // Aliwangwang chat window with an embedded browser
constexpr int kKindWeChat = 23;
constexpr int kKindDingTalk = 24;
constexpr int kKindWeWork = 25;
constexpr int kKindSkype = 26;
constexpr int kKindWangwangDialog = 27;

struct ChatTarget {
    platform::NativeWnd wnd = platform::kNoWindow;
    int kind = 0;
    // Send with Ctrl+Enter whatever the "sendctrl" setting says.
    bool ctrlEnter = false;
    // Kind 21 only: the embedded browser window the conversation name was last read from, and that name.
    platform::NativeWnd browserWnd = platform::kNoWindow;
    std::wstring conversationName;
};

}  // namespace chat
