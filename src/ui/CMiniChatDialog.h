// The search bar docked under the chat window: one edit box whose every change searches the
// knowledge base and shows what it found in the search list, and two buttons for the common-reply
// menu and the featured web page.
#pragma once

#include "platform/Types.h"
#include "ui/CSearchListWnd.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <memory>
#include <string>

class CAppContext;

namespace chat {
class ReplyDelivery;
}
namespace ui {
class CFaqSortWnd;
}

class CMiniChatDialog : public uikit::SkinWindow {
public:
    explicit CMiniChatDialog(CAppContext& app);
    ~CMiniChatDialog() override;

    // The knowledge-base window beside the bar.
    void SetFaqWnd(ui::CFaqSortWnd* faqWnd) { m_faqWnd = faqWnd; }
    ui::CFaqSortWnd* FaqWnd() const { return m_faqWnd; }
    // The main window: the "new answer" hint row asks it for the new-answer editor.
    void SetMainWindow(platform::NativeWnd wnd);
    // Where chosen answers and common replies go (not owned; null: nothing is delivered).
    void SetReplyDelivery(chat::ReplyDelivery* delivery);

    CSearchListWnd& SearchList() { return m_searchList; }
    uikit::Edit* SearchEdit() const { return m_edit; }
    // Whether the edit box holds a keyword (not empty, not its tip).
    bool KeywordEntered() const;

    // Sizes the search list for what it shows and places it under the bar, or above it when the
    // work area has no room below; `activate` then brings the bar to the front with the focus in
    // its edit box.
    void PlaceSearchList(bool activate);
    // Searches for the keyword, shows the result in the search list and places the list.
    void ShowSearch(const std::wstring& keyword);
    // Runs a command of the common-reply menu or of the tools (WM_COMMAND).
    void OnCommand(std::uint32_t command);
    // Gives each button the looks of its role ("layoutleft" decides which opens what); again after
    // the settings changed.
    void ApplyButtonRoles();

    // An exception escaping the handling of a message is rethrown naming this window.
    platform::LResult HandleMessage(platform::MessageId message, platform::WParam wParam,
                                    platform::LParam lParam) override;

protected:
    std::wstring GetWindowClassName() const override { return L"MiniChatWindow"; }
    std::wstring GetSkinFile() const override { return L"minichat.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                          platform::LParam lParam, bool& handled) override;
    bool ResponseDefaultKeyEvent(int key) override;

private:
    void OnEditNotify(uikit::Notification& notification);
    void OnButtonClick(uikit::Button& button);
    void ShowCommonReplyMenu(uikit::Button& button);
    void OpenWebPage();
    void DeliverCommonReply(int index);
    void ComeToFront();

    CAppContext& m_app;
    ui::CFaqSortWnd* m_faqWnd = nullptr;
    platform::NativeWnd m_mainWnd = platform::kNoWindow;
    chat::ReplyDelivery* m_delivery = nullptr;
    CSearchListWnd m_searchList;
    uikit::Edit* m_edit = nullptr;
    uikit::Button* m_hotQuestion = nullptr;
    uikit::Button* m_shortcut = nullptr;
};
