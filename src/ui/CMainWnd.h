// The main window: the invisible hub. It owns the tray icon and its menu, creates the bar and the
// docked knowledge-base panel, follows the agent's chat window, drains deferred deliveries and
// ends the program when it closes.
#pragma once

#include "chat/ChatDocking.h"
#include "chat/ReplyDelivery.h"
#include "platform/TrayIcon.h"
#include "uikit/SkinWindow.h"

#include <memory>
#include <string>

class CAppContext;
class CMiniChatDialog;

namespace ui {
class CFaqSortWnd;
}

class CMainWnd : public uikit::SkinWindow {
public:
    // Window title the start-up creates it with.
    static constexpr const wchar_t* kTitle = L"quorvin";

    explicit CMainWnd(CAppContext& app);
    ~CMainWnd() override;

    chat::ReplyDelivery& Delivery() { return *m_delivery; }
    chat::ChatDocking& Docking() { return *m_docking; }
    // The bar docked under the chat window (null once closed).
    CMiniChatDialog* MiniChat() const { return m_miniChat.get(); }
    // The knowledge-base panel docked beside the chat window (null once closed).
    ui::CFaqSortWnd* FaqPanel() const { return m_faqWnd.get(); }
    // The management window opened from the tray, while it is open.
    ui::CFaqSortWnd* ManageWindow() const { return m_manageWnd.get(); }

protected:
    std::wstring GetWindowClassName() const override { return L"quorvinWnd"; }
    std::wstring GetSkinFile() const override { return L"skin.xml"; }
    void InitWindow() override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    // Neither Enter nor Escape closes the hub.
    bool ResponseDefaultKeyEvent(int key) override;

private:
    bool HandleMessageOf(platform::MessageId message, platform::WParam wParam, platform::LParam lParam);
    void OnTimer(std::uintptr_t id);
    void ChatPoll();
    bool PanelExpanded() const;
    void OpenManageWindow();
    void ShowWelcome();
    void AddTrayIcon();
    void OnTrayEvent(platform::LParam mouseMessage);
    void ShowTrayMenu();
    void OnCommand(std::uint32_t command);
    void LoginOrLogout();
    void ShowLoginWindow(bool autoLoginAllowed);
    void CreateDockedWindows();
    void CloseDown();

    CAppContext& m_app;
    std::unique_ptr<chat::ReplyDelivery> m_delivery;
    std::unique_ptr<chat::ChatDocking> m_docking;
    std::unique_ptr<CMiniChatDialog> m_miniChat;
    std::unique_ptr<ui::CFaqSortWnd> m_faqWnd;
    std::unique_ptr<ui::CFaqSortWnd> m_manageWnd;
    platform::TrayIcon m_tray;
    platform::MessageId m_taskbarCreated = 0;
    bool m_closedDown = false;
};

// The running program's main window while its message loop runs; null otherwise.
extern CMainWnd* g_mainWnd;
