// The agent's settings that detection, delivery and docking read, and where they come from.
#pragma once

#include <functional>

namespace chat {

struct ChatSettings {
    bool sendCtrl = false;   // "sendctrl": send with Ctrl+Enter instead of Enter
    bool defaultQq = true;   // "defaultqq": the QQ in use is personal QQ (false: QiDian QQ)
    bool sorbBottom = true;  // "SorbBottom": dock the bar under the chat window
};

// Reads the settings as they are now (the agent may change them at any time); an empty source
// stands for the defaults above.
using SettingsSource = std::function<ChatSettings()>;

inline ChatSettings ReadSettings(const SettingsSource& source) { return source ? source() : ChatSettings(); }

}  // namespace chat
