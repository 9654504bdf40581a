// How a knowledge-base window follows a change broadcast by itself or by another knowledge-base
// window: which of its parts (tags, list, caption) it renews, decided from plain facts.
#pragma once

namespace ui {

// What the window knows about the change when it arrives.
struct FaqChangeFacts {
    int command = 0;
    // The change was made in this window.
    bool fromThisWindow = false;
    // The search box holds text: the list shows a search result, not the current category.
    bool searching = false;
    // The changed answer's category (its new one after an edit), or the changed category itself,
    // is the window's current category.
    bool recordCategoryCurrent = false;
    // Edited answer: its category before the edit is the current category.
    bool previousCategoryCurrent = false;
    // Edited answer: it stayed in its category.
    bool categoryUnchanged = false;
    // The changed answer has a row in the list.
    bool answerListed = false;
};

// What to renew; several may apply, done in the order below.
enum FaqReaction : unsigned {
    kReactNone = 0,
    kReactRebuildTags = 1u << 0,             // tags again, the current category kept
    kReactRebuildTagsSelectFirst = 1u << 1,  // tags again, the first one current
    kReactMakeRecordCurrent = 1u << 2,       // the changed category becomes current (before the tags)
    kReactListAgain = 1u << 3,               // the search again, or the current category
    kReactAppendRow = 1u << 4,               // a row for the new answer at the end
    kReactRefreshRow = 1u << 5,              // the answer's row shows its new texts
    kReactRemoveRow = 1u << 6,               // the answer's row goes; the rows after it are renumbered
    kReactUpdateCaption = 1u << 7,           // the caption counts again
    kReactSelectRecord = 1u << 8,            // the changed answer is selected (after listing)
};

unsigned ReactionTo(const FaqChangeFacts& facts);

}  // namespace ui
