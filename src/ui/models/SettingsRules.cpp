// The settings window's rules.
#include "ui/models/SettingsRules.h"

#include "app/AppContext.h"

namespace ui {

SettingsChoice ChoiceFromContext(const CAppContext& app, int autoRunQuery) {
    SettingsChoice choice;
    // Only the answer 1 ticks the box; 0, 255 or any other value leaves it unticked.
    choice.autoRun = autoRunQuery == 1;
    choice.savePassword = app.m_savePassword;
    choice.autoLogin = app.m_autoLogin;
    choice.sendCtrl = app.m_sendCtrl;
    choice.sorbBottom = app.m_sorbBottom;
    choice.layoutLeft = app.m_layoutLeft;
    choice.sorbRight = app.m_sorbRight;
    choice.faqAttachRight = app.m_faqAttachRight;
    // A set flag maps to index 0 and a cleared one to index 1.
    choice.qqIndex = app.m_defaultQq ? 0 : 1;
    return choice;
}

void ApplyChoice(const SettingsChoice& choice, CAppContext& app) {
    app.m_savePassword = choice.savePassword;
    // Automatic login is stored only together with a saved password, so ticking it alone saves it
    // off.
    app.m_autoLogin = choice.autoLogin && choice.savePassword;
    app.m_sendCtrl = choice.sendCtrl;
    app.m_sorbBottom = choice.sorbBottom;
    app.m_layoutLeft = choice.layoutLeft;
    app.m_sorbRight = choice.sorbRight;
    app.m_faqAttachRight = choice.faqAttachRight;
    // Index -1 (no combo) keeps the flag set like index 0; index 1 and any other index clear it.
    app.m_defaultQq = choice.qqIndex == 0 || choice.qqIndex == -1;
}

// For example, a ticked box against a query answer of 255 gives true != false, so the registration
// must change.
bool AutoRunChangeNeeded(bool ticked, int autoRunQuery) { return ticked != (autoRunQuery == 1); }

std::wstring VersionLabelText(const std::wstring& version) {
    return L"V " + version + L"  © 2024-2026 Quorvin";
}

}  // namespace ui
