// The knowledge-base change broadcast: every open knowledge-base window (the docked panel and the
// management window) receives each change that one of them, or an editor working for one, made.
#pragma once

#include "platform/Types.h"
#include "uikit/Observer.h"

struct FaqInfo;

namespace ui {

// One change. `command` is the menu command id that made it (kCmdFaq* in UiIds.h).
struct FaqCateParam {
    // The answer or category concerned, or none (a deleted category, a synchronisation).
    FaqInfo* record = nullptr;
    int command = 0;
    // The knowledge-base window that made the change.
    platform::NativeWnd sender = platform::kNoWindow;
    // A category id: the answer's category before an edit, the id of a deleted category.
    int extra = 0;
};

using FaqChangeObserver = uikit::ObserverImpl<FaqCateParam>;
using FaqChangeReceiver = uikit::ReceiverImpl<FaqCateParam>;

// The program's one change broadcaster (UI thread only).
FaqChangeObserver& FaqChanges();

// Tells every registered window, the most recently registered first, synchronously.
void BroadcastFaqChange(const FaqCateParam& change);

}  // namespace ui
