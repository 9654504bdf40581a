// What the settings window decides without a window: the options it shows and saves, how the
// start-at-log-on box meets the Run key, the "qqcombo" choice and the texts it shows.
#pragma once

#include <string>

class CAppContext;

namespace ui {

// The settings window's boxes and combo, as shown or as chosen.
struct SettingsChoice {
    bool autoRun = false;        // "windowautorun"
    bool savePassword = false;   // "savepassword"
    bool autoLogin = false;      // "autologin"
    bool sendCtrl = false;       // "qqsend"
    bool sorbBottom = true;      // "bottomshow"
    bool layoutLeft = true;      // "layoutleft"
    bool sorbRight = true;       // "rightshow"
    bool faqAttachRight = true;  // "attachright"
    int qqIndex = 0;             // "qqcombo": 0 personal QQ, 1 QiDian QQ; -1 no combo
};

// "qqcombo"'s items, by index.
inline const wchar_t* const kPersonalQqText = L"个人QQ";
inline const wchar_t* const kQiDianQqText = L"企点QQ";

// What the window shows when it opens: the context's flags and the auto-run query's answer (1
// registered; 0 or 255 not).
SettingsChoice ChoiceFromContext(const CAppContext& app, int autoRunQuery);
// Copies the choice into the context's flags (not the auto-run registration). Automatic login
// never stays on without a saved password; the default QQ is personal QQ for index 0 and when the
// window has no combo.
void ApplyChoice(const SettingsChoice& choice, CAppContext& app);
// Whether saving must start the launcher: the box differs from the registration.
bool AutoRunChangeNeeded(bool ticked, int autoRunQuery);

// "lblver": "V " + version + the years and the product name.
std::wstring VersionLabelText(const std::wstring& version);
// What an agent who is not an administrator sees on "userbtn" and "userlbl".
inline const wchar_t* const kChangePasswordText = L"修改密码";
inline const wchar_t* const kChangePasswordHint = L"您可以修改您的密码";
// The site page "userbtn" opens through the server's forwarding address.
inline const char* const kUserListNext = "/users/list";

}  // namespace ui
