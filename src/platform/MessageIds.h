// Every window message, timer and command number the program's own parts send each other, in one
// place. Lower layers post some of them (login reply, sync done, upload progress); the windows
// handle them all.
#pragma once

#include "platform/Types.h"

#include <cstdint>

namespace platform {

// Window messages between the program's parts (decimal numbers, above WM_USER).
constexpr MessageId kWmHttpGetReply = 1124;       // login reply arrived (status 200)
constexpr MessageId kWmHttpGetFailed = 1125;      // login request failed
constexpr MessageId kWmMenuChosen = 2032;         // pop-up menu element chosen, to the menu's owner
constexpr MessageId kWmSyncDone = 4024;           // synchronisation or single-request worker finished
constexpr MessageId kWmRebuildTags = 4025;        // main window: docked panel rebuilds its category tags
constexpr MessageId kWmOpenNewAnswer = 4026;      // main window: docked panel opens its new-answer editor
constexpr MessageId kWmTagClicked = 4027;         // knowledge-base window: category tag clicked (id in wParam)
constexpr MessageId kWmBannerArrived = 4029;      // main window: banner address and height have arrived
constexpr MessageId kWmUploadProgress = 5024;     // progress window: transfer percentages
constexpr MessageId kWmSyncStep = 5025;           // synchronisation window: steps done (wParam) of the total (lParam)
constexpr MessageId kWmFocusSearchEdit = 33772;   // mini chat dialog: come to the front, focus the edit box
constexpr MessageId kWmRunUiTasks = 1126;         // the UI thread's mailbox window: run what workers handed over

// The main window's timers.
constexpr std::uintptr_t kTimerChatPoll = 1;          // 200 ms: follow the chat window in front
constexpr std::uintptr_t kTimerHideMain = 2;          // 1 ms, once: hide the main window after start
constexpr std::uintptr_t kTimerWelcome = 4;           // 500 ms, once, first run only: welcome page
constexpr std::uintptr_t kTimerPruneTargets = 5;      // 180 s: drop chat targets whose windows are gone
constexpr std::uintptr_t kTimerPendingDelivery = 7;   // 200 ms, one shot: deferred QiDian QQ delivery

constexpr std::uint32_t kChatPollMs = 200;
constexpr std::uint32_t kHideMainMs = 1;
constexpr std::uint32_t kWelcomeMs = 500;
constexpr std::uint32_t kPruneTargetsMs = 180000;
constexpr std::uint32_t kPendingDeliveryMs = 200;

}  // namespace platform
