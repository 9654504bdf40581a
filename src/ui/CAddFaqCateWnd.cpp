// The category editor.
#include "ui/CAddFaqCateWnd.h"

#include "app/AppContext.h"
#include "net/ServerEdits.h"
#include "platform/MessageBox.h"
#include "store/FaqInfo.h"
#include "ui/BindControl.h"
#include "ui/ProgressSender.h"
#include "ui/models/FaqEditorRules.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"

namespace ui {
namespace {

using platform::MsgIcon;
using platform::kNoWindow;

const wchar_t* const kCaption = L"Quorvin";
// The combo's items: private first, then public (with its leading blank).
const wchar_t* const kPrivateItem = L"个人分类";
const wchar_t* const kPublicItem = L" 公共分类";
const wchar_t* const kItemPadding = L"textpadding=\"3,0,3,0\"";
// Shown when the server took no new category and gave no reason.
const wchar_t* const kAddCategoryFailedText = L"添加知识库发生错误";

// An add is taken when the server accepts it and names the row it made.
bool AddTaken(const net::ChangeReply& reply) { return reply.result == 1 && reply.serverId > 0; }

}  // namespace

CAddFaqCateWnd::CAddFaqCateWnd(CAppContext& app) : m_app(app) {}

void CAddFaqCateWnd::SetEditCategory(const FaqInfo& category) {
    m_newMode = false;
    m_cateId = category.id;
    m_name = category.name;
    m_type = category.type;
}

int CAddFaqCateWnd::RunModal(platform::NativeWnd owner) {
    if (Create(owner, L"", kWindowStyle, 0) == kNoWindow) return 0;
    CenterWindow();
    return ShowModal();
}

FaqInfo* CAddFaqCateWnd::Category() const { return m_savedId ? m_app.m_repository.FindCategory(m_savedId) : nullptr; }

void CAddFaqCateWnd::InitWindow() {
    const std::wstring cls = GetWindowClassName();
    m_typeCombo = BindControl<uikit::Combo>(*this, cls, L"typecombo");
    m_nameEdit = BindControl<uikit::Edit>(*this, cls, L"faqcateedit");
    m_saveBtn = BindControl<uikit::Button>(*this, cls, L"saveFaqCatebtn");
    m_cancelBtn = BindControl<uikit::Button>(*this, cls, L"cancelFaqCatebtn");

    if (auto* title = Find<uikit::Label>(L"catetitle")) title->SetText(m_newMode ? L"新建分类" : L"修改分类");
    const CategoryEditorState state =
        InitialCategoryState(m_newMode, m_type, {m_app.m_login.loggedIn, m_app.m_login.admin});
    if (m_typeCombo) {
        m_typeCombo->RemoveAll();
        m_typeCombo->AddItem(kPrivateItem, kPrivateType, kItemPadding);
        m_typeCombo->AddItem(kPublicItem, kPublicType, kItemPadding);
        m_typeCombo->SelectItem(state.type == kPublicType ? 1 : 0, false);
        m_typeCombo->SetEnabled(state.typeEnabled);
    }
    if (m_nameEdit) {
        if (!m_newMode) m_nameEdit->SetText(m_name);
        m_nameEdit->SetEnabled(state.nameEnabled);
        if (state.nameEnabled) {
            m_nameEdit->SetFocus();
            m_nameEdit->SelectAll();
        }
    }
}

void CAddFaqCateWnd::Notify(uikit::Notification& n) {
    if (!n.sender) return;
    // Enter in the name saves, as the save button does.
    if (n.type == uikit::kNotifyReturn && n.sender == m_nameEdit) {
        Save();
        return;
    }
    if (n.type != uikit::kNotifyClick) return;
    if (n.sender == m_saveBtn) {
        Save();
    } else if (n.sender == m_cancelBtn) {
        Close(2);
    }
}

int CAddFaqCateWnd::ChosenType() const {
    return m_typeCombo && m_typeCombo->CurSel() == 1 ? kPublicType : kPrivateType;
}

void CAddFaqCateWnd::Save() {
    CategoryInput input;
    input.newMode = m_newMode;
    input.openedName = m_name;
    input.openedType = m_type;
    input.typedName = m_nameEdit ? m_nameEdit->Text() : std::wstring();
    input.chosenType = ChosenType();
    const FaqRepository& repository = m_app.m_repository;
    const CategoryDecision decision =
        CheckCategorySave(input, {m_app.m_login.loggedIn, m_app.m_login.admin},
                          [&repository](const std::wstring& name, int type) {
                              return repository.CategoryNameExists(name, type);
                          });
    switch (decision.check) {
    case CategoryCheck::NeedsLogin:
        platform::ShowMessageBox(kNoWindow, kManageNeedsLoginText, kCaption, MsgIcon::Error);
        return;
    case CategoryCheck::EmptyName:
        platform::ShowMessageBox(GetHWND(), kEnterCategoryNameText, kCaption, MsgIcon::Error);
        if (m_nameEdit) m_nameEdit->SetFocus();
        return;
    case CategoryCheck::Unchanged:
        m_savedId = m_cateId;
        Close(1);
        return;
    case CategoryCheck::NameExists:
        platform::ShowMessageBox(kNoWindow, kCategoryExistsText, kCaption, MsgIcon::Error);
        return;
    case CategoryCheck::AdminOnly:
        platform::ShowMessageBox(GetHWND(), kAdminOnlyText, kCaption, MsgIcon::Information);
        return;
    case CategoryCheck::Save:
        break;
    }
    if (m_newMode) {
        SaveNew(decision.name, input.chosenType);
    } else {
        SaveChanged(decision.name, input.chosenType);
    }
}

void CAddFaqCateWnd::SaveNew(const std::wstring& name, int type) {
    CategoryValues values;
    values.type = type;
    values.name = name;
    // A category the database did not take has been reported by the repository; the name stays
    // in the edit for another try.
    FaqInfo* category = m_app.m_repository.AddCategory(values);
    if (!category) return;
    const net::ChangeReply reply =
        m_app.m_edits ? m_app.m_edits->AddCategory(*category, SendThroughProgressWindow(GetHWND())) : net::ChangeReply();
    if (!AddTaken(reply)) {
        // Local rows follow the server: the category goes again, and the dialog stays with the
        // name so that nothing the agent typed is lost.
        m_app.m_repository.DeleteCategory(category->id);
        platform::ShowMessageBox(GetHWND(), reply.errinfo.empty() ? kAddCategoryFailedText : reply.errinfo, kCaption,
                                 MsgIcon::Information);
        return;
    }
    m_name = name;
    m_type = type;
    m_savedId = category->id;
    Close(1);
}

void CAddFaqCateWnd::SaveChanged(const std::wstring& name, int type) {
    FaqRepository& repository = m_app.m_repository;
    FaqInfo* category = repository.FindCategory(m_cateId);
    if (!category) {
        // Gone since the editor opened (a synchronisation, another window): nothing to change.
        Close(2);
        return;
    }
    const bool typeChanged = type != category->type;
    // A new kind puts the category at the end of its new list; otherwise it keeps its place.
    const int showOrder = typeChanged ? repository.NextShowOrder(FaqKind::Category, type) : category->showOrder;
    FaqInfo sent;
    sent.kind = FaqKind::Category;
    sent.id = category->id;
    sent.serverId = category->serverId;
    sent.parentId = category->parentId;
    sent.type = type;
    sent.name = name;
    sent.showOrder = showOrder;
    net::ChangeReply reply;
    bool taken = false;
    if (m_app.m_edits) {
        if (category->serverId < 1) {
            reply = m_app.m_edits->AddCategory(sent, SendThroughProgressWindow(GetHWND()));
            taken = AddTaken(reply);
        } else {
            reply = m_app.m_edits->UpdateCategory(sent, SendThroughProgressWindow(GetHWND()));
            taken = reply.result == 1;
        }
    }
    if (!taken) {
        platform::ShowMessageBox(GetHWND(), reply.errinfo.empty() ? kCategoryChangeFailedText : reply.errinfo,
                                 kCaption, MsgIcon::Information);
        return;
    }
    m_name = name;
    m_type = type;
    CategoryValues values;
    values.type = type;
    values.parentId = category->parentId;
    // An add has already recorded the server's id on the row; an update keeps the one it had.
    values.serverId = category->serverId;
    values.showOrder = typeChanged ? showOrder : -1;
    values.name = name;
    repository.UpdateCategory(category->id, values);
    if (typeChanged) repository.SortCategories(type);
    m_savedId = category->id;
    Close(1);
}

}  // namespace ui
