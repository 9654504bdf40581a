// Login form input checks and check-box coupling.
#include "ui/models/LoginForm.h"

namespace ui {

// The name is checked first, so when both are empty only EmptyName is reported.
LoginInputCheck CheckLoginInput(const std::wstring& name, const std::wstring& password) {
    if (name.empty()) return LoginInputCheck::EmptyName;
    if (password.empty()) return LoginInputCheck::EmptyPassword;
    return LoginInputCheck::Ok;
}

// Setting the box leaves autoLogin as it was; only clearing it changes the other box.
LoginChecks SavePasswordChanged(LoginChecks checks, bool selected) {
    checks.savePassword = selected;
    if (!selected) checks.autoLogin = false;
    return checks;
}

// Clearing the box leaves savePassword as it was.
LoginChecks AutoLoginChanged(LoginChecks checks, bool selected) {
    checks.autoLogin = selected;
    if (selected) checks.savePassword = true;
    return checks;
}

}  // namespace ui
