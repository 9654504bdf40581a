// Requests to the reference server composed the way the program composes them (account fields in
// GBK, texts in UTF-8, POST form fields, raw GET query strings), and readers for its XML replies.
#pragma once

#include "support/ReferenceServer.h"

#include <httplib.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace qvtest {

using Fields = std::vector<std::pair<std::string, std::string>>;

std::string ToGbk(const std::string& utf8);
// MD5 of the password's GBK bytes, as the login and the common parameters carry it.
std::string PasswordMd5(const ReferenceAccount& account);

struct ListedCategory {
    std::int64_t id = 0;
    std::string updateTime;
    std::int64_t showOrder = 0;
    int delFlag = 0;
    std::string name;
};

struct ListedAnswer {
    std::int64_t id = 0;
    std::int64_t categoryId = 0;
    std::string updateTime;
    std::string question;
    std::int64_t showOrder = 0;
    int delFlag = 0;
    std::string img;
    std::string imgMd5;
    std::string text;
};

// A parsed reply; Valid() is false for anything that is not a document with the root `root`.
class Reply {
public:
    explicit Reply(std::string body);

    bool Valid() const { return m_valid; }
    const std::string& Body() const { return m_body; }
    // Text of the child element of `root`, empty when missing.
    std::string Value(const std::string& element) const;
    bool Has(const std::string& element) const;
    int Return() const { return std::atoi(Value("return").c_str()); }
    std::int64_t ServerId() const { return std::atoll(Value("serverid").c_str()); }

    const std::vector<ListedCategory>& Categories() const { return m_categories; }
    const std::vector<ListedAnswer>& Answers() const { return m_answers; }
    // The `ids` attribute of `quickAnswerIds`; nothing when the element is absent.
    std::optional<std::string> QuickIds() const { return m_quickIds; }

private:
    std::string m_body;
    bool m_valid = false;
    std::vector<std::pair<std::string, std::string>> m_values;
    std::vector<ListedCategory> m_categories;
    std::vector<ListedAnswer> m_answers;
    std::optional<std::string> m_quickIds;
};

class ServerClient {
public:
    explicit ServerClient(int port);

    // "userId=…&companyId=…&password=…&ver=…&diskid=…&clientid=…" in GBK, unescaped.
    static std::string CommonQuery(const ReferenceAccount& account);
    static Fields CommonFields(const ReferenceAccount& account);

    // POST of the common fields followed by the request's own fields.
    httplib::Result Post(const std::string& path, const ReferenceAccount& account, const Fields& fields);
    // POST of exactly these fields.
    httplib::Result PostRaw(const std::string& path, const Fields& fields);
    // GET of a target sent byte for byte (no escaping), as the program sends query strings.
    httplib::Result GetRaw(const std::string& target);

    Reply Call(const std::string& path, const ReferenceAccount& account, const Fields& fields);
    Reply Login(const ReferenceAccount& account);
    Reply List(const ReferenceAccount& account, int type, const std::string& since, bool quick = false);

    // Changes that must succeed; they fail the current test otherwise and return the server id.
    std::int64_t AddCategory(const ReferenceAccount& account, int type, const std::string& name,
                             int showOrder = 1);
    std::int64_t AddAnswer(const ReferenceAccount& account, std::int64_t categoryId, int type,
                           const std::string& text, const std::string& question = std::string(),
                           int showOrder = 1);

    httplib::Client& Http() { return m_http; }

private:
    httplib::Client m_http;
};

}  // namespace qvtest
