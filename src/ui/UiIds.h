// Menu command ids of the program's windows, beside the window messages and timers they share with
// the layers below (platform/MessageIds.h), so that every number lives in one place.
#pragma once

#include "platform/MessageIds.h"

#include <cstdint>

namespace ui {

// Common-reply menu of the mini chat dialog.
constexpr std::uint32_t kCmdChooseCommonReplies = 2024;   // open the shortcut replies window
constexpr std::uint32_t kCmdFirstCommonReply = 2025;      // 2025 + index of the common reply
constexpr std::uint32_t kCmdLastCommonReply = 3024;
constexpr std::uint32_t kCmdToolsSearch = 3231;
constexpr std::uint32_t kCmdNotepad = 3232;
constexpr std::uint32_t kCmdCalculator = 3233;
constexpr std::uint32_t kCmdPaint = 3234;
constexpr std::uint32_t kCmdBlogSearch = 3235;
constexpr std::uint32_t kCmdToggleAutoReply = 3238;

// Tray menu of the main window.
constexpr std::uint32_t kCmdSettings = 3224;
constexpr std::uint32_t kCmdHelp = 3227;
constexpr std::uint32_t kCmdExit = 3230;
constexpr std::uint32_t kCmdLoginLogout = 3237;

// The tray icon.
constexpr std::uint32_t kTrayIconId = 109;
constexpr int kAppIconResource = 107;

}  // namespace ui
