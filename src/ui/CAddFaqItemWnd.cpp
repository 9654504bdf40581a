// The answer editor.
#include "ui/CAddFaqItemWnd.h"

#include "app/AppContext.h"
#include "net/AnswerImages.h"
#include "net/LocalFiles.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "platform/FileDialog.h"
#include "platform/Message.h"
#include "platform/MessageBox.h"
#include "platform/Window.h"
#include "store/FaqInfo.h"
#include "text/Encoding.h"
#include "text/Md5.h"
#include "ui/BindControl.h"
#include "ui/CMenuWnd.h"
#include "ui/ProgressSender.h"
#include "ui/models/FaqEditorRules.h"
#include "uikit/AnimatedImage.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace ui {
namespace {

using platform::MsgIcon;
using platform::kNoWindow;

const wchar_t* const kCaption = L"Quorvin";
const wchar_t* const kItemPadding = L"textpadding=\"3,0,3,0\"";
// The extension a name typed without one takes, for each pair of the picture filter.
const std::vector<std::wstring> kImageExtensions = {L"jpg", L"bmp", L"jpg", L"gif", L"png"};
const wchar_t* const kEditMenuSkin = L"SendEditMenu.xml";

// An add is taken when the server accepts it and names the row it made.
bool AddTaken(const net::ChangeReply& reply) { return reply.result == 1 && reply.serverId > 0; }

// The error_code overload reports a missing or unreadable path as false instead of throwing; an
// empty path is false before any file system call.
bool IsFile(const std::filesystem::path& path) {
    std::error_code error;
    return !path.empty() && std::filesystem::is_regular_file(path, error);
}

// The upload of a picture, as the answer editor sends it: the common parameters, the picture's
// checksum and the file part "image", behind the progress window. The server's reply text.
std::string UploadPicture(platform::NativeWnd owner, const net::ServerSession& session,
                          const std::filesystem::path& file, const std::string& checksum) {
    // The session's common query is split into fields first, so `imgmd5` is added to them, or
    // replaces one of the same name.
    net::FieldMap fields;
    net::SplitQueryInto(session.CommonQuery(), fields);
    fields["imgmd5"] = checksum;
    return UploadThroughProgressWindow(owner, session.Url(net::kImagePath), fields, file);
}

}  // namespace

CAddFaqItemWnd::CAddFaqItemWnd(CAppContext& app) : m_app(app) {}

// The kind comes from the answer's category when that category is still in the repository, and
// from the answer's own type otherwise. The picture's checksum travels in the answer's `remark`
// field.
void CAddFaqItemWnd::SetEditAnswer(const FaqInfo& answer) {
    m_answerId = answer.id;
    m_categoryId = answer.parentId;
    m_categoryType = answer.type;
    if (const FaqInfo* category = m_app.m_repository.FindCategory(answer.parentId)) m_categoryType = category->type;
    m_shortcut = answer.important == kImportant;
    m_image = answer.image;
    m_imageMd5 = answer.remark;
}

// Any type other than the public one is treated as private.
void CAddFaqItemWnd::SetCategory(int categoryId, int categoryType) {
    m_categoryId = categoryId;
    m_categoryType = categoryType == kPublicType ? kPublicType : kPrivateType;
}

// A window that cannot be created gives 0, which is neither the saved (1) nor the cancelled (2)
// result.
int CAddFaqItemWnd::RunModal(platform::NativeWnd owner) {
    if (Create(owner, L"", kWindowStyle, 0) == kNoWindow) return 0;
    CenterWindow();
    return ShowModal();
}

// The lookup happens at call time, so this is null when nothing was saved or the row has gone
// since.
FaqInfo* CAddFaqItemWnd::Answer() const { return m_savedId ? m_app.m_repository.FindAnswer(m_savedId) : nullptr; }

bool CAddFaqItemWnd::ResponseDefaultKeyEvent(int) { return false; }

// Controls are bound first because every later step checks them for null. `RefreshImage` must run
// here so the picture button's tag is set before its first click.
void CAddFaqItemWnd::InitWindow() {
    const std::wstring cls = GetWindowClassName();
    m_cateCombo = BindControl<uikit::Combo>(*this, cls, L"faqcatecombo");
    m_answerEdit = BindControl<uikit::RichEdit>(*this, cls, L"faqansweredit");
    m_questionEdit = BindControl<uikit::Edit>(*this, cls, L"faqquestionedit");
    m_shortcutBox = BindControl<uikit::CheckBox>(*this, cls, L"add2shortcut");
    m_imageBtn = BindControl<uikit::Button>(*this, cls, L"imagebtn");
    m_imageView = BindControl<uikit::AnimatedImage>(*this, cls, L"faqimage");
    m_saveBtn = BindControl<uikit::Button>(*this, cls, L"saveFaqItembtn");
    m_cancelBtn = BindControl<uikit::Button>(*this, cls, L"cancelFaqItembtn");

    if (auto* title = Find<uikit::Label>(L"itemtitle")) title->SetText(IsNewMode() ? L"新建回复" : L"修改回复");
    FillCategories();
    // The answer and question text are read from the stored row, not from `SetEditAnswer`; with no
    // row for `m_answerId` both edits stay empty.
    if (const FaqInfo* answer = m_app.m_repository.FindAnswer(m_answerId)) {
        if (m_answerEdit) m_answerEdit->SetText(answer->name);
        if (m_questionEdit) m_questionEdit->SetText(answer->question);
    }
    if (m_shortcutBox) m_shortcutBox->SetChecked(m_shortcut, false);
    // A public answer without an administrator can be looked at, not saved.
    const bool editable = AnswerEditable(m_categoryType, {m_app.m_login.loggedIn, m_app.m_login.admin});
    if (m_imageBtn) m_imageBtn->SetEnabled(editable);
    if (m_saveBtn) m_saveBtn->SetEnabled(editable);
    RefreshImage();
    if (m_answerEdit) m_answerEdit->SetFocus();
}

// Only categories under the root of `m_categoryType` are listed, each item tagged with its
// category id. Example: ids 4, 7 and 9 with `m_categoryId` 7 select index 1, and an id not in the
// list selects the first item.
void CAddFaqItemWnd::FillCategories() {
    if (!m_cateCombo) return;
    m_cateCombo->RemoveAll();
    int selected = 0;
    for (const auto& category : m_app.m_repository.Root(m_categoryType).children) {
        // Count before AddItem is the index the new item is about to get.
        if (category->id == m_categoryId) selected = m_cateCombo->Count();
        m_cateCombo->AddItem(category->name, category->id, kItemPadding);
    }
    // An empty list selects nothing, and `Save` then refuses with its no-category message.
    if (m_cateCombo->Count() > 0) m_cateCombo->SelectItem(selected, false);
}

void CAddFaqItemWnd::Notify(uikit::Notification& n) {
    if (!n.sender) return;
    // Menu notifications count only from the answer edit; its user data carries the chosen entry's
    // element name.
    if (n.type == uikit::kNotifyMenu) {
        if (n.sender == m_answerEdit) RunMenuCommand(n.sender->UserData());
        return;
    }
    if (n.type != uikit::kNotifyClick) return;
    if (n.sender == m_saveBtn) {
        Save();
    } else if (n.sender == m_cancelBtn) {
        Close(2);
    } else if (n.sender == m_imageBtn) {
        OnImageButton();
    }
}

// --- the picture ----------------------------------------------------------------------------------

void CAddFaqItemWnd::OnImageButton() {
    if (!m_imageBtn) return;
    // Tag 1 (set by `RefreshImage` when no picture is shown) means the button adds a picture; any
    // other tag asks whether to remove the shown one.
    if (m_imageBtn->Tag() == 1) {
        const std::wstring chosen = platform::PickOpenFile(GetHWND(), kImageFilter, kImageExtensions);
        // A cancelled file dialog returns empty text, which keeps any picture chosen before.
        if (!chosen.empty()) m_newImagePath = chosen;
    } else if (platform::ShowMessageBox(kNoWindow, kRemoveImageQuestion, kCaption, MsgIcon::Question,
                                        platform::MsgButtons::YesNo) == platform::MsgResult::Yes) {
        // Only the editor's copy goes: the answer keeps its picture until the agent saves.
        m_image.clear();
        m_imageMd5.clear();
        m_newImagePath.clear();
    }
    RefreshImage();
}

// A newly chosen file is shown in preference to the answer's picture, which is shown only when its
// cached copy exists. A picture not in the cache therefore shows as none, and the button offers
// adding.
void CAddFaqItemWnd::RefreshImage() {
    std::wstring shown = m_newImagePath;
    if (shown.empty() && m_app.m_images && !m_image.empty()) {
        const std::filesystem::path cached = m_app.m_images->CachePath(m_image);
        if (IsFile(cached)) shown = cached.wstring();
    }
    const bool hasImage = !shown.empty();
    if (m_imageBtn) {
        m_imageBtn->SetTag(hasImage ? 0 : 1);
        m_imageBtn->SetText(hasImage ? kRemoveImageText : kAddImageText);
    }
    if (m_imageView) {
        m_imageView->SetImageFile(hasImage ? L"file='" + shown + L"'" : std::wstring());
        m_imageView->SetVisible(hasImage);
    }
}

// Returns true at once when no new file was chosen. When the agent is logged out, the file's local
// path and checksum are kept and the result is true even for a missing file. When logged in, a
// missing file (empty checksum) or an upload reply with no server name gives false, and `Save`
// stops before writing anything.
bool CAddFaqItemWnd::PlaceNewImage() {
    if (m_newImagePath.empty()) return true;
    const std::filesystem::path file(m_newImagePath);
    const std::string checksum = IsFile(file) ? FileMd5Hex(net::NarrowPath(file)) : std::string();
    if (!m_app.m_login.loggedIn) {
        // Kept as the local path; the next upload of the answer sends the picture.
        m_image = m_newImagePath;
        m_imageMd5 = FromAnsi(checksum);
        return true;
    }
    if (checksum.empty()) return false;
    const std::string reply = UploadPicture(GetHWND(), m_app.m_session, file, checksum);
    const std::wstring serverName = FromAnsi(net::ParseUploadReply(reply));
    if (serverName.empty()) return false;
    m_image = serverName;
    m_imageMd5 = FromAnsi(checksum);
    // The picture is on the server now: a second try after a refused save does not send it again.
    StoreNewImage();
    m_newImagePath.clear();
    return true;
}

void CAddFaqItemWnd::StoreNewImage() {
    // Nothing happens without a new file, an image store or a picture name.
    if (m_newImagePath.empty() || !m_app.m_images || m_image.empty()) return;
    m_app.m_images->Fetch(m_image, {}, std::filesystem::path(m_newImagePath));
}

// --- saving ---------------------------------------------------------------------------------------

void CAddFaqItemWnd::Save() {
    // These three checks also protect the `ItemAt(CurSel())` dereference further down.
    const bool haveCategory = m_cateCombo && m_cateCombo->Count() > 0 && m_cateCombo->CurSel() >= 0;
    const std::wstring typed = m_answerEdit ? m_answerEdit->Text() : std::wstring();
    switch (CheckAnswerSave(haveCategory, typed)) {
    case AnswerCheck::NoCategory:
        platform::ShowMessageBox(GetHWND(), kCreateCategoryFirstText, kCaption, MsgIcon::Error);
        return;
    case AnswerCheck::EmptyText:
        platform::ShowMessageBox(GetHWND(), kEnterAnswerText, kCaption, MsgIcon::Error);
        if (m_answerEdit) m_answerEdit->SetFocus();
        return;
    case AnswerCheck::Save:
        break;
    }
    // The picture is placed before any row is written, so a failed upload leaves both the
    // repository and the server untouched.
    if (!PlaceNewImage()) {
        platform::ShowMessageBox(GetHWND(), kImageUploadFailedText, kCaption, MsgIcon::Error);
        return;
    }
    Entry entry;
    entry.text = TrimBlanks(typed);
    entry.question = m_questionEdit ? TrimBlanks(m_questionEdit->Text()) : std::wstring();
    entry.shortcut = m_shortcutBox && m_shortcutBox->IsChecked();
    // The item's tag is the category id that `FillCategories` stored.
    entry.categoryId = static_cast<int>(m_cateCombo->ItemAt(m_cateCombo->CurSel())->Tag());
    if (IsNewMode()) {
        SaveNew(entry);
    } else {
        SaveChanged(entry);
    }
}

// The kind comes from the chosen category, falling back to the editor's kind, and the new answer
// goes at the end of that kind's show order. The local row is written first, so the server is sent
// the row the repository made.
void CAddFaqItemWnd::SaveNew(const Entry& entry) {
    FaqRepository& repository = m_app.m_repository;
    const FaqInfo* category = repository.FindCategory(entry.categoryId);
    const int type = category ? category->type : m_categoryType;
    AnswerValues values;
    values.parentId = entry.categoryId;
    values.important = entry.shortcut ? kImportant : 0;
    values.type = type;
    values.showOrder = repository.NextShowOrder(FaqKind::Answer, type);
    values.name = entry.text;
    values.question = entry.question;
    values.image = m_image;
    values.remark = m_imageMd5;
    // An answer the database did not take has been reported by the repository.
    FaqInfo* answer = repository.AddAnswer(values);
    if (!answer) return;
    // After an upload, `PlaceNewImage` has already cleared the path, so this acts only on a
    // picture kept as a local path.
    StoreNewImage();
    // Without a server-edits object, a default reply goes through the same acceptance check.
    const net::ChangeReply reply =
        m_app.m_edits ? m_app.m_edits->AddAnswer(*answer, SendThroughProgressWindow(GetHWND())) : net::ChangeReply();
    if (!AddTaken(reply)) {
        // Local rows follow the server: the answer goes again, and the dialog stays with what the
        // agent typed so that nothing of it is lost.
        repository.DeleteAnswer(answer->id);
        platform::ShowMessageBox(GetHWND(), reply.errinfo.empty() ? kAddAnswerFailedText : reply.errinfo, kCaption,
                                 MsgIcon::Information);
        return;
    }
    // The path is cleared only after the server takes the answer, so a retry after a refusal still
    // has the chosen file.
    m_newImagePath.clear();
    m_savedId = answer->id;
    Close(1);
}

// The stored row is left alone until the server takes the change: `sent` is a separate copy with
// the row's id, server id, kind and order and the editor's values. A row with no server id (below
// 1) has never reached the server, so it is added rather than updated.
void CAddFaqItemWnd::SaveChanged(const Entry& entry) {
    FaqRepository& repository = m_app.m_repository;
    FaqInfo* answer = repository.FindAnswer(m_answerId);
    if (!answer) {
        // Gone since the editor opened (a synchronisation, another window): nothing to change.
        Close(2);
        return;
    }
    FaqInfo sent;
    sent.kind = FaqKind::Answer;
    sent.id = answer->id;
    sent.serverId = answer->serverId;
    sent.parentId = entry.categoryId;
    sent.type = answer->type;
    sent.showOrder = answer->showOrder;
    sent.important = entry.shortcut ? kImportant : 0;
    sent.name = entry.text;
    sent.question = entry.question;
    sent.image = m_image;
    sent.remark = m_imageMd5;
    // An add can rewrite the row's picture name, and this copy lets the change be detected
    // afterwards.
    const std::wstring imageBefore = answer->image;
    net::ChangeReply reply;
    bool taken = false;
    if (m_app.m_edits) {
        if (answer->serverId < 1) {
            reply = m_app.m_edits->AddAnswer(sent, SendThroughProgressWindow(GetHWND()));
            taken = AddTaken(reply);
        } else {
            reply = m_app.m_edits->UpdateAnswer(sent, SendThroughProgressWindow(GetHWND()));
            taken = reply.result == 1;
        }
    }
    // A refusal leaves the dialog open with everything typed and the stored row unchanged.
    if (!taken) {
        platform::ShowMessageBox(GetHWND(), reply.errinfo.empty() ? kChangeAnswerFailedText : reply.errinfo, kCaption,
                                 MsgIcon::Information);
        return;
    }
    // The add uploads a picture still kept as a local path and records the server's name for it.
    if (answer->image != imageBefore) m_image = answer->image;
    AnswerValues values;
    values.parentId = entry.categoryId;
    values.important = sent.important;
    // This is read after the send, so it includes a server id that an add recorded on the row.
    values.serverId = answer->serverId;
    values.type = answer->type;
    // This passes -1, as the category editor does when a category keeps its kind, instead of the
    // row's current order.
    values.showOrder = -1;
    values.name = entry.text;
    values.question = entry.question;
    values.image = m_image;
    values.remark = m_imageMd5;
    // The server already holds the change, so a failed local write is only reported, and the
    // dialog still closes with 1.
    if (!repository.UpdateAnswer(answer->id, values)) {
        platform::ShowMessageBox(GetHWND(), kStoreAnswerFailedText, kCaption, MsgIcon::Information);
    } else {
        StoreNewImage();
        m_newImagePath.clear();
    }
    m_savedId = answer->id;
    Close(1);
}

// --- the edit menu of the answer text ---------------------------------------------------------------

platform::LResult CAddFaqItemWnd::HandleCustomMessage(platform::MessageId message, platform::WParam,
                                                      platform::LParam lParam, bool& handled) {
    // The chosen entry of the edit menu (2032) reaches Notify as "menu_msg" through the base window.
    handled = false;
    // Only a right button press inside the shown answer edit opens the menu. `handled` stays
    // false, so the base window still processes every message.
    try {
        if (message == platform::kWmRButtonDown && m_answerEdit && m_answerEdit->IsShown()) {
            // The low word is x and the high word y, each cast through short so that a position
            // left of or above the client area stays negative.
            const platform::Point pt{static_cast<short>(lParam & 0xFFFF), static_cast<short>((lParam >> 16) & 0xFFFF)};
            // The hit test uses client coordinates, and the menu is placed at the screen position.
            if (m_answerEdit->GetRect().Contains({pt.x, pt.y})) OpenEditMenu(platform::ClientToScreen(GetHWND(), pt));
        }
    } catch (const std::exception&) {
        throw std::runtime_error("CFaqSortWnd::HandleMessage");
    }
    return 0;
}

void CAddFaqItemWnd::OpenEditMenu(platform::Point screen) {
    // After a successful `Init` the menu owns itself; only a failed `Init` leaves the deletion to
    // this method.
    auto* menu = new CMenuWnd();
    // The menu reports the chosen entry on the answer edit (a "menu_msg" notification) and deletes
    // itself when it closes.
    if (!menu->Init(nullptr, kEditMenuSkin, CMenuWnd::kSourceFile, m_answerEdit, screen.x, screen.y)) {
        delete menu;
        return;
    }
    // Cut and copy need a selection, paste needs clipboard content the edit can take, and Save As
    // is always off.
    const bool selected = m_answerEdit->HasSelection();
    menu->EnableElement(L"Menu_Cut", selected);
    menu->EnableElement(L"Menu_Copy", selected);
    menu->EnableElement(L"Menu_Paste", m_answerEdit->CanPaste());
    menu->EnableElement(L"Menu_SaveAs", false);
}

// Names match the menu's element names; any other name, such as Menu_SaveAs, does nothing.
void CAddFaqItemWnd::RunMenuCommand(const std::wstring& name) {
    if (!m_answerEdit) return;
    if (name == L"Menu_Cut") {
        m_answerEdit->Cut();
    } else if (name == L"Menu_Copy") {
        m_answerEdit->Copy();
    } else if (name == L"Menu_Paste") {
        m_answerEdit->Paste();
    } else if (name == L"Menu_SelAll") {
        m_answerEdit->SelectAll();
    }
}

}  // namespace ui
