// Login request, reply and completion.
#include "net/LoginProtocol.h"

#include "net/XmlReply.h"
#include "platform/MessageBox.h"
#include "store/FaqRepository.h"
#include "text/Encoding.h"

#include <chrono>
#include <cstdint>

namespace net {

std::wstring ApplyAdminRule(const std::wstring& name) {
    // Only the presence of "@" is checked: "acme" becomes "admin@acme", while "bob@acme" and even
    // "@acme" are returned unchanged.
    return name.find(L'@') == std::wstring::npos ? L"admin@" + name : name;
}

void SplitLoginName(const std::wstring& name, std::wstring& userId, std::wstring& companyId) {
    // Splits at the first "@": "bob@acme@x" gives user "bob" and company "acme@x".
    const std::size_t at = name.find(L'@');
    if (at == std::wstring::npos) {
        userId = name;
        companyId.clear();
        return;
    }
    userId = name.substr(0, at);
    companyId = name.substr(at + 1);
}

std::string LoginUrl(const ServerSession& session, const std::wstring& name, const std::wstring& password, int rand) {
    std::wstring userId, companyId;
    SplitLoginName(name, userId, companyId);
    const ClientIdentity& identity = session.Identity();
    // The password travels only as the MD5 digest of its ANSI bytes, and no value is
    // percent-encoded, so the name's text goes into the query exactly as typed.
    const std::wstring url = session.ServerBase() + kLoginPath + L"?userId=" + userId + L"&companyId=" + companyId +
                             L"&ver=" + identity.version + L"&rand=" + std::to_wstring(rand) + L"&diskid=" +
                             identity.diskId + L"&password=" + FromAnsi(PasswordDigest(password));
    return ToAnsi(url);
}

std::unique_ptr<platform::HttpGetRequest> BeginLogin(const ServerSession& session, const std::wstring& name,
                                                     const std::wstring& password, platform::NativeWnd notify,
                                                     const HttpGetStarter& starter) {
    // The tick count as a signed 32-bit number, as the system's millisecond counter wraps.
    const auto ticks = std::chrono::duration_cast<std::chrono::milliseconds>(
                           std::chrono::steady_clock::now().time_since_epoch())
                           .count();
    // Keeps the low 32 bits of the count and reads them as signed: a count of 4294967301 (2^32 +
    // 5) gives 5, and 4294967295 gives -1.
    const int rand = static_cast<int>(static_cast<std::uint32_t>(ticks));
    platform::HttpGetStart started = starter(LoginUrl(session, name, password, rand), notify);
    // Only a missing HTTP component is reported to the agent here; for any other start failure the
    // caller just receives whatever request `started` holds, possibly null.
    if (started.status == platform::HttpGetStatus::NoComponent) {
        platform::ShowMessageBox(notify, kInstallMsxmlText, L"Quorvin", platform::MsgIcon::Error);
    }
    return std::move(started.request);
}

// Goes through the wide form, UTF-8 to UTF-16 and then to the ANSI code page that XmlReply and the
// FromAnsi calls below expect.
std::string LoginReplyText(const std::string& body) { return ToAnsi(FromUtf8(body)); }

LoginReply ParseLoginReply(const std::string& text, const std::wstring& serverBase) {
    LoginReply reply;
    const XmlReply xml(text);
    // Without a root every field keeps its default (login -1, texts empty), but the featured-page
    // defaults below are still applied.
    if (xml.Root()) {
        reply.login = xml.ChildInt("login");
        reply.errinfo = FromAnsi(xml.ChildText("errinfo"));
        reply.url = xml.ChildText("url");
        reply.tip = xml.ChildText("tip");
        reply.tipUrl = xml.ChildText("tipurl");
        reply.hotName = FromAnsi(xml.ChildText("hotname"));
        reply.hotUrl = FromAnsi(xml.ChildText("hoturl"));
        // faqlog must be the number 1 and admin the exact text "1"; any other value leaves the
        // flag false.
        reply.faqLog = xml.ChildInt("faqlog") == 1;
        reply.privateChangeTime = FromAnsi(xml.ChildText("privatechangetime"));
        reply.publicChangeTime = FromAnsi(xml.ChildText("publicchangetime"));
        reply.admin = xml.ChildText("admin") == "1";
    }
    if (reply.hotName.empty()) {
        reply.hotName = L"精品推荐";
    }
    if (reply.hotUrl.empty()) {
        reply.hotUrl = serverBase + kFeaturedPath;
    }
    return reply;
}

// login and errinfo are left out; the reply keeps them for the caller.
void ApplyLoginReply(const LoginReply& reply, LoginState& login) {
    login.admin = reply.admin;
    login.privateChangeTime = reply.privateChangeTime;
    login.publicChangeTime = reply.publicChangeTime;
    login.usageLogging = reply.faqLog;
    login.tipText = reply.tip;
    login.tipUrl = reply.tipUrl;
    login.hotName = reply.hotName;
    login.hotUrl = reply.hotUrl;
    login.refusalUrl = reply.url;
}

LoginDecision CompleteLogin(const LoginForm& form, LoginState& login, SavedLogin& saved, ServerSession& session,
                            FaqRepository& repository) {
    saved.storedPassword = StorePassword(form.password);
    saved.savePassword = form.savePassword;
    saved.autoLogin = form.autoLogin;
    // Compared before login.userName is overwritten below, so a different account does not inherit
    // the previous account's last-synchronised times.
    if (form.name != login.userName) {
        saved.lastPrivateSync.clear();
        saved.lastPublicSync.clear();
    }
    login.userName = form.name;
    login.loggedIn = true;
    SplitLoginName(form.name, login.userId, login.companyId);
    // The session keeps only the enciphered form and recomputes the digest from it for each
    // request's common query.
    session.SetStoredPassword(saved.storedPassword);

    repository.RemoveForeignRows();

    // First upload is chosen only for an administrator whose server reported no change time for
    // either type while local categories exist; otherwise the repository decides from the saved
    // times whether to sync.
    if (login.privateChangeTime.empty() && login.publicChangeTime.empty() && !repository.Categories().empty() &&
        login.admin) {
        return LoginDecision::FirstUpload;
    }
    if (repository.NeedsSync(saved.lastPublicSync, saved.lastPrivateSync)) {
        return LoginDecision::Sync;
    }
    return LoginDecision::None;
}

}  // namespace net
