// The settings window: start at log-on, the saved login, the send key, where the docked windows go
// and the default QQ edition; it also opens the management window, the shortcut replies window and
// the account page. Nothing is applied until "savebtn".
#pragma once

#include "platform/Types.h"
#include "uikit/SkinWindow.h"

#include <string>

class CAppContext;

namespace uikit {
class Button;
class CheckBox;
class Combo;
class Label;
}  // namespace uikit

namespace ui {
struct SettingsChoice;
}

class CSettingWnd : public uikit::SkinWindow {
public:
    // The style the window is created with.
    static constexpr std::uint32_t kWindowStyle = 0x96C80000u;

    explicit CSettingWnd(CAppContext& app);

    // Applies what the window shows (auto-run, flags, conf.dat, the bar's layout) and closes with 1.
    void Save();

    // An exception escaping the handling of a message is rethrown naming this window.
    platform::LResult HandleMessage(platform::MessageId message, platform::WParam wParam,
                                    platform::LParam lParam) override;

protected:
    std::wstring GetWindowClassName() const override { return L"CSettingWnd"; }
    std::wstring GetSkinFile() const override { return L"settingWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                          platform::LParam lParam, bool& handled) override;

private:
    template <class T>
    T* Bind(const wchar_t* name);
    void Show(const ui::SettingsChoice& choice);
    ui::SettingsChoice Shown() const;
    void OnLoginBoxChanged(uikit::CheckBox& box);
    void OpenManageWindow();
    void OpenAccountPage();

    CAppContext& m_app;
    uikit::CheckBox* m_autoRun = nullptr;
    uikit::CheckBox* m_savePassword = nullptr;
    uikit::CheckBox* m_autoLogin = nullptr;
    uikit::CheckBox* m_sendCtrl = nullptr;
    uikit::CheckBox* m_bottomShow = nullptr;
    uikit::CheckBox* m_layoutLeft = nullptr;
    uikit::CheckBox* m_rightShow = nullptr;
    uikit::CheckBox* m_attachRight = nullptr;
    uikit::Combo* m_qqCombo = nullptr;
    uikit::Button* m_manageBtn = nullptr;
    uikit::Button* m_shortcutBtn = nullptr;
    uikit::Button* m_userBtn = nullptr;
    uikit::Button* m_saveBtn = nullptr;
    uikit::Button* m_cancelBtn = nullptr;
    uikit::Button* m_closeBtn = nullptr;
};

// Shows the settings window modally over `owner`; its result (1 saved, 2 cancelled, 0 when it could
// not be shown).
int ShowSettingsWindow(CAppContext& app, platform::NativeWnd owner);
