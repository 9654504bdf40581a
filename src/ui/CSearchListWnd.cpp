// The search list window.
#include "ui/CSearchListWnd.h"

#include "app/AppContext.h"
#include "chat/ChatDocking.h"
#include "chat/ReplyDelivery.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"
#include "ui/BindControl.h"
#include "ui/CSearchListItemUI.h"
#include "ui/models/SearchListRules.h"
#include "ui/models/AnswerRows.h"
#include "uikit/Event.h"

CSearchListWnd::CSearchListWnd(CAppContext& app) : m_app(app) {}

platform::NativeWnd CSearchListWnd::CreateParked(platform::NativeWnd owner) {
    // The parked rectangle is the shared parking point plus the list's parked size. Park moves the
    // window back to that same size.
    const platform::Rect parked{chat::kParkedAt.x, chat::kParkedAt.y, chat::kParkedAt.x + chat::kParkedSearchListSize.cx,
                                chat::kParkedAt.y + chat::kParkedSearchListSize.cy};
    // A tool window (no task-bar button) above the chat windows that never takes the activation
    // from the bar, whose edit box keeps the agent's typing.
    return Create(owner, L"SearchList", platform::kWsPopup | platform::kWsVisible,
                  platform::kWsExTopmost | platform::kWsExToolWindow | platform::kWsExNoActivate, parked);
}

void CSearchListWnd::InitWindow() {
    const std::uint32_t exStyle = platform::WindowExStyle(GetHWND());
    // As with the bar, the list is switched from an app window to a tool window.
    platform::SetWindowExStyle(GetHWND(), (exStyle & ~platform::kWsExAppWindow) | platform::kWsExToolWindow);
    m_list = ui::BindControl<uikit::VirtualList>(*this, GetWindowClassName(), L"search_list");
    if (!m_list) return;
    // Rows are built on demand by the factory, only for the indexes the list asks for.
    m_list->SetRowFactory([this](int index) { return MakeRow(index); });
}

// Without a bound list there are no rows and no selection, so -1 is returned.
int CSearchListWnd::RowCount() const { return m_list ? m_list->RowCount() : 0; }

int CSearchListWnd::CurSel() const { return m_list ? m_list->CurSel() : -1; }

std::unique_ptr<uikit::ListElement> CSearchListWnd::MakeRow(int index) {
    if (!m_search) return nullptr;
    if (m_search->Count() == 0) {
        // With no results there are two hint rows: index 0 offers the typed keyword as a reply,
        // and every other index offers a new answer.
        const auto hint = index == 0 ? ui::HintRow::TypedReply : ui::HintRow::NewAnswer;
        return std::make_unique<CSearchListItemUI>(ui::HintRowText(hint, m_search->Keyword()), index);
    }
    const FaqInfo* answer = m_search->Answer(index);
    if (!answer) return nullptr;
    const bool hasQuestion = !answer->question.empty();
    // The question is measured with font 4, the font its label uses. An empty question measures 0.
    const int measured = hasQuestion ? Host().MeasureText(answer->question, 4).cx : 0;
    return std::make_unique<CSearchListItemUI>(*answer, index, ui::QuestionLabelWidth(hasQuestion, measured));
}

void CSearchListWnd::SetSearch(std::unique_ptr<FaqSearch> search) {
    m_search = std::move(search);
    if (!m_list) return;
    const int results = ResultCount();
    // The row count is the number of results, or the hint count when nothing was found, or 0 with
    // no search. The first row is selected, so Enter works at once.
    m_list->SetRowCount(m_search ? (results > 0 ? results : ui::kHintRowCount) : 0);
    m_list->SelectItem(0, false);
}

bool CSearchListWnd::MoveSelection(int key) { return m_list && m_list->MoveSelectionByKey(key); }

void CSearchListWnd::ChooseSelected() { ChooseRow(CurSel(), false); }

void CSearchListWnd::ChooseRow(int index, bool send) {
    // An index outside the current rows, including -1 for no selection, does nothing.
    if (!m_search || index < 0 || index >= RowCount()) return;
    chat::ReplyRequest request;
    if (m_search->Count() > 0) {
        const FaqInfo* answer = m_search->Answer(index);
        if (!answer) return;
        request = ui::ReplyForAnswer(*answer, m_app.m_images.get(), send, true);
    } else if (index == static_cast<int>(ui::HintRow::TypedReply)) {
        request.text = m_search->Keyword();
        request.send = send;
        // Only the typed-reply hint row sends the keyword itself.
        request.noDefer = true;
    } else {
        // The new-answer hint row delivers nothing. It parks the list and asks the main window for
        // the new-answer editor.
        Park();
        platform::PostWindowMessage(m_mainWnd, platform::kWmOpenNewAnswer);
        return;
    }
    if (m_delivery) m_delivery->DeliverReply(request);
    // The list is parked after every delivery, and also when the delivery pointer is null.
    Park();
}

void CSearchListWnd::Park() {
    if (GetHWND() != platform::kNoWindow) chat::ParkWindow(GetHWND(), chat::kParkedSearchListSize);
}

bool CSearchListWnd::IsOnScreen() const {
    // This is true only when the window exists, is visible and is not at the parked position.
    return GetHWND() != platform::kNoWindow && platform::IsWindowVisible(GetHWND()) && !chat::IsParked(GetHWND());
}

void CSearchListWnd::Notify(uikit::Notification& notification) {
    if (notification.type == uikit::kNotifyItemDbClick) {
        // For a double-click, wParam holds the row index. Double-clicking only fills in the reply,
        // without sending it.
        ChooseRow(static_cast<int>(notification.wParam), false);
    } else if (notification.type == uikit::kNotifyClick && notification.sender &&
               notification.sender->Name() == L"SendFaqBtn") {
        // The send button's tag is its row index, and this choice sends at once.
        ChooseRow(static_cast<int>(notification.sender->Tag()), true);
    }
}

bool CSearchListWnd::ResponseDefaultKeyEvent(int key) {
    // The list is the bar's: Escape parks it instead of closing it, Enter chooses.
    if (key == uikit::kKeyEscape) {
        Park();
        return true;
    }
    if (key == uikit::kKeyReturn) {
        ChooseSelected();
        return true;
    }
    return false;
}
