// The pop-up list of the search bar: the answers a search found, or two hint rows when it found
// none. It is never hidden, only parked off screen, so that showing it again is one move.
#pragma once

#include "platform/Types.h"
#include "store/Search.h"
#include "uikit/SkinWindow.h"
#include "uikit/VirtualList.h"

#include <memory>
#include <string>

class CAppContext;

namespace chat {
class ReplyDelivery;
}

class CSearchListWnd : public uikit::SkinWindow {
public:
    explicit CSearchListWnd(CAppContext& app);

    // Creates the window parked off screen, owned by the bar, without taking the activation.
    platform::NativeWnd CreateParked(platform::NativeWnd owner);
    // Where choosing the "new answer" hint row sends its request (the main window).
    void SetMainWindow(platform::NativeWnd wnd) { m_mainWnd = wnd; }
    // Where chosen answers go (not owned; null: choosing delivers nothing).
    void SetReplyDelivery(chat::ReplyDelivery* delivery) { m_delivery = delivery; }

    // Shows a new search: the previous one is dropped, one row per answer found (or the two hint
    // rows), row 0 selected and scrolled to the top.
    void SetSearch(std::unique_ptr<FaqSearch> search);
    const FaqSearch* Search() const { return m_search.get(); }
    // Answers found by the search shown (0 before any search).
    int ResultCount() const { return m_search ? m_search->Count() : 0; }
    int RowCount() const;
    int CurSel() const;
    uikit::VirtualList* List() const { return m_list; }

    // Up and Down (and the page keys) move the selection, clamped to the first and last row.
    bool MoveSelection(int key);
    // Chooses the selected row (Enter, double-click): delivers the answer without sending it, or
    // does what the hint row offers. Then the list is parked.
    void ChooseSelected();
    // Chooses row `index`; `send` presses Enter in the chat window afterwards (the send button).
    void ChooseRow(int index, bool send);

    // Parks the list off screen; IsOnScreen is false until it is placed again.
    void Park();
    bool IsOnScreen() const;

protected:
    std::wstring GetWindowClassName() const override { return L"SearchListWnd"; }
    std::wstring GetSkinFile() const override { return L"searchlist.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    bool ResponseDefaultKeyEvent(int key) override;

private:
    std::unique_ptr<uikit::ListElement> MakeRow(int index);

    CAppContext& m_app;
    platform::NativeWnd m_mainWnd = platform::kNoWindow;
    chat::ReplyDelivery* m_delivery = nullptr;
    std::unique_ptr<FaqSearch> m_search;
    uikit::VirtualList* m_list = nullptr;
};
