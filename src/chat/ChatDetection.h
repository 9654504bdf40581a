// Recognising the chat window in front, naming its conversation partner, and forgetting closed
// chat windows.
#pragma once

#include "chat/ChatTracking.h"
#include "platform/Types.h"

#include <memory>
#include <string>

namespace chat {

// Chat windows smaller than this (window rectangle) are never targets.
constexpr int kMinChatWidth = 400;
constexpr int kMinChatHeight = 300;

// The chat target for the foreground window, or null. Registers a window of kinds 20 to 27 the
// first time it is seen; does not change the current target.
std::shared_ptr<ChatTarget> DetectChatTarget(ChatTracking& tracking);

// The conversation partner's name in the current chat target, or empty. Kind 21 caches the name
// with the browser window it was read from.
std::wstring GetConversationName(ChatTracking& tracking);

// Drops registered targets whose window is gone; the current target goes with its window.
void PruneChatTargets(ChatTracking& tracking);

// The first descendant reached through a backslash-separated path of class names, one child per
// step ("A\\B": a child of class A, then its child of class B); kNoWindow when a step fails.
platform::NativeWnd FindWindowByClassPath(platform::NativeWnd from, const std::wstring& classPath);

// The account name carried by a chat page address as "&uid=" prefix + percent-encoded name, the
// bytes in the ANSI code page; empty when the address has none or the prefix is unknown.
std::wstring AccountNameFromAddress(const std::wstring& address);

}  // namespace chat
