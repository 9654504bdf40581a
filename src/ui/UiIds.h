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

// Knowledge-base window: the answer menu and the edit menu (the same ids in both).
constexpr std::uint32_t kCmdFaqInput = 2024;           // put the answer into the chat input box
constexpr std::uint32_t kCmdFaqSend = 2025;            // send the answer directly
constexpr std::uint32_t kCmdFaqNewAnswer = 2026;
constexpr std::uint32_t kCmdFaqEditAnswer = 2027;
constexpr std::uint32_t kCmdFaqDeleteAnswer = 2028;
constexpr std::uint32_t kCmdFaqNewCategory = 2029;
constexpr std::uint32_t kCmdFaqEditCategory = 2030;
constexpr std::uint32_t kCmdFaqDeleteCategory = 2031;
constexpr std::uint32_t kCmdFaqAnswerUp = 2032;
constexpr std::uint32_t kCmdFaqAnswerDown = 2033;
constexpr std::uint32_t kCmdFaqCategoryUp = 11034;
constexpr std::uint32_t kCmdFaqCategoryDown = 2035;
constexpr std::uint32_t kCmdFaqSync = 2036;            // also the change "synchronised"
constexpr std::uint32_t kCmdFaqCopy = 2037;
constexpr std::uint32_t kCmdFaqSyncClear = 2038;

// The tray icon.
constexpr std::uint32_t kTrayIconId = 109;
constexpr int kAppIconResource = 107;

}  // namespace ui
