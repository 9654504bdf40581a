// The settings window.
#include "ui/CSettingWnd.h"

#include "app/AppContext.h"
#include "app/AutoRun.h"
#include "app/Settings.h"
#include "platform/MessageIds.h"
#include "platform/Process.h"
#include "text/Encoding.h"
#include "ui/BindControl.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CMainWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CShortCutWnd.h"
#include "ui/models/LoginForm.h"
#include "ui/models/SettingsRules.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Event.h"
#include "uikit/Label.h"

#include <stdexcept>

// The window lives on this stack frame for the whole modal loop. A failed Create returns 0 before
// anything is centred or shown.
int ShowSettingsWindow(CAppContext& app, platform::NativeWnd owner) {
    CSettingWnd window(app);
    if (window.Create(owner, L"", CSettingWnd::kWindowStyle, 0) == platform::kNoWindow) return 0;
    window.CenterWindow();
    return window.ShowModal();
}

CSettingWnd::CSettingWnd(CAppContext& app) : m_app(app) {}

// Every control is looked up under this window's class name. A control the skin lacks may come
// back null, which is why each member is tested before use.
template <class T>
T* CSettingWnd::Bind(const wchar_t* name) {
    return ui::BindControl<T>(*this, GetWindowClassName(), name);
}

// Binds every control first and then fills them. Show reads the members, so it must come after the
// binds.
void CSettingWnd::InitWindow() {
    m_autoRun = Bind<uikit::CheckBox>(L"windowautorun");
    m_savePassword = Bind<uikit::CheckBox>(L"savepassword");
    m_autoLogin = Bind<uikit::CheckBox>(L"autologin");
    m_sendCtrl = Bind<uikit::CheckBox>(L"qqsend");
    m_bottomShow = Bind<uikit::CheckBox>(L"bottomshow");
    m_layoutLeft = Bind<uikit::CheckBox>(L"layoutleft");
    m_rightShow = Bind<uikit::CheckBox>(L"rightshow");
    m_attachRight = Bind<uikit::CheckBox>(L"attachright");
    m_qqCombo = Bind<uikit::Combo>(L"qqcombo");
    m_manageBtn = Bind<uikit::Button>(L"faqmanagebtn");
    m_shortcutBtn = Bind<uikit::Button>(L"shortcutbtn");
    m_userBtn = Bind<uikit::Button>(L"userbtn");
    m_saveBtn = Bind<uikit::Button>(L"savebtn");
    m_cancelBtn = Bind<uikit::Button>(L"cancelbtn");
    // The title bar's close button, where the skin has one, cancels as well.
    m_closeBtn = Find<uikit::Button>(L"closebtn");

    if (auto* version = Bind<uikit::Label>(L"lblver")) version->SetText(ui::VersionLabelText(m_app.m_version));
    // Only a non-admin login gets the user button relabelled, turning it into a password change.
    // Admins keep the skin's own text.
    if (!m_app.m_login.admin) {
        if (m_userBtn) m_userBtn->SetText(ui::kChangePasswordText);
        if (auto* hint = Bind<uikit::Label>(L"userlbl")) hint->SetText(ui::kChangePasswordHint);
    }
    // The two items are added only when the skin supplied none, with data 0 and 1 in that order.
    // This keeps the combo's index in step with choice.qqIndex.
    if (m_qqCombo && m_qqCombo->Count() == 0) {
        m_qqCombo->AddItem(ui::kPersonalQqText, 0);
        m_qqCombo->AddItem(ui::kQiDianQqText, 1);
    }
    // The auto-run box starts from what QueryAutoRun finds registered now. The other values come
    // from the context.
    Show(ui::ChoiceFromContext(m_app, QueryAutoRun()));
}

// Each box and the combo is set with false as the second argument, the same way OnLoginBoxChanged
// sets the other login box. A box the skin lacks is skipped.
void CSettingWnd::Show(const ui::SettingsChoice& choice) {
    const std::pair<uikit::CheckBox*, bool> boxes[] = {
        {m_autoRun, choice.autoRun},       {m_savePassword, choice.savePassword}, {m_autoLogin, choice.autoLogin},
        {m_sendCtrl, choice.sendCtrl},     {m_bottomShow, choice.sorbBottom},     {m_layoutLeft, choice.layoutLeft},
        {m_rightShow, choice.sorbRight},   {m_attachRight, choice.faqAttachRight},
    };
    for (const auto& [box, checked] : boxes) {
        if (box) box->SetChecked(checked, false);
    }
    if (m_qqCombo) m_qqCombo->SelectItem(choice.qqIndex, false);
}

// Reads the controls back into a SettingsChoice. Auto-run has no stored fallback, so a missing box
// reads as false. The combo is read as -1 when it is missing.
ui::SettingsChoice CSettingWnd::Shown() const {
    const auto checked = [](const uikit::CheckBox* box, bool missing) { return box ? box->IsChecked() : missing; };
    // A missing box keeps the flag as it was.
    const ui::SettingsChoice was = ui::ChoiceFromContext(m_app, 0);
    ui::SettingsChoice choice;
    choice.autoRun = checked(m_autoRun, false);
    choice.savePassword = checked(m_savePassword, was.savePassword);
    choice.autoLogin = checked(m_autoLogin, was.autoLogin);
    choice.sendCtrl = checked(m_sendCtrl, was.sendCtrl);
    choice.sorbBottom = checked(m_bottomShow, was.sorbBottom);
    choice.layoutLeft = checked(m_layoutLeft, was.layoutLeft);
    choice.sorbRight = checked(m_rightShow, was.sorbRight);
    choice.faqAttachRight = checked(m_attachRight, was.faqAttachRight);
    choice.qqIndex = m_qqCombo ? m_qqCombo->CurSel() : -1;
    return choice;
}

// Order matters here. The choice is read before anything changes, and the registration is compared
// before ApplyChoice and SaveSettings persist the flags. The mini chat re-applies its button roles
// only after the new send key is stored.
void CSettingWnd::Save() {
    const ui::SettingsChoice choice = Shown();
    const int registered = QueryAutoRun();
    // The m_autoRun test keeps a skin without that box from unregistering auto-run, since Shown
    // reads a missing box as false.
    if (m_autoRun && ui::AutoRunChangeNeeded(choice.autoRun, registered)) ChangeAutoRun(m_app.m_programDir, choice.autoRun);
    ui::ApplyChoice(choice, m_app);
    SaveSettings(m_app);
    if (g_mainWnd && g_mainWnd->MiniChat()) g_mainWnd->MiniChat()->ApplyButtonRoles();
    Close(1);
}

// The two login boxes depend on each other. The rules in ui::SavePasswordChanged and
// ui::AutoLoginChanged decide the new pair, and only the other box is written back. The box that
// changed keeps the user's click.
void CSettingWnd::OnLoginBoxChanged(uikit::CheckBox& box) {
    ui::LoginChecks checks{m_savePassword && m_savePassword->IsChecked(), m_autoLogin && m_autoLogin->IsChecked()};
    if (&box == m_savePassword) {
        checks = ui::SavePasswordChanged(checks, box.IsChecked());
        if (m_autoLogin) m_autoLogin->SetChecked(checks.autoLogin, false);
    } else {
        checks = ui::AutoLoginChanged(checks, box.IsChecked());
        if (m_savePassword) m_savePassword->SetChecked(checks.savePassword, false);
    }
}

// The manage window runs modally on this stack. The tag rebuild is posted even when Create failed.
// HandleCustomMessage then passes it on to the main window.
void CSettingWnd::OpenManageWindow() {
    ui::CFaqSortWnd manage(m_app, ui::FaqWndMode::Manage);
    if (g_mainWnd) manage.SetReplyDelivery(&g_mainWnd->Delivery());
    if (manage.Create(GetHWND(), L"", ui::CFaqSortWnd::kWindowStyle, 0) != platform::kNoWindow) {
        manage.CenterWindow();
        manage.ShowModal();
    }
    // The categories may have changed: the docked panel lays its tags out anew.
    PostMessage(platform::kWmRebuildTags);
}

// The session's forward URL comes back as ANSI text and is widened before the shell opens it.
void CSettingWnd::OpenAccountPage() {
    platform::OpenWithShell(FromAnsi(m_app.m_session.ForwardUrl(ui::kUserListNext)));
}

void CSettingWnd::Notify(uikit::Notification& n) {
    if (!n.sender) return;
    // Each click branch ends the handling. A click therefore never falls through to the
    // select-change test below.
    if (n.type == uikit::kNotifyClick) {
        if (n.sender == m_saveBtn) Save();
        else if (n.sender == m_cancelBtn || n.sender == m_closeBtn) Close(2);
        else if (n.sender == m_manageBtn) OpenManageWindow();
        else if (n.sender == m_shortcutBtn) ShowShortcutRepliesWindow(m_app, GetHWND());
        else if (n.sender == m_userBtn) OpenAccountPage();
        return;
    }
    if (n.type == uikit::kNotifySelectChanged && (n.sender == m_savePassword || n.sender == m_autoLogin)) {
        // The sender was just compared to the two login boxes, so it is one of those check boxes.
        OnLoginBoxChanged(*static_cast<uikit::CheckBox*>(n.sender));
    }
}

// Only kWmRebuildTags is taken; every other message is left unhandled. The main window may be
// gone, in which case the message is dropped.
platform::LResult CSettingWnd::HandleCustomMessage(platform::MessageId message, platform::WParam, platform::LParam,
                                                   bool& handled) {
    if (message != platform::kWmRebuildTags) return 0;
    handled = true;
    if (g_mainWnd) g_mainWnd->PostMessage(platform::kWmRebuildTags);
    return 0;
}

// Only std::exception is caught and rethrown with the window's name. Any other thrown type passes
// through unchanged.
platform::LResult CSettingWnd::HandleMessage(platform::MessageId message, platform::WParam wParam,
                                             platform::LParam lParam) {
    try {
        return SkinWindow::HandleMessage(message, wParam, lParam);
    } catch (const std::exception& e) {
        throw std::runtime_error(std::string("CSettingWnd::HandleMessage: ") + e.what());
    }
}
