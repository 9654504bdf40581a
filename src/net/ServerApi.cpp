// Server addresses, the common request parameters and request composition.
#include "net/ServerApi.h"

#include "text/Encoding.h"
#include "text/Md5.h"
#include "text/PasswordCipher.h"

#include <cstdlib>

namespace net {

const wchar_t* const kLoginPath = L"/login";
const wchar_t* const kStartNoticePath = L"/log";
const wchar_t* const kListPath = L"/answer/list";
const wchar_t* const kAddCategoryPath = L"/category/add";
const wchar_t* const kAddAnswerPath = L"/answer/add";
const wchar_t* const kUpdateCategoryPath = L"/category/update";
const wchar_t* const kUpdateAnswerPath = L"/answer/update";
const wchar_t* const kCategoryOrderPath = L"/category/showorder";
const wchar_t* const kAnswerOrderPath = L"/answer/showorder";
const wchar_t* const kCategoryAnswerOrderPath = L"/answer/updateorder";
const wchar_t* const kDeleteCategoryPath = L"/category/delete";
const wchar_t* const kDeleteAnswerPath = L"/answer/delete";
const wchar_t* const kQuickListPath = L"/answer/quickUpdate";
const wchar_t* const kImagePath = L"/img";
const wchar_t* const kAnswerUsePath = L"/app/click?";
const wchar_t* const kUpdateCheckPath = L"/app/update";
const wchar_t* const kForwardPath = L"/url";
const wchar_t* const kSignUpPath = L"/user/showCreateCompany/";
const wchar_t* const kPasswordResetPath = L"/pwd/";
const wchar_t* const kWelcomePath = L"/welcome/";
const wchar_t* const kFeaturedPath = L"/top";
const wchar_t* const kSearchPagePath = L"/toolssearch";
const wchar_t* const kWebSearchPath = L"/voraraveruve";
const wchar_t* const kHelpPath = L"/help/index.html";

namespace {

std::wstring BaseFrom(const char* variable, const char* compiledIn) {
    const char* value = std::getenv(variable);
    std::string base = value && *value ? value : compiledIn;
    while (!base.empty() && base.back() == '/') {
        base.pop_back();
    }
    return FromUtf8(base);
}

}  // namespace

std::wstring ServerBaseUrl() { return BaseFrom("QUORVIN_SERVER_URL", QV_SERVER_URL); }
std::wstring WebBaseUrl() { return BaseFrom("QUORVIN_WEB_URL", QV_WEB_URL); }

ServerSession::ServerSession(const LoginState& login, ClientIdentity identity, std::wstring serverBase)
    : m_login(login), m_identity(std::move(identity)), m_serverBase(std::move(serverBase)) {}

// The stored password is deciphered and hashed again on each call. The "&" after the password
// joins the two halves, and the identity part always comes last with no trailing "&", which is why
// own pairs start with one.
std::string ServerSession::CommonQuery() const {
    std::wstring query;
    if (m_login.loggedIn) {
        query = L"userId=" + m_login.userId + L"&companyId=" + m_login.companyId + L"&password=" +
                FromAnsi(PasswordDigest(RecallPassword(m_storedPassword))) + L"&";
    }
    query += L"ver=" + m_identity.version + L"&diskid=" + m_identity.diskId + L"&clientid=" + m_identity.clientId;
    return ToAnsi(query);
}

std::string ServerSession::Url(const std::wstring& path) const { return ToAnsi(m_serverBase + path); }

// The pairs are split after the common query, so an own pair with a common name (say "ver")
// replaces it. The text fields are set last and override both, in UTF-8, while the split values
// stay in the ANSI code page.
FieldMap ServerSession::ComposeFields(const std::string& ownPairs,
                                      const std::map<std::string, std::wstring>& texts) const {
    FieldMap fields;
    SplitQueryInto(CommonQuery() + ownPairs, fields);
    for (const auto& [name, text] : texts) {
        fields[name] = ToUtf8(text);
    }
    return fields;
}

std::string ServerSession::ForwardUrl(const std::string& next) const {
    // GetUrl adds nothing between path and query, so the "?" is supplied here.
    return GetUrl(kForwardPath, "?" + CommonQuery() + "&next=" + next);
}

std::string ServerSession::GetUrl(const std::wstring& path, const std::string& query) const {
    return Url(path) + query;
}

std::wstring StorePassword(const std::wstring& password) { return FromAnsi(EncryptPassword(ToAnsi(password))); }

std::wstring RecallPassword(const std::wstring& stored) { return FromAnsi(DecryptPassword(ToAnsi(stored))); }

std::string PasswordDigest(const std::wstring& password) { return Md5Hex(ToAnsi(password)); }

// Traced: "a=1&&b&=x&c=2=3" gives a="1", b="" and c="2=3", while the empty piece and the nameless
// "=x" are skipped. An empty query or a trailing "&" yields an empty piece that is skipped, and
// the pass at the end of the text sets start to size + 1, which ends the loop.
void SplitQueryInto(const std::string& query, FieldMap& fields) {
    std::size_t start = 0;
    while (start <= query.size()) {
        std::size_t end = query.find('&', start);
        if (end == std::string::npos) {
            end = query.size();
        }
        const std::string piece = query.substr(start, end - start);
        const std::size_t equals = piece.find('=');
        const std::string name = piece.substr(0, equals);
        if (!name.empty()) {
            fields[name] = equals == std::string::npos ? std::string() : piece.substr(equals + 1);
        }
        start = end + 1;
    }
}

}  // namespace net
