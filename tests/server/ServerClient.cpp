// Test client for the reference server.
#include "ServerClient.h"

#include "text/Md5.h"

#include <gtest/gtest.h>
#include <iconv.h>
#include <rapidxml/rapidxml.hpp>

#include <stdexcept>

namespace qvtest {

namespace {

std::string Attr(rapidxml::xml_node<>* node, const char* name) {
    auto* a = node->first_attribute(name);
    return a ? std::string(a->value(), a->value_size()) : std::string();
}

std::string Text(rapidxml::xml_node<>* node) { return std::string(node->value(), node->value_size()); }

}  // namespace

// Converts through iconv to CP936. Each character takes at most as many GBK bytes as UTF-8 bytes,
// so twice the input plus four is ample. For example, "王五" is 6 UTF-8 bytes, gets a 16-byte
// buffer, and comes out as 4 bytes.
std::string ToGbk(const std::string& utf8) {
    iconv_t cd = iconv_open("CP936", "UTF-8");
    std::string out(utf8.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dest = out.data();
    size_t outLeft = out.size();
    size_t rc = iconv(cd, &in, &inLeft, &dest, &outLeft);
    iconv_close(cd);
    // A character with no GBK form makes iconv fail, and the text is reported instead of sending a
    // partial conversion.
    if (rc == static_cast<size_t>(-1)) {
        throw std::runtime_error("no GBK form: " + utf8);
    }
    // outLeft is the unused tail of the buffer, so trimming it leaves only the converted bytes.
    out.resize(out.size() - outLeft);
    return out;
}

std::string PasswordMd5(const ReferenceAccount& account) { return Md5Hex(ToGbk(account.password)); }

// rapidxml parses in place and writes into its input, so the body is copied into a mutable,
// NUL-terminated buffer. Every value is copied out before that buffer goes away.
Reply::Reply(std::string body) : m_body(std::move(body)) {
    std::vector<char> buffer(m_body.begin(), m_body.end());
    buffer.push_back('\0');
    rapidxml::xml_document<> doc;
    try {
        doc.parse<0>(buffer.data());
    } catch (const rapidxml::parse_error&) {
        return;
    }
    auto* root = doc.first_node("root");
    if (!root) {
        return;
    }
    m_valid = true;
    // Records every direct child of root in document order, containers such as cates and faqs
    // included, so Value and Has can see them.
    for (auto* child = root->first_node(); child; child = child->next_sibling()) {
        m_values.emplace_back(child->name(), Text(child));
    }
    if (auto* cates = root->first_node("cates")) {
        for (auto* c = cates->first_node("cate"); c; c = c->next_sibling("cate")) {
            // A missing attribute reads as an empty string, so its numeric field becomes 0.
            m_categories.push_back(ListedCategory{std::atoll(Attr(c, "id").c_str()), Attr(c, "updatetime"),
                                                  std::atoll(Attr(c, "showorder").c_str()),
                                                  std::atoi(Attr(c, "delflag").c_str()), Text(c)});
        }
    }
    if (auto* faqs = root->first_node("faqs")) {
        for (auto* f = faqs->first_node("faq"); f; f = f->next_sibling("faq")) {
            m_answers.push_back(ListedAnswer{std::atoll(Attr(f, "id").c_str()), std::atoll(Attr(f, "categoryId").c_str()),
                                             Attr(f, "updatetime"), Attr(f, "question"),
                                             std::atoll(Attr(f, "showorder").c_str()),
                                             std::atoi(Attr(f, "delflag").c_str()), Attr(f, "img"), Attr(f, "imgmd5"),
                                             Text(f)});
        }
    }
    // m_quickIds is set only when the element exists; an element without ids yields an empty
    // string rather than nothing.
    if (auto* quick = root->first_node("quickAnswerIds")) {
        m_quickIds = Attr(quick, "ids");
    }
}

// With repeated elements, the first one in document order wins.
std::string Reply::Value(const std::string& element) const {
    for (const auto& [name, value] : m_values) {
        if (name == element) {
            return value;
        }
    }
    return {};
}

bool Reply::Has(const std::string& element) const {
    for (const auto& entry : m_values) {
        if (entry.first == element) {
            return true;
        }
    }
    return false;
}

ServerClient::ServerClient(int port) : m_http("127.0.0.1", port) {
    m_http.set_read_timeout(30, 0);
}

// Carries the raw GBK bytes and hex digest unescaped, for building query strings by hand.
std::string ServerClient::CommonQuery(const ReferenceAccount& a) {
    return "userId=" + ToGbk(a.user) + "&companyId=" + ToGbk(a.company) + "&password=" + PasswordMd5(a) +
           "&ver=1.0.0.1&diskid=WD-1234&clientid=c0ffee";
}

Fields ServerClient::CommonFields(const ReferenceAccount& a) {
    return {{"userId", ToGbk(a.user)}, {"companyId", ToGbk(a.company)}, {"password", PasswordMd5(a)},
            {"ver", "1.0.0.1"},        {"diskid", "WD-1234"},           {"clientid", "c0ffee"}};
}

// Both sets of fields are kept even when a name repeats.
httplib::Result ServerClient::Post(const std::string& path, const ReferenceAccount& account, const Fields& fields) {
    Fields all = CommonFields(account);
    all.insert(all.end(), fields.begin(), fields.end());
    return PostRaw(path, all);
}

// httplib::Params is a multimap, so fields go out ordered by name rather than as given, and
// duplicates survive.
httplib::Result ServerClient::PostRaw(const std::string& path, const Fields& fields) {
    httplib::Params params;
    for (const auto& [name, value] : fields) {
        params.emplace(name, value);
    }
    return m_http.Post(path.c_str(), params);
}

// URL encoding is switched off only for this request, so the GBK bytes travel as they are. It is
// then restored for the form posts made afterwards.
httplib::Result ServerClient::GetRaw(const std::string& target) {
    m_http.set_url_encode(false);
    auto result = m_http.Get(target.c_str());
    m_http.set_url_encode(true);
    return result;
}

// A transport error or any status other than 200 adds a nonfatal test failure and returns an
// invalid Reply.
Reply ServerClient::Call(const std::string& path, const ReferenceAccount& account, const Fields& fields) {
    auto result = Post(path, account, fields);
    if (!result || result->status != 200) {
        ADD_FAILURE() << path << ": no 200 reply";
        return Reply("");
    }
    return Reply(result->body);
}

// Unlike the posted calls, this sends rand and no clientid. A failed request gives an invalid
// Reply without failing the test here.
Reply ServerClient::Login(const ReferenceAccount& a) {
    auto result = GetRaw("/login?userId=" + ToGbk(a.user) + "&companyId=" + ToGbk(a.company) +
                         "&ver=1.0.0.1&rand=-12345&diskid=WD-1234&password=" + PasswordMd5(a));
    return Reply(result && result->status == 200 ? result->body : std::string());
}

Reply ServerClient::List(const ReferenceAccount& account, int type, const std::string& since, bool quick) {
    Fields fields{{"type", std::to_string(type)}, {"lastChangeDate", since}};
    if (quick) {
        fields.emplace_back("quickAnswer", "1");
    }
    return Call("/answer/list", account, fields);
}

// When the reply lacks serverid, the returned id is 0, after the return check has already failed
// the test.
std::int64_t ServerClient::AddCategory(const ReferenceAccount& account, int type, const std::string& name,
                                       int showOrder) {
    Reply reply = Call("/category/add", account,
                       {{"showorder", std::to_string(showOrder)}, {"type", std::to_string(type)}, {"categoryName", name}});
    EXPECT_EQ(reply.Return(), 1) << reply.Body();
    return reply.ServerId();
}

std::int64_t ServerClient::AddAnswer(const ReferenceAccount& account, std::int64_t categoryId, int type,
                                     const std::string& text, const std::string& question, int showOrder) {
    // An empty img field adds the answer without a picture.
    Reply reply = Call("/answer/add", account,
                       {{"categoryId", std::to_string(categoryId)},
                        {"showorder", std::to_string(showOrder)},
                        {"type", std::to_string(type)},
                        {"answer", text},
                        {"question", question},
                        {"img", ""}});
    EXPECT_EQ(reply.Return(), 1) << reply.Body();
    return reply.ServerId();
}

}  // namespace qvtest
