// Opening the editors for the knowledge-base window, and the broadcasts after a save.
#include "ui/FaqEditors.h"

#include "app/AppContext.h"
#include "store/FaqInfo.h"
#include "ui/CAddFaqCateWnd.h"
#include "ui/CAddFaqItemWnd.h"
#include "ui/CFaqSortWnd.h"
#include "ui/FaqChanges.h"
#include "ui/UiIds.h"

namespace ui {
namespace {

void EditAnswer(CAppContext& app, CFaqSortWnd& window) {
    const FaqInfo* answer = window.SelectedAnswer();
    if (!answer) return;
    // The category is taken before editing because the editor may move the answer. It is broadcast
    // as `extra` so that receivers get the old category.
    const int categoryBefore = answer->parentId;
    CAddFaqItemWnd editor(app);
    editor.SetEditAnswer(*answer);
    // Any result but 1 means nothing was saved, so nothing is broadcast.
    if (editor.RunModal(window.GetHWND()) != 1) return;
    if (FaqInfo* saved = editor.Answer()) {
        // The sender is the window the editor ran over.
        BroadcastFaqChange({saved, static_cast<int>(kCmdFaqEditAnswer), window.GetHWND(), categoryBefore});
    }
}

void NewCategory(CAppContext& app, CFaqSortWnd& window) {
    CAddFaqCateWnd editor(app);
    if (editor.RunModal(window.GetHWND()) != 1) return;
    if (FaqInfo* saved = editor.Category()) {
        BroadcastFaqChange({saved, static_cast<int>(kCmdFaqNewCategory), window.GetHWND(), 0});
    }
}

void EditCategory(CAppContext& app, CFaqSortWnd& window) {
    // The current category id is looked up; an unknown id opens no editor.
    const FaqInfo* category = app.m_repository.FindCategory(window.CurrentCategory());
    if (!category) return;
    CAddFaqCateWnd editor(app);
    editor.SetEditCategory(*category);
    if (editor.RunModal(window.GetHWND()) != 1) return;
    if (FaqInfo* saved = editor.Category()) {
        // `extra` stays 0 because a category edit has no earlier category to report.
        BroadcastFaqChange({saved, static_cast<int>(kCmdFaqEditCategory), window.GetHWND(), 0});
    }
}

}  // namespace

void RunFaqEditorCommand(CAppContext& app, CFaqSortWnd& window, std::uint32_t command) {
    switch (command) {
    case kCmdFaqEditAnswer:
        EditAnswer(app, window);
        break;
    case kCmdFaqNewCategory:
        NewCategory(app, window);
        break;
    case kCmdFaqEditCategory:
        EditCategory(app, window);
        break;
    // Commands other than the three are ignored.
    default:
        break;
    }
}

void OpenNewAnswerEditor(CAppContext& app, platform::NativeWnd owner, int categoryId) {
    const FaqInfo* category = app.m_repository.FindCategory(categoryId);
    CAddFaqItemWnd editor(app);
    // An unknown category passes -1 with the private type, which the header describes as the first
    // private category.
    editor.SetCategory(category ? category->id : -1, category ? category->type : kPrivateType);
    if (editor.RunModal(owner) != 1) return;
    if (FaqInfo* saved = editor.Answer()) {
        // Here the sender is `owner`, the window the editor ran over.
        BroadcastFaqChange({saved, static_cast<int>(kCmdFaqNewAnswer), owner, 0});
    }
}

}  // namespace ui
