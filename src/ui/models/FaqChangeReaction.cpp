// The change-notification table of the knowledge-base windows.
#include "ui/models/FaqChangeReaction.h"

#include "ui/UiIds.h"

namespace ui {
namespace {

unsigned NewAnswer(const FaqChangeFacts& f) {
    // A search result is left as it is; a category list grows by the new answer.
    if (f.searching || !f.recordCategoryCurrent) return kReactNone;
    return kReactAppendRow | kReactUpdateCaption;
}

unsigned EditedAnswer(const FaqChangeFacts& f) {
    if (f.searching) return kReactListAgain;
    if (f.fromThisWindow) {
        if (f.categoryUnchanged) return f.answerListed ? kReactRefreshRow : kReactNone;
        if (!f.recordCategoryCurrent && f.answerListed) return kReactRemoveRow | kReactUpdateCaption;
        return kReactNone;
    }
    // Another window moved it into or out of the category shown here, or changed it in place.
    if (f.recordCategoryCurrent || f.previousCategoryCurrent) return kReactListAgain;
    return kReactNone;
}

unsigned DeletedAnswer(const FaqChangeFacts& f) {
    if (!f.answerListed) return kReactNone;
    return f.searching ? kReactRemoveRow : kReactRemoveRow | kReactUpdateCaption;
}

unsigned MovedAnswer(const FaqChangeFacts& f) {
    if (f.searching || !f.recordCategoryCurrent) return kReactNone;
    // The moving window lists the new order and keeps the moved answer selected.
    return f.fromThisWindow ? kReactListAgain | kReactSelectRecord : kReactListAgain;
}

}  // namespace

unsigned ReactionTo(const FaqChangeFacts& f) {
    switch (f.command) {
    case kCmdFaqNewAnswer:
        return NewAnswer(f);
    case kCmdFaqEditAnswer:
        return EditedAnswer(f);
    case kCmdFaqDeleteAnswer:
        return DeletedAnswer(f);
    case kCmdFaqNewCategory:
        return f.fromThisWindow ? kReactMakeRecordCurrent | kReactRebuildTags | kReactListAgain : kReactRebuildTags;
    case kCmdFaqEditCategory:
        return f.recordCategoryCurrent ? kReactRebuildTags | kReactUpdateCaption : kReactRebuildTags;
    case kCmdFaqDeleteCategory:
        return f.recordCategoryCurrent ? kReactRebuildTagsSelectFirst | kReactListAgain : kReactRebuildTags;
    case kCmdFaqAnswerUp:
    case kCmdFaqAnswerDown:
        return MovedAnswer(f);
    case kCmdFaqCategoryUp:
    case kCmdFaqCategoryDown:
        return kReactRebuildTags;
    case kCmdFaqSync:
        return kReactRebuildTagsSelectFirst | kReactListAgain;
    default:
        return kReactNone;
    }
}

}  // namespace ui
