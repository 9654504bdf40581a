// The server's addresses, the common request parameters and how requests are composed.
#pragma once

#include "net/HttpTransport.h"
#include "store/LoginState.h"

#include <string>
#include <utility>

namespace net {

// Base URLs without a trailing slash: the environment's QUORVIN_SERVER_URL / QUORVIN_WEB_URL when
// set and non-empty, the compiled-in defaults otherwise.
std::wstring ServerBaseUrl();
std::wstring WebBaseUrl();

// API paths, appended to the server base URL.
extern const wchar_t* const kLoginPath;          // "/login"
extern const wchar_t* const kStartNoticePath;    // "/log"
extern const wchar_t* const kListPath;           // "/answer/list"
extern const wchar_t* const kAddCategoryPath;
extern const wchar_t* const kAddAnswerPath;
extern const wchar_t* const kUpdateCategoryPath;
extern const wchar_t* const kUpdateAnswerPath;
extern const wchar_t* const kCategoryOrderPath;
extern const wchar_t* const kAnswerOrderPath;
extern const wchar_t* const kCategoryAnswerOrderPath;
extern const wchar_t* const kDeleteCategoryPath;
extern const wchar_t* const kDeleteAnswerPath;
extern const wchar_t* const kQuickListPath;
extern const wchar_t* const kImagePath;          // "/img"
extern const wchar_t* const kAnswerUsePath;      // "/app/click?"
extern const wchar_t* const kUpdateCheckPath;    // "/app/update"
extern const wchar_t* const kForwardPath;        // "/url"
extern const wchar_t* const kSignUpPath;
extern const wchar_t* const kPasswordResetPath;
extern const wchar_t* const kWelcomePath;
extern const wchar_t* const kFeaturedPath;       // "/top"
extern const wchar_t* const kSearchPagePath;     // "/toolssearch", on the server
// Pages of the web site, appended to the web site base URL.
extern const wchar_t* const kWebSearchPath;      // "/voraraveruve"
extern const wchar_t* const kHelpPath;           // "/help/index.html"

// Kinds of queued requests; kinds 2 and 5 hand their reply to the change-reply handler.
enum RequestKind {
    kStartNoticeTask = 0,
    kCategoryOrderTask = 2,
    kCategoryDeleteTask = 3,
    kAnswerOrderTask = 5,
    kAnswerDeleteTask = 6,
    kQuickListTask = 9,
    kAnswerUseTask = 11,
};

// The three identity values every request carries.
struct ClientIdentity {
    std::wstring version;
    std::wstring diskId;
    std::wstring clientId;
};

// What every request needs of the agent's session: the login state (owned by the application
// context), the remembered password in its stored form and the identity.
class ServerSession {
public:
    ServerSession(const LoginState& login, ClientIdentity identity, std::wstring serverBase = ServerBaseUrl());

    const LoginState& Login() const { return m_login; }
    const ClientIdentity& Identity() const { return m_identity; }
    // The identity is known only once the data layer has read it.
    void SetIdentity(ClientIdentity identity) { m_identity = std::move(identity); }
    const std::wstring& ServerBase() const { return m_serverBase; }
    // The remembered password as conf.dat stores it (enciphered, hexadecimal).
    void SetStoredPassword(const std::wstring& stored) { m_storedPassword = stored; }
    const std::wstring& StoredPassword() const { return m_storedPassword; }

    // "userId=U&companyId=C&password=P&ver=V&diskid=D&clientid=K" while logged in,
    // "ver=V&diskid=D&clientid=K" otherwise; in the ANSI code page.
    std::string CommonQuery() const;
    // The server base URL followed by `path`, in the ANSI code page.
    std::string Url(const std::wstring& path) const;

    // The fields of a POST: the common query followed by `ownPairs` ("&key=value..." in the ANSI
    // code page) split into fields, plus the text fields, converted to UTF-8.
    FieldMap ComposeFields(const std::string& ownPairs, const std::map<std::string, std::wstring>& texts = {}) const;
    // The address that forwards a logged-in agent to a site page: "/url?" common query "&next=" next.
    std::string ForwardUrl(const std::string& next) const;
    // A GET URL: path, then the query text unchanged (no percent-encoding).
    std::string GetUrl(const std::wstring& path, const std::string& query) const;

private:
    const LoginState& m_login;
    ClientIdentity m_identity;
    std::wstring m_serverBase;
    std::wstring m_storedPassword;
};

// The remembered password's stored form and back (ANSI bytes enciphered, written as hexadecimal).
std::wstring StorePassword(const std::wstring& password);
std::wstring RecallPassword(const std::wstring& stored);
// 32 lower-case hexadecimal digits: MD5 of the password's ANSI bytes.
std::string PasswordDigest(const std::wstring& password);

// Splits "&"-separated "name=value" pieces into fields (at each piece's first "="); the last of a
// repeated name wins, pieces without a name are skipped.
void SplitQueryInto(const std::string& query, FieldMap& fields);

}  // namespace net
