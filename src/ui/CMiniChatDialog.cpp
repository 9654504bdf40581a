// The search bar.
#include "ui/CMiniChatDialog.h"

#include "app/AppContext.h"
#include "app/Settings.h"
#include "chat/ReplyDelivery.h"
#include "net/ServerApi.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/PopupMenu.h"
#include "platform/Process.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "store/Search.h"
#include "text/Encoding.h"
#include "ui/BindControl.h"
#include "ui/WindowSeams.h"
#include "ui/models/AnswerRows.h"
#include "ui/models/MiniChatRules.h"
#include "ui/models/SearchListRules.h"
#include "uikit/Event.h"

#include <cstdio>
#include <stdexcept>
#include <vector>

namespace {

// The looks of the bar's buttons by role: the menu button is an icon, the web page button shows
// the page's caption beside its icon.
const wchar_t* const kMenuButtonLook =
    L"normalimage=\"file='control/bar_menu.png' dest='4,4,20,20'\" textpadding=\"0,0,0,0\" tooltip=\"常用回复\"";
// The 22-pixel left text padding puts the caption just right of the icon, which is drawn from 4 to
// 20; the 6-pixel right padding leaves a margin after it.
const wchar_t* const kWebButtonLook = L"normalimage=\"file='control/bar_web.png' dest='4,4,20,20'\" textpadding=\"22,0,6,0\"";
// The 24-pixel width gives the 16-pixel icon, drawn from 4 to 20, a 4-pixel margin on each side.
constexpr int kIconButtonWidth = 24;
// This is the part of the web button's width that is not caption: the left and right text paddings
// of kWebButtonLook. A caption measuring 50 pixels gives a button 78 pixels wide.
constexpr int kWebButtonFrame = 22 + 6;

}  // namespace

// Only the objects are built here. Neither window exists until Create runs, and the list's window
// is made in InitWindow.
CMiniChatDialog::CMiniChatDialog(CAppContext& app) : m_app(app), m_searchList(app) {}

CMiniChatDialog::~CMiniChatDialog() {
    // The shared handle is cleared only while it still names this bar's list. A handle that the
    // app state holds for some other window is left alone.
    if (m_app.m_chat.searchListWnd == m_searchList.GetHWND()) m_app.m_chat.searchListWnd = platform::kNoWindow;
}

void CMiniChatDialog::SetMainWindow(platform::NativeWnd wnd) {
    // The search list keeps the main window too, because its "new answer" hint row posts its
    // request there.
    m_mainWnd = wnd;
    m_searchList.SetMainWindow(wnd);
}

void CMiniChatDialog::SetReplyDelivery(chat::ReplyDelivery* delivery) {
    // Choices from the search list and common replies from the menu go to the same delivery
    // object. A null pointer leaves both sending nothing.
    m_delivery = delivery;
    m_searchList.SetReplyDelivery(delivery);
}

void CMiniChatDialog::InitWindow() {
    const std::uint32_t exStyle = platform::WindowExStyle(GetHWND());
    // Dropping the app-window style and adding the tool-window style keeps the bar off the task
    // bar.
    platform::SetWindowExStyle(GetHWND(), (exStyle & ~platform::kWsExAppWindow) | platform::kWsExToolWindow);

    // Controls are bound by their skin names, and any of them may be missing, so every later use
    // checks for null. Key-down notices are switched on so the arrow, page and Escape keys reach
    // OnEditNotify.
    m_edit = ui::BindControl<uikit::Edit>(*this, GetWindowClassName(), L"chatEdit");
    if (m_edit) {
        m_edit->SetTipText(ui::kSearchTip);
        m_edit->SetTipColor(ui::kSearchTipColor);
        m_edit->SetKeyDownNotify(true);
    }
    m_hotQuestion = ui::BindControl<uikit::Button>(*this, GetWindowClassName(), L"hotquestion");
    m_shortcut = ui::BindControl<uikit::Button>(*this, GetWindowClassName(), L"shortcut");
    // Button roles can only be applied once both buttons are bound.
    ApplyButtonRoles();

    // The list starts parked off-screen. If creating it fails, the skin error is logged and the
    // shared handle is never set, so other windows see no search list.
    if (m_searchList.CreateParked(GetHWND()) == platform::kNoWindow) {
        std::fprintf(stderr, "CMiniChatDialog: the search list could not be created: %s\n",
                     ToUtf8(m_searchList.SkinError()).c_str());
        return;
    }
    // The handle is published to the shared app state only after creation succeeded. The
    // destructor takes it back.
    m_app.m_chat.searchListWnd = m_searchList.GetHWND();
}

// The edit box can report its tip as its text, so IsRealKeyword compares the text against the tip.
// That way the tip is never searched.
bool CMiniChatDialog::KeywordEntered() const { return m_edit && ui::IsRealKeyword(m_edit->Text(), m_edit->TipText()); }

void CMiniChatDialog::ShowSearch(const std::wstring& keyword) {
    // Every change builds a new search over the database and the repository's index. The list
    // takes ownership and drops the previous result.
    auto search = std::make_unique<FaqSearch>(m_app.m_database.get(), m_app.m_repository.Index());
    search->Search(keyword);
    m_searchList.SetSearch(std::move(search));
    // This skips only a hidden list. Parking is a separate state (IsOnScreen tests it apart), so a
    // parked but visible list is moved back under the bar here.
    if (platform::IsWindowVisible(m_searchList.GetHWND())) PlaceSearchList(false);
}

void CMiniChatDialog::PlaceSearchList(bool activate) {
    const platform::NativeWnd list = m_searchList.GetHWND();
    if (list == platform::kNoWindow || GetHWND() == platform::kNoWindow) return;
    // The bar's client rectangle is shifted by its client origin in screen coordinates, giving the
    // bar's on-screen box. SearchListRect then sizes the list to the row height of the current
    // result count and fits it into the work area.
    const platform::Point origin = platform::ClientToScreen(GetHWND(), {0, 0});
    const platform::Rect bar = platform::ClientRect(GetHWND()).Offset(origin.x, origin.y);
    const platform::Rect rect =
        ui::SearchListRect(bar, platform::WorkArea(), ui::SearchListRowsHeight(m_searchList.ResultCount()));
    // The list keeps its own z-order band: a topmost list goes to the top of the topmost windows,
    // any other to the top of the normal ones. It is shown without activation, so typing stays in
    // the edit box.
    const bool topmost = (platform::WindowExStyle(list) & platform::kWsExTopmost) != 0;
    platform::SetWindowPos(list, topmost ? platform::kInsertTopmost : platform::kInsertTop, rect.left, rect.top,
                           rect.Width(), rect.Height(), platform::kSwpShowWindow | platform::kSwpNoActivate);
    // The bar comes forward only after the list is placed, and the focus goes back to the edit
    // box.
    if (activate) ComeToFront();
}

void CMiniChatDialog::ComeToFront() {
    platform::BringWindowToFront(GetHWND());
    if (m_edit) m_edit->SetFocus();
}

void CMiniChatDialog::Notify(uikit::Notification& notification) {
    // Every notice from the edit box is handled, whatever its type. From any other sender only
    // clicks count.
    if (m_edit && notification.sender == m_edit) {
        OnEditNotify(notification);
        return;
    }
    if (notification.type != uikit::kNotifyClick) return;
    if (notification.sender && (notification.sender == m_hotQuestion || notification.sender == m_shortcut)) {
        // Both senders were bound as buttons, so the cast matches their type.
        OnButtonClick(*static_cast<uikit::Button*>(notification.sender));
    }
}

void CMiniChatDialog::OnEditNotify(uikit::Notification& notification) {
    const std::wstring& type = notification.type;
    if (type == uikit::kNotifyTextChanged) {
        // Each text change searches anew. An emptied box, or one showing only its tip, parks the
        // list instead of leaving old results on screen.
        if (KeywordEntered()) ShowSearch(m_edit->Text());
        else m_searchList.Park();
    } else if (type == uikit::kNotifyReturn) {
        // Only what the agent sees is sent: a parked list or an emptied box holds no choice.
        if (!KeywordEntered() || !m_searchList.IsOnScreen()) return;
        // ChooseSelected delivers the selected row and parks the list. The box is then emptied,
        // ready for the next keyword.
        m_searchList.ChooseSelected();
        if (m_edit) m_edit->SetText(std::wstring());
    } else if (type == uikit::kNotifyKeyDown) {
        // For key-down notices, wParam carries the key code.
        const int key = static_cast<int>(notification.wParam);
        // Escape parks the list. The four navigation keys move the list's selection, and the edit
        // box gets no other key handling here.
        if (key == uikit::kKeyEscape) m_searchList.Park();
        else if (key == uikit::kKeyUp || key == uikit::kKeyDown || key == uikit::kKeyPageUp || key == uikit::kKeyPageDown)
            m_searchList.MoveSelection(key);
    } else if (type == uikit::kNotifySetFocus) {
        // Button roles are re-applied whenever the box gets the focus, so a changed "layoutleft"
        // setting shows the next time the agent returns.
        ApplyButtonRoles();
        // A list that was parked while a keyword is still typed comes back under the bar when the
        // focus returns.
        if (KeywordEntered() && platform::IsWindowVisible(m_searchList.GetHWND()) && !m_searchList.IsOnScreen()) {
            PlaceSearchList(false);
        }
    }
}

void CMiniChatDialog::ApplyButtonRoles() {
    for (uikit::Button* button : {m_hotQuestion, m_shortcut}) {
        if (!button) continue;
        const auto which = button == m_hotQuestion ? ui::BarButton::HotQuestion : ui::BarButton::Shortcut;
        // ActionOf combines the button with the layout setting. The common-reply role gets an
        // icon-only button with no text.
        if (ui::ActionOf(which, m_app.m_layoutLeft) == ui::BarAction::CommonReplyMenu) {
            button->SetText(std::wstring());
            button->ApplyAttributeList(kMenuButtonLook);
            button->SetFixedWidth(kIconButtonWidth);
        } else {
            button->SetText(m_app.m_login.hotName);
            button->SetToolTip(m_app.m_login.hotName);
            button->ApplyAttributeList(kWebButtonLook);
            // An empty hot name is not measured. The button then keeps the 24-pixel icon width
            // instead of the 28-pixel frame with nothing in it.
            const int textWidth = m_app.m_login.hotName.empty() ? 0 : Host().MeasureText(m_app.m_login.hotName, 0).cx;
            button->SetFixedWidth(m_app.m_login.hotName.empty() ? kIconButtonWidth : kWebButtonFrame + textWidth);
        }
    }
}

void CMiniChatDialog::OnButtonClick(uikit::Button& button) {
    // This decides the role the same way ApplyButtonRoles does, so what a click does matches how
    // the button looks.
    const auto which = &button == m_hotQuestion ? ui::BarButton::HotQuestion : ui::BarButton::Shortcut;
    if (ui::ActionOf(which, m_app.m_layoutLeft) == ui::BarAction::CommonReplyMenu) ShowCommonReplyMenu(button);
    else OpenWebPage();
}

void CMiniChatDialog::ShowCommonReplyMenu(uikit::Button& button) {
    std::vector<std::wstring> replies;
    // The menu lists the names of the frequently used answers, in the repository's order.
    // DeliverCommonReply later indexes that same list.
    for (const FaqInfo* answer : m_app.m_repository.FrequentlyUsed()) replies.push_back(answer->name);
    const platform::Rect rect = button.GetRect();
    // The menu's corner sits kMenuBelowButton under the button's bottom-left corner, converted
    // from client to screen coordinates.
    const platform::Point at = platform::ClientToScreen(GetHWND(), {rect.left, rect.bottom + ui::kMenuBelowButton});
    // The choice comes back as a command message (OnCommand).
    platform::ShowPopupMenu(ui::CommonReplyMenu(replies, m_app.m_autoReply), GetHWND(), at, platform::kMenuLeftAlign);
}

void CMiniChatDialog::OpenWebPage() {
    // Nothing opens when no web page opener is installed in the seams.
    if (!ui::Seams().openWebPage) return;
    ui::WebPageRequest page;
    page.url = m_app.m_login.hotUrl;
    page.caption = m_app.m_login.hotName;
    page.width = ui::kWebPageWidth;
    page.height = ui::kWebPageHeight;
    ui::Seams().openWebPage(GetHWND(), page);
}

void CMiniChatDialog::DeliverCommonReply(int index) {
    const std::vector<FaqInfo*>& replies = m_app.m_repository.FrequentlyUsed();
    // The list is read again when the command arrives, so an index outside it is dropped: 5, for
    // example, when it now holds three answers.
    if (index < 0 || index >= static_cast<int>(replies.size())) return;
    if (!m_delivery) return;
    m_delivery->DeliverReply(ui::ReplyForAnswer(*replies[static_cast<size_t>(index)], m_app.m_images.get(),
                                                 m_app.m_autoReply, true));
}

void CMiniChatDialog::OnCommand(std::uint32_t command) {
    // CommandOf splits the command id into a kind and, for a common reply, the menu index.
    const ui::BarCommand what = ui::CommandOf(command);
    switch (what.kind) {
    case ui::BarCommand::ChooseCommonReplies:
        if (ui::Seams().openShortcutReplies) ui::Seams().openShortcutReplies(GetHWND());
        return;
    case ui::BarCommand::DeliverCommonReply:
        DeliverCommonReply(what.index);
        return;
    case ui::BarCommand::ToolsSearch:
        platform::OpenWithShell(net::ServerBaseUrl() + net::kSearchPagePath);
        return;
    case ui::BarCommand::Notepad:
        platform::StartProcess(L"notepad.exe");
        return;
    case ui::BarCommand::Calculator:
        platform::StartProcess(L"calc.exe");
        return;
    case ui::BarCommand::Paint:
        platform::StartProcess(L"mspaint.exe");
        return;
    case ui::BarCommand::BlogSearch:
        platform::OpenWithShell(net::WebBaseUrl() + net::kWebSearchPath);
        return;
    case ui::BarCommand::ToggleAutoReply:
        // The flip is saved at once. The next common-reply menu is built from the new value.
        m_app.m_autoReply = !m_app.m_autoReply;
        SaveSettings(m_app);
        return;
    // Ids that are not the bar's commands decode to None and are ignored.
    case ui::BarCommand::None:
        return;
    }
}

platform::LResult CMiniChatDialog::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                       platform::LParam lParam, bool& handled) {
    // Handled starts out true for the two messages handled here and is reset below, so every other
    // message goes on to the default handling.
    handled = true;
    // Other windows post this message to put the agent's typing back into the bar.
    if (message == platform::kWmFocusSearchEdit) {
        ComeToFront();
        return 0;
    }
    // Menu commands come without a sender; a control's notice (the edit box's change) names its
    // window and belongs to the skin layer.
    if (message == platform::kWmCommand && lParam == 0) {
        // The menu's command id is in the low word of wParam.
        OnCommand(static_cast<std::uint32_t>(platform::LowWord(wParam)));
        return 0;
    }
    handled = false;
    return 0;
}

bool CMiniChatDialog::ResponseDefaultKeyEvent(int) {
    // The bar is never closed by a key: Escape parks the search list and Enter chooses from it,
    // both through the edit box.
    return false;
}

platform::LResult CMiniChatDialog::HandleMessage(platform::MessageId message, platform::WParam wParam,
                                                 platform::LParam lParam) {
    try {
        // The rethrow adds this window's name to the message. The caller then sees a
        // std::runtime_error, whatever type was originally thrown.
        return uikit::SkinWindow::HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("CMiniChatDialog::HandleMessage: ") + e.what());
    }
}
