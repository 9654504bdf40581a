// What the login form decides without a window: the input checks and the coupling of its two
// check boxes.
#pragma once

#include <string>

namespace ui {

inline const wchar_t* const kEnterUserNameText = L"请输入用户名";
inline const wchar_t* const kEnterPasswordText = L"请输入密码";
inline const wchar_t* const kLoginFailedText = L"用户登录失败";
inline const wchar_t* const kLoginTimeoutText = L"登陆服务器超时,请检测是否联网或防火墙是否允许Quorvin开通";

enum class LoginInputCheck { Ok, EmptyName, EmptyPassword };

// Name and password as typed: only an empty text is refused (a name of spaces is sent as it is).
LoginInputCheck CheckLoginInput(const std::wstring& name, const std::wstring& password);

// The two check boxes: forgetting the password ends automatic login, and automatic login needs a
// remembered password.
struct LoginChecks {
    bool savePassword = false;
    bool autoLogin = false;
};
// `saveinfo` became `selected`.
LoginChecks SavePasswordChanged(LoginChecks checks, bool selected);
// `autologin` became `selected`.
LoginChecks AutoLoginChanged(LoginChecks checks, bool selected);

}  // namespace ui
