// The knowledge-base window in its two modes.
#include "ui/CFaqSortWnd.h"

#include "app/AppContext.h"
#include "chat/ChatDetection.h"
#include "chat/ChatDocking.h"
#include "chat/ReplyDelivery.h"
#include "platform/MessageBox.h"
#include "platform/MessageIds.h"
#include "platform/Message.h"
#include "platform/PopupMenu.h"
#include "platform/Input.h"
#include "platform/Process.h"
#include "platform/Window.h"
#include "store/FaqInfo.h"
#include "text/Encoding.h"
#include "ui/CCustomWebBrowserEventHandler.h"
#include "ui/CallScript.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/AnswerRows.h"
#include "ui/models/FaqChangeReaction.h"
#include "ui/models/FaqPages.h"
#include "ui/models/FaqPermissions.h"
#include "ui/models/PanelDocking.h"
#include "ui/models/SyncWindows.h"
#include "ui/models/TagLayout.h"
#include "ui/widgets/CFaqListItemUI.h"
#include "ui/widgets/CTagUIContainer.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/VirtualList.h"
#include "uikit/WebBrowser.h"

#include <iostream>
#include <numeric>
#include <stdexcept>
#include <utility>

namespace ui {
namespace {

using platform::MsgIcon;
using platform::NativeWnd;
using platform::kNoWindow;

// Message box titles and texts. Each login text is shown by an action that then returns without
// doing anything; kAdminOnly and kSyncedNeedsLogin are shown by Refuse.
const wchar_t* const kCaption = L"Quorvin";
const wchar_t* const kAdminOnly = L"只有管理员才能修改公共知识库。";
const wchar_t* const kSyncedNeedsLogin = L"请登录后修改已同步数据";
const wchar_t* const kSyncNeedsLogin = L"请登录后同步知识库";
const wchar_t* const kImportNeedsLogin = L"请登录后批量导入知识库";
const wchar_t* const kNoteNeedsLogin = L"您需要登录后才可以使用客户管理功能";
const wchar_t* const kSignUpText = L"多机器,多人共用,知识库也不怕丢了!";
// Rich-label markup for the user-info label while logged out. Clicking any link in that label
// reaches OnUserInfoLink through kNotifyLink, and while logged out that opens the login.
const wchar_t* const kLoggedOutWelcome =
    L"{c #ff1a66a2}<b>登录后即可多机器使用, <b>{/c}{c #ffde7e17}<a app:login>立即登录</a>{/c}";
// The search button shows kSearchImage while a category is listed and kClearImage while a search
// runs. A click in either state empties the keyword and lists the current category.
const wchar_t* const kSearchImage = L"file='misc/search_btn.png' source='0,0,12,12' dest='4,5,16,17'";
const wchar_t* const kClearImage = L"file='misc/minclose.png' source='0,0,12,12' dest='4,5,16,17'";
const wchar_t* const kImportCaption = L"知识库导入";
const wchar_t* const kSignUpCaption = L"用户注册";
// Every SetWindowPos in DockBeside adds these flags, so placing the panel shows it without
// activating it.
constexpr std::uint32_t kShowNoActivate = platform::kSwpShowWindow | platform::kSwpNoActivate;

// The agent's login and admin state, in the form the Check* permission functions take.
FaqEditor EditorOf(const CAppContext& app) { return {app.m_login.loggedIn, app.m_login.admin}; }

// An answer's text as a question quotes it: its first 30 characters, then "..." when longer.
std::wstring QuotedName(const std::wstring& name) {
    // Example: a 40-character name becomes its first 30 characters plus "...", 33 in all. A name
    // of 30 characters or fewer is returned unchanged.
    constexpr std::size_t kShown = 30;
    return name.size() > kShown ? name.substr(0, kShown) + L"..." : name;
}

// The top-level window right above `wnd` in the z-order; kNoWindow when `wnd` is at the top.
NativeWnd WindowAbove(NativeWnd wnd) {
    // Holds the entry walked just before the current one. Which neighbour counts as "above"
    // therefore depends on the order TopLevelWindows lists them in. When `wnd` is first in the
    // list, or not in it at all, the result is kNoWindow.
    NativeWnd above = kNoWindow;
    for (NativeWnd top : platform::TopLevelWindows()) {
        if (top == wnd) return above;
        above = top;
    }
    return kNoWindow;
}

}  // namespace

// m_noteScript gives the note page one script function, "doRefresh", and calling it reloads the
// page. Registering with FaqChanges makes every change broadcast reach Receive, including those
// this window sends.
CFaqSortWnd::CFaqSortWnd(CAppContext& app, FaqWndMode mode)
    : m_app(app), m_mode(mode), m_noteScript({{L"doRefresh", -1, {}, [this](const auto&) { LoadNotePage(); }}}) {
    FaqChanges().AddReceiver(this);
}

CFaqSortWnd::~CFaqSortWnd() = default;

// Manage mode has its own skin; every other mode uses the list skin.
std::wstring CFaqSortWnd::GetSkinFile() const {
    return m_mode == FaqWndMode::Manage ? L"ManageFaqWnd.xml" : L"FaqSortList.xml";
}

bool CFaqSortWnd::ResponseDefaultKeyEvent(int) { return false; }

// Only these two skin element names make a control here; any other name gives null.
std::unique_ptr<uikit::Control> CFaqSortWnd::CreateControl(const std::wstring& elementName) {
    if (elementName == L"tagUIContainer") return std::make_unique<CTagUIContainer>();
    if (elementName == L"WebBrowserEx") return std::make_unique<uikit::WebBrowser>();
    return nullptr;
}

// Find<T> gives null when the control is missing or of another kind. The gap is only logged, and
// the member stays null, so the window runs on without that control.
template <class T>
T* CFaqSortWnd::Bind(const wchar_t* name) {
    T* control = Find<T>(name);
    if (!control) {
        std::cerr << "FaqListWnd (" << ToUtf8(GetSkinFile()) << "): no control \"" << ToUtf8(name)
                  << "\" of the expected kind; its behaviour is off\n";
    }
    return control;
}

// The four docked-only members stay null in Manage mode, so the click tests on m_minBtn and
// m_restoreBtn in Notify never match there. m_panelBody and m_collapsedTab are looked up without
// the log message.
void CFaqSortWnd::BindControls() {
    m_settingBtn = Bind<uikit::Button>(L"settingBtn");
    m_editBtn = Bind<uikit::Button>(L"faqeditbtn");
    m_refreshNoteBtn = Bind<uikit::Button>(L"refreshnotebtn");
    m_caption = Bind<uikit::Label>(L"faqname_lbl");
    m_findNameLbl = Bind<uikit::Control>(L"faqfindname_lbl");
    m_actionView = Bind<uikit::Control>(L"faqactionview");
    m_searchEdit = Bind<uikit::Edit>(L"searchFaqEdit");
    m_searchBtn = Bind<uikit::Button>(L"searchTreeFaqBtn");
    m_importBtn = Bind<uikit::Button>(L"importbtn");
    m_list = Bind<uikit::VirtualList>(L"faq_listtree");
    m_registerTip = Bind<uikit::Control>(L"registertip");
    m_registerBtn = Bind<uikit::Button>(L"btnRegister");
    m_webNote = Bind<uikit::WebBrowser>(L"webnote");
    m_switch = Bind<uikit::TabLayout>(L"switchfaqnote");
    m_faqTab = Bind<uikit::Option>(L"faqTabBtn");
    m_noteTab = Bind<uikit::Option>(L"noteTabBtn");
    m_tags = Bind<CTagUIContainer>(L"tagContainer");
    m_userInfo = Bind<uikit::RichLabel>(L"userinfo");
    m_loginTip = Bind<uikit::Label>(L"logintip");
    m_adWeb = Bind<uikit::WebBrowser>(L"adweb");
    if (m_mode == FaqWndMode::Docked) {
        m_minBtn = Bind<uikit::Button>(L"minBtn");
        m_restoreBtn = Bind<uikit::Button>(L"restoreBtn");
        m_panelBody = FindControl(L"panelbody");
        m_collapsedTab = FindControl(L"collapsedtab");
    }
}

void CFaqSortWnd::InitWindow() {
    // Changing the extended style from app window to tool window keeps the docked panel off the
    // task bar.
    if (m_mode == FaqWndMode::Docked) {
        // No task bar button for the docked panel.
        const std::uint32_t ex = platform::WindowExStyle(GetHWND());
        platform::SetWindowExStyle(GetHWND(), (ex & ~platform::kWsExAppWindow) | platform::kWsExToolWindow);
    }
    // Binding comes first because every later step reads the bound members.
    BindControls();
    // The script object is set before any page loads, so the note page can call doRefresh.
    if (m_webNote) m_webNote->SetExternal(&m_noteScript);
    // The row factory must be in place before ListRows sets a row count, since the list builds
    // each row through MakeRow.
    if (m_list) m_list->SetRowFactory([this](int row) { return MakeRow(row); });
    // Uses the configured tag-bar height when it is positive, otherwise kDefaultTagBarHeight.
    if (m_tags) m_tags->SetFixedHeight(m_app.m_tagHeight > 0 ? m_app.m_tagHeight : kDefaultTagBarHeight);
    // RebuildTags returns the first category's id: 0 when there are no categories, -1 without a
    // tag bar. In both cases the list is emptied with nothing selected.
    const int first = RebuildTags(false);
    if (first > 0) {
        if (m_tags) m_tags->SetCurrentCategory(first);
        ShowCategory(first);
    } else {
        ListRows({}, {}, -1);
    }
    SetWelcomeText();
    UpdateSignUpHint();
    ApplyExpandedLook();
}

// --- tags and listing -----------------------------------------------------------------------------

int CFaqSortWnd::RebuildTags(bool selectFirst) {
    // Without a tag bar there are no categories to pick. The -1 makes InitWindow list nothing.
    if (!m_tags) return -1;
    m_tags->RemoveAllTags();
    // The tag bar reports clicks to this window; they come back as kWmTagClicked carrying the
    // category id.
    m_tags->SetTargetWindow(GetHWND());
    int firstId = 0;
    // Private categories are added before public ones, so firstId is the first private category,
    // or the first public one when there are no private ones.
    for (FaqInfo* root : {&m_app.m_repository.PrivateRoot(), &m_app.m_repository.PublicRoot()}) {
        for (const auto& category : root->children) {
            const uikit::Size size = Host().MeasureText(category->name, -1);
            m_tags->AddTag({category->name, category->id, size.cx, size.cy, TagAttributes(category->type)});
            if (firstId == 0) firstId = category->id;
        }
    }
    int current = m_tags->CurrentCategory();
    // The current tag is kept while it still names a category. Example: if category 7 was current
    // and has been deleted, FindCategory(7) fails and firstId is selected instead. selectFirst
    // forces firstId even when the current one still exists.
    if (selectFirst || !m_app.m_repository.FindCategory(current)) current = firstId;
    m_tags->SetCurrentCategory(current);
    m_tags->LayoutTags();
    return firstId;
}

int CFaqSortWnd::TagBarHeight() const { return m_tags ? m_tags->FixedHeight() : kDefaultTagBarHeight; }

int CFaqSortWnd::CurrentCategory() const { return m_tags ? m_tags->CurrentCategory() : 0; }

// Leaving a search happens here. The keyword, the search object and its row places are all dropped
// before the category's answers are listed in tree order, with row 0 selected. An unknown id lists
// nothing.
void CFaqSortWnd::ShowCategory(int categoryId) {
    if (m_tags && m_tags->CurrentCategory() != categoryId) m_tags->SetCurrentCategory(categoryId);
    if (m_searching && m_searchEdit) {
        // The list shows the category now: the keyword above it would describe something else.
        m_searchEdit->SetText(std::wstring());
    }
    m_searching = false;
    // Dropping the search makes RowAnswer and UpdateCaption fall back to the tree.
    m_search.reset();
    m_searchPlaces.clear();
    SetSearchButtonImage(kSearchImage);
    const FaqInfo* category = m_app.m_repository.FindCategory(categoryId);
    std::vector<int> ids;
    if (category) {
        ids.reserve(category->children.size());
        for (const auto& answer : category->children) ids.push_back(answer->id);
    }
    ListRows(std::move(ids), {}, 0);
}

void CFaqSortWnd::ShowCurrentCategory() { ShowCategory(CurrentCategory()); }

// A new FaqSearch is made for each keyword, and the result replaces the rows outright.
void CFaqSortWnd::ShowSearch(const std::wstring& keyword) {
    SetSearchButtonImage(kClearImage);
    m_search = std::make_unique<FaqSearch>(m_app.m_database.get(), m_app.m_repository.Index());
    m_search->Search(keyword);
    m_searching = true;
    // Row k maps to search result k. Example: Count() of 3 gives places {0, 1, 2}.
    std::vector<int> places(static_cast<size_t>(m_search->Count()));
    std::iota(places.begin(), places.end(), 0);
    ListRows(m_search->AnswerIds(), std::move(places), 0);
}

void CFaqSortWnd::ListAgain() {
    // A search is repeated only while a keyword remains; otherwise the current category is listed.
    if (m_searching && m_searchEdit && !m_searchEdit->Text().empty()) {
        ShowSearch(m_searchEdit->Text());
    } else {
        ShowCategory(CurrentCategory());
    }
}

// m_rowIds holds the listed answer ids in row order. While searching, m_searchPlaces runs parallel
// to it. The caption is updated even when there is no list control. A `select` of -1, or any value
// past the rows, leaves the selection alone.
void CFaqSortWnd::ListRows(std::vector<int> ids, std::vector<int> searchPlaces, int select) {
    m_rowIds = std::move(ids);
    m_searchPlaces = std::move(searchPlaces);
    UpdateCaption();
    if (!m_list) return;
    m_list->SetRowCount(ListedCount());
    if (select >= 0 && select < ListedCount()) m_list->SelectItem(select, false);
}

void CFaqSortWnd::RefreshRows(int select) {
    UpdateCaption();
    if (!m_list) return;
    // The rows keep their place on screen; their texts and numbers are made anew.
    m_list->RefreshRows(ListedCount());
    if (select >= 0 && select < ListedCount()) m_list->SelectItem(select, false);
}

// Rows are numbered from 1: row 0 shows "1". kGone is static, so it outlives any row built from
// it.
std::unique_ptr<uikit::ListElement> CFaqSortWnd::MakeRow(int row) {
    static const FaqInfo kGone;  // an answer deleted behind the list's back shows an empty row
    const FaqInfo* answer = RowAnswer(row);
    auto item = std::make_unique<CFaqListItemUI>(answer ? *answer : kGone, this, m_mode == FaqWndMode::Docked);
    // Texts are measured with the host's fonts, so each row can fit its text to its width.
    item->FillText(row + 1, [this](const std::wstring& text, int font) { return Host().MeasureText(text, font).cx; });
    return item;
}

// The tree's record comes first. The search's own record is used only for an id the tree no longer
// holds, looked up through that row's place.
const FaqInfo* CFaqSortWnd::RowAnswer(int row) const {
    if (row < 0 || row >= ListedCount()) return nullptr;
    if (const FaqInfo* answer = m_app.m_repository.FindAnswer(m_rowIds[static_cast<size_t>(row)])) return answer;
    // An answer the tree does not hold: the record the search read from its row.
    if (m_searching && m_search && row < static_cast<int>(m_searchPlaces.size())) {
        return m_search->Answer(m_searchPlaces[static_cast<size_t>(row)]);
    }
    return nullptr;
}

// 0 for a row outside the list.
int CFaqSortWnd::ListedAnswerId(int row) const {
    return row >= 0 && row < ListedCount() ? m_rowIds[static_cast<size_t>(row)] : 0;
}

// A linear scan over the listed ids. The result is -1 when the answer is not listed, and RemoveRow
// ignores that value.
int CFaqSortWnd::RowOf(int faqId) const {
    for (int row = 0; row < ListedCount(); ++row) {
        if (m_rowIds[static_cast<size_t>(row)] == faqId) return row;
    }
    return -1;
}

// The selection follows its answer. Example: with row 5 selected, removing row 2 selects row 4.
// Removing the selected row itself selects the row that moves into its place; if it was the last
// row, the new last row is selected instead. An emptied list ends with -1.
void CFaqSortWnd::RemoveRow(int row) {
    if (row < 0 || row >= ListedCount()) return;
    const int selected = m_list ? m_list->CurSel() : -1;
    m_rowIds.erase(m_rowIds.begin() + row);
    // Search places are removed at the same row so they stay parallel to m_rowIds.
    if (row < static_cast<int>(m_searchPlaces.size())) m_searchPlaces.erase(m_searchPlaces.begin() + row);
    int select = selected > row ? selected - 1 : selected;
    if (select >= ListedCount()) select = ListedCount() - 1;
    // Every row after it is renumbered.
    RefreshRows(select);
}

// A new answer always goes at the end, and the current selection is kept.
void CFaqSortWnd::AppendRow(const FaqInfo& answer) {
    const int selected = m_list ? m_list->CurSel() : -1;
    m_rowIds.push_back(answer.id);
    // Place -1 marks an answer that is not among the search results. It keeps the two vectors the
    // same length.
    if (m_searching) m_searchPlaces.push_back(-1);
    RefreshRows(selected);
}

// Only answers the tree holds count. A search row whose answer the tree lacks gives null, so the
// menu actions do nothing for it.
FaqInfo* CFaqSortWnd::SelectedAnswer() const {
    if (!m_list) return nullptr;
    const int row = m_list->CurSel();
    if (row < 0 || row >= ListedCount()) return nullptr;
    return m_app.m_repository.FindAnswer(m_rowIds[static_cast<size_t>(row)]);
}

std::wstring CFaqSortWnd::Caption() const { return m_caption ? m_caption->Text() : std::wstring(); }

// `leaving` is an answer whose deletion has been announced but not yet carried out. When it
// belongs to the captioned category, CategoryCaption is given 1 so it leaves that answer out of
// what it counts.
void CFaqSortWnd::UpdateCaption(const FaqInfo* leaving) {
    if (!m_caption) return;
    if (m_searching && m_search) {
        m_caption->SetText(m_search->Title());
        return;
    }
    const FaqInfo* category = m_app.m_repository.FindCategory(CurrentCategory());
    if (!category) {
        m_caption->SetText(std::wstring());
        return;
    }
    const bool gone = leaving && leaving->parentId == category->id;
    m_caption->SetText(CategoryCaption(*category, gone ? 1 : 0));
}

void CFaqSortWnd::SetSearchButtonImage(const wchar_t* image) {
    if (!m_searchBtn) return;
    // All three states get the same image, so hovering or pressing the button does not bring back
    // the other picture.
    for (const wchar_t* state : {L"hotimage", L"pushedimage", L"normalimage"}) m_searchBtn->SetImage(state, image);
}

// --- answers ------------------------------------------------------------------------------------

void CFaqSortWnd::Deliver(int faqId, bool send, bool noDefer) {
    // Nothing happens when the answer has gone or no delivery object is set. `send` chooses
    // sending over only putting the text into the chat input.
    const FaqInfo* answer = m_app.m_repository.FindAnswer(faqId);
    if (!answer || !m_delivery) return;
    m_delivery->DeliverReply(ReplyForAnswer(*answer, m_app.m_images.get(), send, noDefer));
}

void CFaqSortWnd::CopyAnswer(int faqId) {
    const FaqInfo* answer = m_app.m_repository.FindAnswer(faqId);
    if (!answer || !m_delivery) return;
    m_delivery->CopyReplyToClipboard(ReplyForAnswer(*answer, m_app.m_images.get(), false, true));
}

namespace {

// The chat poll pauses while one of the window's menus is open, so the chat window the menu acts
// on cannot change under it.
class PollPaused {
public:
    // The flag is cleared for as long as the object lives. It is set back to true when it goes out
    // of scope, whatever it was before.
    explicit PollPaused(CAppContext& app) : m_app(app) { m_app.m_chat.deliveryIdle = false; }
    ~PollPaused() { m_app.m_chat.deliveryIdle = true; }
    PollPaused(const PollPaused&) = delete;
    PollPaused& operator=(const PollPaused&) = delete;

private:
    CAppContext& m_app;
};

}  // namespace

// "New answer" is left out during a search, because a search result belongs to no single category.
// The chosen item returns as a command that HandleCustomMessage passes to OnCommand.
void CFaqSortWnd::ShowAnswerMenu() {
    platform::PopupMenu menu;
    menu.Add(kCmdFaqInput, L"输入该条消息").Add(kCmdFaqSend, L"直接发送").AddSeparator();
    if (!IsSearching()) menu.Add(kCmdFaqNewAnswer, L"新建回复");
    menu.Add(kCmdFaqEditAnswer, L"修改回复").Add(kCmdFaqDeleteAnswer, L"删除回复").AddSeparator();
    menu.Add(kCmdFaqCopy, L"复制剪贴板");
    PollPaused paused(m_app);
    platform::ShowPopupMenu(menu, GetHWND(), platform::GetCursorPos(), platform::kMenuLeftButton);
}

// During a search only edit and delete are offered for answers, since the rows have no order to
// move in. The category, sync and sync-and-clear items are always there.
void CFaqSortWnd::ShowEditMenu() {
    if (!m_editBtn) return;
    platform::PopupMenu menu;
    if (IsSearching()) {
        menu.Add(kCmdFaqEditAnswer, L"修改回复").Add(kCmdFaqDeleteAnswer, L"删除回复");
    } else {
        menu.Add(kCmdFaqNewAnswer, L"新建回复").Add(kCmdFaqEditAnswer, L"修改回复").Add(kCmdFaqDeleteAnswer, L"删除回复");
        menu.Add(kCmdFaqAnswerUp, L"上移回复").Add(kCmdFaqAnswerDown, L"下移回复");
    }
    menu.AddSeparator();
    menu.Add(kCmdFaqNewCategory, L"新建分类").Add(kCmdFaqEditCategory, L"修改分类").Add(kCmdFaqDeleteCategory, L"删除分类");
    menu.Add(kCmdFaqCategoryUp, L"上移分类").Add(kCmdFaqCategoryDown, L"下移分类").AddSeparator();
    menu.Add(kCmdFaqSync, L"同步知识库").AddSeparator();
    menu.Add(kCmdFaqSyncClear, L"同步知识库并清空本地");

    // The menu opens 2 pixels below the edit button, and the button's screen rectangle is excluded
    // so the menu does not cover it. Example: a 30x16 button whose client corner maps to screen
    // (110, 220) gives exclude (110, 220, 140, 236) and a menu at (110, 238).
    const uikit::Rect button = m_editBtn->GetRect();
    const platform::Point topLeft = platform::ClientToScreen(GetHWND(), {button.left, button.top});
    const platform::Rect exclude{topLeft.x, topLeft.y, topLeft.x + button.Width(), topLeft.y + button.Height()};
    PollPaused paused(m_app);
    platform::ShowPopupMenu(menu, GetHWND(), {exclude.left, exclude.bottom + 2}, platform::kMenuLeftButton, &exclude);
}

// Returns true for every knowledge-base command, even when it ends up doing nothing, such as with
// no selection. Any other command returns false, so the message is left unhandled.
bool CFaqSortWnd::OnCommand(std::uint32_t command) {
    switch (command) {
    case kCmdFaqInput:
    case kCmdFaqSend:
    case kCmdFaqCopy: {
        const FaqInfo* answer = SelectedAnswer();
        if (!answer) return true;
        if (command == kCmdFaqCopy) {
            CopyAnswer(answer->id);
        } else {
            Deliver(answer->id, command == kCmdFaqSend, true);
        }
        return true;
    }
    case kCmdFaqNewAnswer:
        NewAnswer(CurrentCategory());
        return true;
    case kCmdFaqEditAnswer:
        EditAnswer();
        return true;
    case kCmdFaqDeleteAnswer:
        DeleteAnswer();
        return true;
    case kCmdFaqNewCategory:
    case kCmdFaqEditCategory:
        // Creating and changing categories is done by the knowledgeBaseCommand seam. Only a new
        // category sends the focus back to the chat window afterwards.
        if (Seams().knowledgeBaseCommand) Seams().knowledgeBaseCommand(*this, command);
        if (command == kCmdFaqNewCategory) ReturnToChat();
        return true;
    case kCmdFaqDeleteCategory:
        DeleteCategory();
        return true;
    case kCmdFaqAnswerUp:
    case kCmdFaqAnswerDown:
        MoveAnswer(command == kCmdFaqAnswerUp);
        return true;
    case kCmdFaqCategoryUp:
    case kCmdFaqCategoryDown:
        MoveCategory(command == kCmdFaqCategoryUp);
        return true;
    case kCmdFaqSync:
    case kCmdFaqSyncClear:
        if (!m_app.m_login.loggedIn) {
            platform::ShowMessageBox(GetHWND(), kSyncNeedsLogin, kCaption, MsgIcon::Information);
            return true;
        }
        Synchronise(command == kCmdFaqSyncClear);
        return true;
    default:
        return false;
    }
}

// An unknown category skips the permission check, but the editor is still opened with that id.
// Only the docked panel hands the focus back to the chat.
void CFaqSortWnd::NewAnswer(int categoryId) {
    const FaqInfo* category = m_app.m_repository.FindCategory(categoryId);
    if (category && Refuse(CheckNewAnswer(*category, EditorOf(m_app)), GetHWND())) return;
    if (Seams().openNewAnswer) Seams().openNewAnswer(GetHWND(), categoryId);
    if (m_mode == FaqWndMode::Docked) ReturnToChat();
}

// A true result means the action is refused and the message has been shown. The admin message is
// owned by the given window; the login message has no owner and an error icon. A value outside the
// enum also refuses.
bool CFaqSortWnd::Refuse(FaqRefusal refusal, NativeWnd adminMessageOwner) {
    switch (refusal) {
    case FaqRefusal::None:
        return false;
    case FaqRefusal::AdminOnly:
        platform::ShowMessageBox(adminMessageOwner, kAdminOnly, kCaption, MsgIcon::Information);
        return true;
    case FaqRefusal::NeedsLogin:
        platform::ShowMessageBox(kNoWindow, kSyncedNeedsLogin, kCaption, MsgIcon::Error);
        return true;
    }
    return true;
}

// Does nothing when there is no current chat or its window has closed.
void CFaqSortWnd::ReturnToChat() {
    if (!m_app.m_chat.current) return;
    const NativeWnd chat = m_app.m_chat.current->wnd;
    if (!platform::IsWindow(chat)) return;
    platform::SetForegroundWindow(chat);
    platform::SetFocus(chat);
}

// This method only checks permission. The editing itself is done by the knowledgeBaseCommand seam,
// and the focus returns to the chat afterwards.
void CFaqSortWnd::EditAnswer() {
    const FaqInfo* answer = SelectedAnswer();
    if (!answer) return;
    if (Refuse(CheckAnswerChange(*answer, EditorOf(m_app)), GetHWND())) return;
    if (Seams().knowledgeBaseCommand) Seams().knowledgeBaseCommand(*this, kCmdFaqEditAnswer);
    ReturnToChat();
}

// The focus goes back to the chat whether or not the agent confirms.
void CFaqSortWnd::DeleteAnswer() {
    FaqInfo* answer = SelectedAnswer();
    if (!answer) return;
    if (Refuse(CheckAnswerChange(*answer, EditorOf(m_app)), GetHWND())) return;
    const std::wstring question = L"数据删除后将无法恢复，您确定要删除【" + QuotedName(answer->name) + L"】吗？";
    if (platform::ShowMessageBox(GetHWND(), question, kCaption, MsgIcon::Information, platform::MsgButtons::YesNo) ==
        platform::MsgResult::Yes) {
        // The id is taken before the broadcast. DeleteAnswer works from the id, not from the
        // record pointer.
        const int faqId = answer->id;
        // Every window lets go of the answer's row while the record still exists.
        BroadcastFaqChange({answer, static_cast<int>(kCmdFaqDeleteAnswer), GetHWND(), 0});
        m_app.m_repository.DeleteAnswer(faqId);
    }
    ReturnToChat();
}

// The agent is asked before permission is checked, so a refused delete still shows the question
// first.
void CFaqSortWnd::DeleteCategory() {
    const FaqInfo* category = m_app.m_repository.FindCategory(CurrentCategory());
    if (!category) return;
    const std::wstring question =
        L"您确定要删除【" + category->name + L"】的数据吗？删除后该分类下所有回复信息将被清空";
    if (platform::ShowMessageBox(GetHWND(), question, kCaption, MsgIcon::Information, platform::MsgButtons::YesNo) !=
        platform::MsgResult::Yes) {
        return;
    }
    // The refusal message is owned by the main window, found by its class name; when that window
    // is not found, the owner is kNoWindow.
    const NativeWnd mainWnd = platform::FindTopLevelWindow(L"quorvinWnd");
    if (Refuse(CheckCategoryDelete(*category, EditorOf(m_app)), mainWnd)) return;
    // The id is copied before the delete removes the record.
    const int cateId = category->id;
    if (!m_app.m_repository.DeleteCategory(cateId)) return;
    // The record is gone by now, so the broadcast carries null and the deleted id in `extra`. That
    // is how Receive matches it against the current category.
    BroadcastFaqChange({nullptr, static_cast<int>(kCmdFaqDeleteCategory), GetHWND(), cateId});
}

void CFaqSortWnd::MoveAnswer(bool up) {
    // Moving reorders a category; a search result has no order of its own.
    if (m_searching || !m_list) return;
    FaqInfo* answer = SelectedAnswer();
    if (!answer) return;
    const int row = RowOf(answer->id);
    const int neighbour = up ? row - 1 : row + 1;
    // Nothing happens when the answer is not listed or the move would pass the first or last row.
    if (row < 0 || neighbour < 0 || neighbour >= ListedCount()) return;
    if (Refuse(CheckAnswerMove(*answer, EditorOf(m_app)), GetHWND())) return;

    std::swap(m_rowIds[static_cast<size_t>(row)], m_rowIds[static_cast<size_t>(neighbour)]);
    // Each row's answer takes the row's number as its order; only the ones that differ are written.
    bool changed = false;
    // Example: rows A(1), B(2), C(3). Moving B up makes the rows B, A, C. B is written as 1 and A
    // as 2, while C keeps 3, so two writes. Rows whose answer the tree lacks are skipped.
    for (int k = 0; k < ListedCount(); ++k) {
        const FaqInfo* listed = m_app.m_repository.FindAnswer(m_rowIds[static_cast<size_t>(k)]);
        if (!listed || listed->showOrder == k + 1) continue;
        m_app.m_repository.SetAnswerOrder(listed->id, k + 1);
        changed = true;
    }
    // The tree's children are re-sorted by the new orders. The server is only told of the
    // category's order when something was written.
    m_app.m_repository.SortAnswers(answer->parentId);
    const FaqInfo* category = m_app.m_repository.FindCategory(answer->parentId);
    if (changed && category && m_app.m_edits) m_app.m_edits->QueueCategoryAnswerOrder(*category);
    const int command = static_cast<int>(up ? kCmdFaqAnswerUp : kCmdFaqAnswerDown);
    BroadcastFaqChange({answer, command, GetHWND(), 0});
}

void CFaqSortWnd::MoveCategory(bool up) {
    FaqInfo* category = m_app.m_repository.FindCategory(CurrentCategory());
    if (!category) return;
    // A category moves only among the categories of its own kind.
    auto& siblings = m_app.m_repository.Root(category->type).children;
    int at = -1;
    for (size_t i = 0; i < siblings.size(); ++i) {
        if (siblings[i].get() == category) at = static_cast<int>(i);
    }
    const int neighbourAt = up ? at - 1 : at + 1;
    // Nothing happens when the category is not found among its siblings or is already at the end
    // it would move past.
    if (at < 0 || neighbourAt < 0 || neighbourAt >= static_cast<int>(siblings.size())) return;
    if (Refuse(CheckCategoryMove(*category, EditorOf(m_app)), GetHWND())) return;

    FaqInfo* neighbour = siblings[static_cast<size_t>(neighbourAt)].get();
    // The two show orders are swapped. Example: a category with order 3 moving past one with order
    // 5 ends with 5, and the neighbour with 3. Both are queued for the server.
    const int order = category->showOrder;
    m_app.m_repository.SetCategoryOrder(category->id, neighbour->showOrder);
    m_app.m_repository.SetCategoryOrder(neighbour->id, order);
    if (m_app.m_edits) {
        m_app.m_edits->QueueCategoryOrder(*category);
        m_app.m_edits->QueueCategoryOrder(*neighbour);
    }
    // Sorting reorders the owning pointers, so the records themselves, and `category`, stay where
    // they are for the broadcast.
    m_app.m_repository.SortCategories(category->type);
    const int command = static_cast<int>(up ? kCmdFaqCategoryUp : kCmdFaqCategoryDown);
    BroadcastFaqChange({category, command, GetHWND(), 0});
}

void CFaqSortWnd::Synchronise(bool clearLocal) {
    if (!Seams().runSync) return;
    const bool wentThrough =
        Seams().runSync(GetHWND(), clearLocal ? SyncKind::ClearAndDownload : SyncKind::ForceDownload);
    // Whatever the run achieved, it has rebuilt the knowledge tree: every window lists anew before
    // anything else is shown. A run that did not go through has said so already.
    BroadcastFaqChange({nullptr, static_cast<int>(kCmdFaqSync), GetHWND(), 0});
    if (wentThrough) platform::ShowMessageBox(GetHWND(), kSyncDoneText, kCaption, MsgIcon::Information);
}

// --- change broadcasts ----------------------------------------------------------------------------

void CFaqSortWnd::Receive(const FaqCateParam& change) {
    // Changes that arrive before the window exists, or after it has gone, are ignored.
    if (GetHWND() == kNoWindow) return;
    const FaqInfo* record = change.record;
    const int current = CurrentCategory();
    FaqChangeFacts facts;
    facts.command = change.command;
    facts.fromThisWindow = change.sender == GetHWND();
    facts.searching = m_searching;
    // For an answer, `extra` holds the category it was in before the change. This tells a move
    // between categories apart from a change inside one.
    if (record && record->IsAnswer()) {
        facts.recordCategoryCurrent = record->parentId == current;
        facts.previousCategoryCurrent = change.extra == current;
        facts.categoryUnchanged = change.extra == record->parentId;
        facts.answerListed = RowOf(record->id) >= 0;
    } else if (record) {
        // A category record matches the current tag by its own id. A null record, as after a
        // category delete, matches by the id in `extra`.
        facts.recordCategoryCurrent = record->id == current;
    } else {
        facts.recordCategoryCurrent = change.extra == current;
    }
    // ReactionTo turns the facts into bits, applied below in a fixed order. The tags are settled
    // first, so ListAgain and UpdateCaption read the right current category. Selecting the record
    // comes last, after its row exists.
    const unsigned reaction = ReactionTo(facts);
    if (reaction == kReactNone) return;

    if (reaction & kReactMakeRecordCurrent && record && m_tags) m_tags->SetCurrentCategory(record->id);
    // Selecting the first tag takes precedence over a plain rebuild when both bits are set.
    if (reaction & kReactRebuildTagsSelectFirst) {
        RebuildTags(true);
    } else if (reaction & kReactRebuildTags) {
        RebuildTags(false);
    }
    if (reaction & kReactListAgain) ListAgain();
    if (reaction & kReactAppendRow && record) AppendRow(*record);
    if (reaction & kReactRefreshRow && record) {
        // The row is made anew from the record's new texts.
        RefreshRows(m_list ? m_list->CurSel() : -1);
    }
    if (reaction & kReactRemoveRow && record) RemoveRow(RowOf(record->id));
    // A deleted answer is announced before the repository lets it go: it no longer counts.
    if (reaction & kReactUpdateCaption) UpdateCaption(change.command == kCmdFaqDeleteAnswer ? record : nullptr);
    if (reaction & kReactSelectRecord && record && m_list) m_list->SelectItem(RowOf(record->id), false);
}

// --- notifications and messages ---------------------------------------------------------------------

void CFaqSortWnd::Notify(uikit::Notification& n) {
    // Clicks are matched by control pointer, except for the rows' send buttons and the close
    // button, which are matched by name.
    if (!n.sender) return;
    const std::wstring& name = n.sender->Name();
    if (n.type == uikit::kNotifyClick) {
        if (name == L"SendFaqBtn") {
            // A row's send button carries the answer id in its Tag.
            Deliver(static_cast<int>(n.sender->Tag()), true, true);
        } else if (n.sender == m_settingBtn) {
            if (Seams().openSettings) Seams().openSettings(GetHWND());
        } else if (n.sender == m_editBtn) {
            ShowEditMenu();
        } else if (n.sender == m_refreshNoteBtn) {
            LoadNotePage();
        } else if (n.sender == m_searchBtn) {
            // This resets whether a search was shown or not. The focus returns to the keyword box
            // for the next keyword.
            if (m_searchEdit) m_searchEdit->SetText(std::wstring());
            ShowCurrentCategory();
            if (m_searchEdit) m_searchEdit->SetFocus();
        } else if (n.sender == m_importBtn) {
            OnImport();
        } else if (n.sender == m_registerBtn) {
            OnRegister();
        } else if (n.sender == m_minBtn) {
            SetExpanded(!m_expanded);
        } else if (n.sender == m_restoreBtn) {
            SetExpanded(true);
        } else if (name == L"closebtn" && m_mode == FaqWndMode::Manage) {
            Close(1);
        }
        return;
    }
    if (n.type == uikit::kNotifyKeyDown && n.sender == m_searchEdit && m_list) {
        // The arrows move through the answers while the keyword stays under the fingers.
        m_list->MoveSelectionByKey(static_cast<int>(n.wParam));
        return;
    }
    if (n.type == uikit::kNotifyTextChanged && n.sender == m_searchEdit) {
        // Every change of the keyword searches again. Emptying it lists the current category and
        // selects the box's text.
        if (m_searchEdit->Text().empty()) {
            ShowCurrentCategory();
            m_searchEdit->SelectAll();
        } else {
            ShowSearch(m_searchEdit->Text());
        }
        return;
    }
    if (n.type == uikit::kNotifySelectChanged) {
        if (n.sender == m_faqTab && m_faqTab->IsSelected()) ShowKnowledgeTab();
        if (n.sender == m_noteTab && m_noteTab->IsSelected()) OnNoteTab();
        return;
    }
    if (n.type == uikit::kNotifyLink && n.sender == m_userInfo) {
        OnUserInfoLink();
        return;
    }
    // The rest concern answer rows. A double click delivers the answer without sending it, and
    // only in the docked panel.
    auto* row = dynamic_cast<CFaqListItemUI*>(n.sender);
    if (!row) return;
    if (n.type == uikit::kNotifyItemDbClick && m_mode == FaqWndMode::Docked) {
        Deliver(static_cast<int>(row->Tag()), false, false);
    } else if (n.type == uikit::kNotifyItemRClick) {
        // Selecting first makes the menu's commands, which use SelectedAnswer, act on the row that
        // was clicked.
        row->Select();
        ShowAnswerMenu();
    }
}

platform::LResult CFaqSortWnd::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                   platform::LParam lParam, bool& handled) {
    (void)lParam;
    // `handled` is true only for an accepted command or a tag click. The result is always 0.
    handled = false;
    try {
        if (message == platform::kWmCommand) {
            // Menu commands arrive as a command message whose low word is the command id.
            handled = OnCommand(static_cast<std::uint32_t>(platform::LowWord(wParam)));
        } else if (message == platform::kWmTagClicked) {
            ShowCategory(static_cast<int>(wParam));
            handled = true;
        }
    } catch (const std::exception&) {
        // Any standard exception is replaced by one naming this method. The original message is
        // not carried over.
        throw std::runtime_error("CFaqSortWnd::HandleCustomMessage");
    }
    return 0;
}

// --- header, tabs and pages -------------------------------------------------------------------------

void CFaqSortWnd::SetWelcomeText() {
    if (!m_userInfo) return;
    if (m_app.m_login.loggedIn) {
        // Rich-label markup around the logged-in user's name.
        m_userInfo->SetText(L"{c #ff1a66a2}<b>欢迎 " + m_app.m_login.userName + L"  <b>{/c}");
    } else {
        m_userInfo->SetText(kLoggedOutWelcome);
    }
}

void CFaqSortWnd::UpdateSignUpHint() {
    // The login reply's texts are kept in the system code page.
    const std::wstring tip = FromAnsi(m_app.m_login.tipText);
    // The registration tip shows while logged out, or whenever the login reply carried a tip. The
    // label shows that tip, or the default sign-up text when there is none.
    if (m_registerTip) m_registerTip->SetVisible(!m_app.m_login.loggedIn || !tip.empty());
    if (m_loginTip) m_loginTip->SetText(tip.empty() ? kSignUpText : tip);
}

void CFaqSortWnd::Refresh() {
    SetWelcomeText();
    UpdateSignUpHint();
    // A login may have reloaded the knowledge tree: list it anew.
    RebuildTags(false);
    ListAgain();
}

void CFaqSortWnd::OnUserInfoLink() {
    // While logged in, the link runs a sync that keeps local data. Otherwise it opens the login,
    // and refreshes only when the dialog succeeds and the login state really is logged in.
    if (m_app.m_login.loggedIn) {
        Synchronise(false);
        return;
    }
    if (!Seams().showLogin) return;
    if (Seams().showLogin(GetHWND(), false) && m_app.m_login.loggedIn) Refresh();
}

void CFaqSortWnd::ShowKnowledgeTab() {
    // Page 0 of the switch is the knowledge list: the edit button shows there and the note refresh
    // button hides.
    if (m_switch) m_switch->SelectItem(0);
    if (m_editBtn) m_editBtn->SetVisible(true);
    if (m_refreshNoteBtn) m_refreshNoteBtn->SetVisible(false);
}

void CFaqSortWnd::OnNoteTab() {
    // Without a login the note tab is refused and the knowledge tab is selected again.
    if (!m_app.m_login.loggedIn) {
        platform::ShowMessageBox(kNoWindow, kNoteNeedsLogin, kCaption, MsgIcon::Error);
        if (m_faqTab) m_faqTab->SetSelected(true);
        return;
    }
    if (m_switch) m_switch->SelectItem(1);
    if (m_editBtn) m_editBtn->SetVisible(false);
    if (m_refreshNoteBtn) m_refreshNoteBtn->SetVisible(true);
    UpdateNotePage();
}

// Nothing happens while the conversation is unchanged. The first customer always loads the page.
// Later changes ask the page's changeCustomer script to switch, and only a text result of "error"
// makes it reload.
void CFaqSortWnd::UpdateNotePage() {
    const std::wstring customer = chat::GetConversationName(m_app.m_chat);
    if (m_noteCustomer && *m_noteCustomer == customer) return;
    const bool hadCustomer = m_noteCustomer.has_value();
    m_noteCustomer = customer;
    if (hadCustomer && m_webNote) {
        const int kind = m_app.m_chat.current ? m_app.m_chat.current->kind : 0;
        const platform::ScriptValue result =
            CallScript(*m_webNote, L"changeCustomer", {std::to_wstring(kind), m_app.m_password, customer});
        if (!(result.type == platform::ScriptValue::Type::Text && result.text == L"error")) return;
    }
    LoadNotePage();
}

void CFaqSortWnd::LoadNotePage() {
    if (!m_webNote) return;
    const int kind = m_app.m_chat.current ? m_app.m_chat.current->kind : 0;
    // Before any customer is known, the page is asked for with an empty customer.
    const std::wstring customer = m_noteCustomer.value_or(std::wstring());
    m_webNote->Navigate(FromAnsi(m_app.m_session.ForwardUrl(NotePageNext(kind, customer))));
}

// The sync runs once openWebPage returns, and it also runs when that seam is not set.
void CFaqSortWnd::OnImport() {
    if (!m_app.m_login.loggedIn) {
        platform::ShowMessageBox(GetHWND(), kImportNeedsLogin, kCaption, MsgIcon::Information);
        return;
    }
    if (Seams().openWebPage) {
        WebPageRequest page;
        page.url = FromAnsi(m_app.m_session.ForwardUrl(kImportNext));
        page.caption = kImportCaption;
        Seams().openWebPage(GetHWND(), page);
    }
    Synchronise(false);
}

void CFaqSortWnd::OnRegister() {
    // A configured registration URL is only opened in the shell; nothing else follows.
    if (!m_app.m_registerPageUrl.empty()) {
        platform::OpenWithShell(m_app.m_registerPageUrl);
        return;
    }
    if (!Seams().openSignUp) return;
    WebPageRequest page;
    page.url = FromAnsi(m_app.m_session.Url(net::kSignUpPath));
    page.caption = kSignUpCaption;
    const SignUpResult signUp = Seams().openSignUp(GetHWND(), page);
    // Only a sign-up the page reports as completed goes on to log in.
    if (!signUp.completed) return;
    // The new account logs in at once with what the agent just chose.
    m_app.m_login.userName = signUp.loginName;
    m_app.m_password = net::StorePassword(signUp.password);
    m_app.m_session.SetStoredPassword(m_app.m_password);
    // The true argument makes the login use the stored name and password. A refresh follows only a
    // successful login.
    if (Seams().showLogin && Seams().showLogin(GetHWND(), true) && m_app.m_login.loggedIn) Refresh();
}

void CFaqSortWnd::ReloadBanner() {
    const net::UpdateBanner& banner = m_app.m_banner;
    // Nothing changes without a banner browser or a banner URL.
    if (!m_adWeb || banner.url.empty()) return;
    const std::wstring height = std::to_wstring(banner.height);
    m_adWeb->SetAttribute(L"height", height);
    // A height of 0 hides the banner browser.
    m_adWeb->SetVisible(height != L"0");
    // The host options are set before navigating, so the banner page loads with them.
    CCustomWebBrowserEventHandler().Attach(*m_adWeb);
    m_adWeb->Navigate(banner.url);
}

// --- docking --------------------------------------------------------------------------------------

void CFaqSortWnd::SetExpanded(bool expanded) {
    // The panel's size depends on the state, so it is docked again at once.
    m_expanded = expanded;
    ApplyExpandedLook();
    DockAgain();
}

void CFaqSortWnd::ApplyExpandedLook() {
    // The panel's body and its collapsed tab are shown one at a time.
    if (m_panelBody) m_panelBody->SetVisible(m_expanded);
    if (m_collapsedTab) m_collapsedTab->SetVisible(!m_expanded);
}

void CFaqSortWnd::DockAgain() {
    // Only the docked panel with a current chat is placed.
    if (m_mode != FaqWndMode::Docked || !m_app.m_chat.current) return;
    DockBeside(m_app.m_chat.current->wnd);
}

void CFaqSortWnd::DockBeside(NativeWnd chatWnd) {
    const NativeWnd self = GetHWND();
    if (m_mode != FaqWndMode::Docked || self == kNoWindow || !platform::IsWindow(chatWnd)) return;
    // With m_sorbRight off, the panel is handed to ParkWindow with {0, 0} instead of being placed
    // beside the chat window.
    if (!m_app.m_sorbRight) {
        chat::ParkWindow(self, {0, 0});
        return;
    }
    const int kind = m_app.m_chat.current ? m_app.m_chat.current->kind : 0;
    // The target rectangle comes from the chat window's rectangle, its kind, the expanded state
    // and the side set by m_faqAttachRight.
    const platform::Rect target = PanelRect(platform::WindowRect(chatWnd), kind, m_expanded, m_app.m_faqAttachRight);
    const platform::Rect before = platform::WindowRect(self);

    const NativeWnd foreground = platform::GetForegroundWindow();
    // When one of the application's own docked windows, or the parent of the foreground window, is
    // in front, the panel simply goes to the top.
    const bool oursInFront = m_app.m_chat.IsOwnDockedWindow(foreground) ||
                             m_app.m_chat.IsOwnDockedWindow(platform::ParentWindow(foreground));
    const bool topmost = (platform::WindowExStyle(self) & platform::kWsExTopmost) != 0;
    // The fallback keeps a topmost panel inside the topmost band, and raises any other panel into
    // it.
    const NativeWnd raised = topmost ? platform::kInsertTop : platform::kInsertTopmost;
    auto place = [&](NativeWnd insertAfter, std::uint32_t flags) {
        return platform::SetWindowPos(self, insertAfter, target.left, target.top, target.Width(), target.Height(),
                                      kShowNoActivate | flags);
    };
    if (oursInFront) {
        place(platform::kInsertTop, 0);
    } else if (m_expanded) {
        // Directly above the chat window: windows in front of the chat window stay in front of both.
        const NativeWnd above = WindowAbove(chatWnd);
        bool placed;
        // When the panel is already right above the chat window, it is moved without changing the
        // z-order. A chat window at the top puts the panel at the top.
        if (above == self) {
            placed = place(kNoWindow, platform::kSwpNoZOrder);
        } else {
            placed = place(above == kNoWindow ? platform::kInsertTop : above, 0);
        }
        if (!placed) place(raised, 0);
    } else {
        place(raised, 0);
    }
    // Raising happens only when the move changed the panel's rectangle.
    if (platform::WindowRect(self) != before) {
        // Raising a disabled window brings it up without taking the foreground from the chat window.
        platform::EnableWindow(self, false);
        platform::BringWindowToTop(self);
        platform::EnableWindow(self, true);
    }
    // The note tab shows the note of m_noteCustomer, so a different conversation sends the panel
    // back to the knowledge tab.
    if (m_switch && m_switch->CurSel() == 1 && m_noteCustomer &&
        chat::GetConversationName(m_app.m_chat) != *m_noteCustomer) {
        // Another conversation: its note is not the one on the page.
        if (m_faqTab) m_faqTab->SetSelected(true);
        ShowKnowledgeTab();
    }
}

}  // namespace ui
