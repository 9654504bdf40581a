// Login: the request URL, the reply, and what a successful login changes and decides.
#pragma once

#include "net/CurlHttpGet.h"
#include "net/ServerApi.h"
#include "store/LoginState.h"

#include <memory>
#include <string>

class FaqRepository;

namespace net {

// A name without "@" is a company name: "admin@" followed by it.
std::wstring ApplyAdminRule(const std::wstring& name);
// Text before the first "@" and after it (empty when nothing follows; no "@": all of it is the user).
void SplitLoginName(const std::wstring& name, std::wstring& userId, std::wstring& companyId);

// base "/login?userId=U&companyId=C&ver=V&rand=R&diskid=D&password=MD5", in the ANSI code page,
// unescaped. `rand` makes every attempt's URL different so that no cache answers it.
std::string LoginUrl(const ServerSession& session, const std::wstring& name, const std::wstring& password, int rand);

// Told to the agent when the system has no HTTP component to log in with.
inline const wchar_t* const kInstallMsxmlText = L"请安装msxml组件";

// Sends the login request for `name` (already through the admin rule); its outcome is posted to
// `notify` as platform::kWmHttpGetReply or kWmHttpGetFailed. Null when it could not be sent; when
// that is because no HTTP component is installed, kInstallMsxmlText has been shown first (error
// box captioned "Quorvin" over `notify`). Replacing or destroying the returned request discards a
// previous attempt.
std::unique_ptr<platform::HttpGetRequest> BeginLogin(const ServerSession& session, const std::wstring& name,
                                                     const std::wstring& password, platform::NativeWnd notify,
                                                     const HttpGetStarter& starter = DefaultHttpGetStarter());

// Everything the login reply says, with the defaults of empty values applied.
struct LoginReply {
    int login = -1;               // 1 = accepted; -1 = no `root`
    std::wstring errinfo;
    std::string url;              // a page offered with a refusal
    std::string tip, tipUrl;
    std::wstring hotName;         // "精品推荐" when empty
    std::wstring hotUrl;          // the server base URL followed by "/top" when empty
    bool faqLog = false;
    std::wstring privateChangeTime, publicChangeTime;
    bool admin = false;
};

// The reply body as the server sends it (UTF-8) in the ANSI code page, as it is parsed.
std::string LoginReplyText(const std::string& body);
// `text` is the reply in the ANSI code page.
LoginReply ParseLoginReply(const std::string& text, const std::wstring& serverBase);
// The values taken whatever the reply decided: administrator flag, server change times, usage
// logging, tip, featured page and the refusal's page.
void ApplyLoginReply(const LoginReply& reply, LoginState& login);

// What the login window does after a successful login.
enum class LoginDecision {
    None,         // close at once
    FirstUpload,  // the synchronisation window in first-upload mode
    Sync,         // the synchronisation window in normal mode
};

// The login form's values.
struct LoginForm {
    std::wstring name;       // after the admin rule
    std::wstring password;   // as typed
    bool savePassword = false;
    bool autoLogin = false;
};

// The saved values of the application context that a login rewrites; the caller copies them back
// and writes conf.dat.
struct SavedLogin {
    std::wstring storedPassword;  // enciphered, hexadecimal
    bool savePassword = false;
    bool autoLogin = false;
    std::wstring lastPrivateSync;
    std::wstring lastPublicSync;
};

// After a reply with login 1: remembers the credentials (clearing both last-synchronised times when
// the login name changed), marks `login` logged in with the split name, removes other accounts' rows
// and decides what follows.
LoginDecision CompleteLogin(const LoginForm& form, LoginState& login, SavedLogin& saved, ServerSession& session,
                            FaqRepository& repository);

}  // namespace net
