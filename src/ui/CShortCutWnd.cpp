// The shortcut replies window.
#include "ui/CShortCutWnd.h"

#include "app/AppContext.h"
#include "store/FaqRepository.h"
#include "ui/BindControl.h"
#include "ui/FaqChanges.h"
#include "ui/UiIds.h"
#include "ui/models/ShortcutRules.h"
#include "uikit/Button.h"
#include "uikit/Event.h"
#include "uikit/Tree.h"

#include <cwctype>
#include <memory>
#include <stdexcept>
#include <vector>

namespace {

// The looks of the rows, as the skin's images expect them.
const wchar_t* const kFolderAttr =
    L"padding=\"0,5,0,0\" width=\"16\" height=\"16\" normalimage=\"file='control/treeview_b.png' source='0,0,16,16' \" "
    L"hotimage=\"file='control/treeview_b.png' source='16,0,32,16' \" selectedimage=\"file='control/treeview_a.png' "
    L"source='0,0,16,16' \" selectedhotimage=\"file='control/treeview_a.png' source='16,0,32,16' \"";
// Public category rows use the server-folder image; private ones use the plain folder image.
const wchar_t* const kPublicItemAttr =
    L"font=\"1\" textpadding=\"21,0,0,0\" normalimage=\"file='control/server-folder.png'  dest='0,4,16,20' \" "
    L"selectedimage=\"file='control/server-folder.png' dest='0,4,16,20'\"";
const wchar_t* const kPrivateItemAttr =
    L"font=\"1\" textpadding=\"21,0,0,0\" normalimage=\"file='control/folder.png'  dest='0,4,16,20' \" "
    L"selectedimage=\"file='control/folder.png' dest='0,4,16,20'' \"";
// Styles the check box that every answer row shows.
const wchar_t* const kCheckBoxAttr =
    L"padding=\"10,5,0,0\" width=\"26\" height=\"16\" normalimage=\"file='control/unchecked.png' dest='0,0,16,16' \" "
    L"selectedimage=\"file='control/checked.png' dest='0,0,16,16' \" endellipsis=\"true\"";

// Compares two strings character by character with towlower after checking their lengths. For
// example, "FAQ" and "faq" match, while "faq" and "faqs" fail on length before any character is
// compared.
bool SameIgnoringCase(const std::wstring& a, const std::wstring& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::towlower(a[i]) != std::towlower(b[i])) return false;
    }
    return true;
}

// A category row carries the category id in its tag and kCategoryData as its user data. It has no
// check box and starts collapsed. Only the item image differs between public and private.
std::unique_ptr<uikit::TreeNode> CategoryNode(const FaqInfo& category, bool publicType) {
    auto node = std::make_unique<uikit::TreeNode>();
    node->SetText(category.name);
    node->SetTag(category.id);
    node->SetUserData(CShortCutWnd::kCategoryData);
    node->SetAttribute(L"height", L"25");
    node->SetAttribute(L"folderattr", kFolderAttr);
    node->SetAttribute(L"itemattr", publicType ? kPublicItemAttr : kPrivateItemAttr);
    node->SetCheckBoxVisible(false);
    node->SetExpanded(false);
    return node;
}

// The tick starts set only for answers already marked kImportant. Confirm later compares each tick
// against that mark.
std::unique_ptr<uikit::TreeNode> AnswerNode(const FaqInfo& answer, int number) {
    auto node = std::make_unique<uikit::TreeNode>();
    node->SetText(ui::ShortcutRowText(number, answer.name));
    node->SetToolTip(answer.name);
    node->SetTag(answer.id);
    node->SetUserData(CShortCutWnd::kAnswerData);
    node->ApplyAttributeList(L"height=\"25\"");
    node->SetAttribute(L"folderattr", kFolderAttr);
    node->SetAttribute(L"checkboxattr", kCheckBoxAttr);
    node->SetFolderButtonVisible(false);
    node->SetCheckBoxVisible(true);
    node->SetChecked(answer.important == kImportant);
    // A long answer ends in "..." at the window's edge; its tooltip shows it whole.
    node->ItemPart()->SetAttribute(L"endellipsis", L"true");
    return node;
}

}  // namespace

// Returns 0 when Create fails; otherwise it returns the value passed to Close once the modal loop
// ends.
int ShowShortcutRepliesWindow(CAppContext& app, platform::NativeWnd owner) {
    CShortCutWnd window(app);
    if (window.Create(owner, L"", CShortCutWnd::kWindowStyle, 0) == platform::kNoWindow) return 0;
    window.CenterWindow();
    return window.ShowModal();
}

CShortCutWnd::CShortCutWnd(CAppContext& app) : m_app(app) {}

// The tree is filled as soon as the controls are bound. The filter box is not applied here, so
// every answer starts visible.
void CShortCutWnd::InitWindow() {
    const std::wstring windowClass = GetWindowClassName();
    m_tree = ui::BindControl<uikit::TreeView>(*this, windowClass, L"faqtreeview");
    m_onlyTicked = ui::BindControl<uikit::CheckBox>(*this, windowClass, L"showShortCut");
    m_ok = ui::BindControl<uikit::Button>(*this, windowClass, L"okbtn");
    m_cancel = ui::BindControl<uikit::Button>(*this, windowClass, L"cancelbtn");
    // The title bar's close button, where the skin has one, cancels as well.
    m_close = Find<uikit::Button>(L"closebtn");
    FillTree();
}

// RemoveAll comes first, so a second call does not duplicate rows. The private root is added
// before the public one.
void CShortCutWnd::FillTree() {
    if (!m_tree) return;
    m_tree->RemoveAll();
    AddRoot(m_app.m_repository.PrivateRoot(), false);
    AddRoot(m_app.m_repository.PublicRoot(), true);
}

// Only two levels under a root are walked: its categories and their direct children. Children that
// are not answers are skipped and do not use up a number. For example, children answer,
// sub-category, answer are numbered 1 and 2.
void CShortCutWnd::AddRoot(const FaqInfo& root, bool publicRoot) {
    // The rows are built below their parents before they join the view, so that each list goes
    // into the view in one step.
    auto rootNode = CategoryNode(root, publicRoot);
    for (const auto& category : root.children) {
        auto categoryNode = CategoryNode(*category, publicRoot);
        int number = 0;
        for (const auto& answer : category->children) {
            // The :: prefix selects the file's helper that builds a row, not the member
            // AnswerNode(int), which searches the tree.
            if (answer->IsAnswer()) categoryNode->AddChildNode(::AnswerNode(*answer, ++number));
        }
        rootNode->AddChildNode(std::move(categoryNode));
    }
    m_tree->AddNode(std::move(rootNode));
}

// User data is compared without regard to case, so "FAQ" also counts as an answer row.
bool CShortCutWnd::IsAnswerNode(const uikit::TreeNode& node) const {
    return SameIgnoringCase(node.UserData(), kAnswerData);
}

// Walks every node and returns the first answer row whose tag equals faqId. Category rows with the
// same id are never matched.
uikit::TreeNode* CShortCutWnd::AnswerNode(int faqId) const {
    if (!m_tree) return nullptr;
    for (uikit::TreeNode* node : m_tree->AllNodes()) {
        if (IsAnswerNode(*node) && node->Tag() == faqId) return node;
    }
    return nullptr;
}

// Only answer rows change visibility; categories stay visible even when all their answers are
// hidden. A missing filter box means every answer is shown.
void CShortCutWnd::ApplyFilter() {
    if (!m_tree) return;
    const bool onlyTicked = m_onlyTicked && m_onlyTicked->IsChecked();
    for (uikit::TreeNode* node : m_tree->AllNodes()) {
        if (IsAnswerNode(*node)) node->SetVisible(ui::ShortcutRowShown(onlyTicked, node->IsChecked()));
    }
}

// Each answer row becomes one ShortcutRow holding its current mark and its tick. Rows whose answer
// is no longer in the repository are left out. ui::DecideShortcuts decides whether anything
// changed. The window closes with 1 whether or not Store succeeds.
void CShortCutWnd::Confirm() {
    std::vector<ui::ShortcutRow> rows;
    if (m_tree) {
        for (uikit::TreeNode* node : m_tree->AllNodes()) {
            if (!IsAnswerNode(*node)) continue;
            const FaqInfo* answer = m_app.m_repository.FindAnswer(static_cast<int>(node->Tag()));
            if (!answer) continue;
            rows.push_back({answer->id, answer->important == kImportant, node->IsChecked()});
        }
    }
    const ui::ShortcutChoice choice = ui::DecideShortcuts(rows);
    if (choice.changed) Store(choice.faqIds);
    Close(1);
}

void CShortCutWnd::Store(const std::vector<int>& faqIds) {
    FaqRepository& repository = m_app.m_repository;
    // Clearing the old marks and setting the new ones stand or fall together.
    FaqRepository::WriteBatch batch(repository);
    if (!repository.SetShortcutAnswers(faqIds)) {
        batch.Rollback();  // the tree was not touched
        return;
    }
    if (!batch.Commit()) {
        // The tree shows marks the file did not keep: read it again, and let the knowledge-base
        // windows show it afresh.
        repository.LoadKnowledgeBase();
        // The broadcast carries kCmdFaqSync and this window's handle as its sender.
        ui::BroadcastFaqChange({nullptr, static_cast<int>(ui::kCmdFaqSync), GetHWND(), 0});
        return;
    }
    if (!m_app.m_edits) return;
    std::vector<int> serverIds;
    // The frequently used list is read after the commit, and each answer's server id is gathered
    // from it. ui::UploadedIds then produces the list that is queued.
    for (const FaqInfo* answer : repository.FrequentlyUsed()) serverIds.push_back(answer->serverId);
    m_app.m_edits->QueueQuickList(ui::UploadedIds(serverIds));
}

void CShortCutWnd::Notify(uikit::Notification& n) {
    if (!n.sender) return;
    if (n.type == uikit::kNotifyClick) {
        if (n.sender == m_ok) Confirm();
        else if (n.sender == m_cancel || n.sender == m_close) Close(2);
        return;
    }
    if (n.type == uikit::kNotifySelectChanged) {
        if (n.sender == m_onlyTicked) ApplyFilter();
        return;
    }
    // A click or double click on an answer row flips its tick. Category rows are ignored, and so
    // is any sender that is not a tree node.
    if (n.type == uikit::kNotifyItemClick || n.type == uikit::kNotifyItemDbClick) {
        auto* node = dynamic_cast<uikit::TreeNode*>(n.sender);
        if (node && IsAnswerNode(*node)) node->SetChecked(!node->IsChecked(), true);
    }
}

// Only std::exception is rethrown with this window's name added. Other exception types pass
// through unchanged.
platform::LResult CShortCutWnd::HandleMessage(platform::MessageId message, platform::WParam wParam,
                                              platform::LParam lParam) {
    try {
        return SkinWindow::HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("CShortCutWnd::HandleMessage: ") + e.what());
    }
}
