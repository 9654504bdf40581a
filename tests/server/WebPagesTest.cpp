// The server's web pages: forwarding with a session, user management, bulk import, customer notes,
// sign-up with its hand-over to the program, password change and the static pages.
#include "ServerClient.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// The earliest change time; passed to List as the starting point so that every stored row comes
// back.
const char* const kEpoch = "1970-01-01 01:01:01";

// Percent-encodes every byte except ASCII letters and digits, with uppercase hex, so each byte of
// a UTF-8 character becomes three characters. Escaping twice turns each '%' into "%25". The server
// then undoes one layer of the outer value and leaves the inner customer id escaped.
std::string Escape(const std::string& bytes) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : bytes) {
        bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        // The high nibble (c >> 4) and low nibble (c & 15) index the hex table; for example '&'
        // (0x26) becomes "%26".
        out += plain ? std::string(1, static_cast<char>(c)) : std::string{'%', kHex[c >> 4], kHex[c & 15]};
    }
    return out;
}

bool Contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The client is built from the server's port, so the server member must stay declared first.
class WebPages : public ::testing::Test {
protected:
    // Opens "/url" as the program does and returns the session cookie ("qvsid=…"), empty on refusal.
    std::string OpenSession(const ReferenceAccount& who, const std::string& next, std::string* location = nullptr) {
        // The next address is appended unchanged; callers escape it themselves when it holds
        // reserved characters.
        auto result = client.GetRaw("/url?" + ServerClient::CommonQuery(who) + "&next=" + next);
        // Only a 302 redirect means the account was accepted. A transport failure or any other
        // status yields an empty cookie.
        if (!result || result->status != 302) {
            return {};
        }
        if (location) {
            *location = result->get_header_value("Location");
        }
        std::string cookie = result->get_header_value("Set-Cookie");
        // Keeps only "name=value" before the first ';' and drops attributes such as the path, so
        // the value can be sent back as a Cookie header. Without a ';', find gives npos and the
        // whole header is kept.
        return cookie.substr(0, cookie.find(';'));
    }

    httplib::Result GetPage(const std::string& path, const std::string& cookie) {
        return client.Http().Get(path.c_str(), httplib::Headers{{"Cookie", cookie}});
    }

    httplib::Result PostPage(const std::string& path, const std::string& cookie, const Fields& fields) {
        // The field pairs become httplib::Params, so the body is sent form-encoded as a browser
        // would send it.
        httplib::Params params(fields.begin(), fields.end());
        return client.Http().Post(path.c_str(), httplib::Headers{{"Cookie", cookie}}, params);
    }

    ReferenceServer server;
    ServerClient client{server.Port()};
};

TEST_F(WebPages, ForwardingChecksTheAccountAndStaysOnThisServer) {
    std::string location;
    std::string cookie = OpenSession(ReferenceServer::kAdmin, "/users/list", &location);
    ASSERT_EQ(cookie.rfind("qvsid=", 0), 0u);
    EXPECT_EQ(location, "/users/list");
    // A non-administrator also gets a session and the redirect to the page asked for.
    EXPECT_EQ(OpenSession(ReferenceServer::kAlice, "/import", &location).empty(), false);
    EXPECT_EQ(location, "/import");

    // The note address arrives escaped, with the customer escaped once more inside it.
    std::string next = Escape("note?im=23&customerId=" + Escape("张三"));
    // The server adds the leading slash that the escaped next value lacks.
    EXPECT_FALSE(OpenSession(ReferenceServer::kAlice, next, &location).empty());
    // (The HTTP library's client hands Location over percent-decoded.)
    EXPECT_EQ(location, "/note?im=23&customerId=张三");

    // A copy of a real account with a wrong password, so only the password check can refuse it.
    ReferenceAccount intruder = ReferenceServer::kAlice;
    intruder.password = "guess";
    auto refused = client.GetRaw("/url?" + ServerClient::CommonQuery(intruder) + "&next=/users/list");
    ASSERT_TRUE(refused);
    // A refusal is an ordinary 200 page asking the user to log in, not an error status, and it
    // sets no cookie.
    EXPECT_EQ(refused->status, 200);
    EXPECT_FALSE(refused->has_header("Set-Cookie"));
    EXPECT_TRUE(Contains(refused->body, "请先登录"));

    // An address starting with "//" would send the browser to another host. It is refused with
    // 400, and no Location header is returned.
    auto elsewhere = client.GetRaw("/url?" + ServerClient::CommonQuery(ReferenceServer::kAlice) +
                                   "&next=" + Escape("//elsewhere.example/x"));
    ASSERT_TRUE(elsewhere);
    EXPECT_EQ(elsewhere->status, 400);
    EXPECT_FALSE(elsewhere->has_header("Location"));

    // A well-formed session id that the server never issued gets the "login expired" page, not the
    // list.
    auto noSession = GetPage("/users/list", "qvsid=0123456789abcdef0123456789abcdef");
    ASSERT_TRUE(noSession);
    EXPECT_TRUE(Contains(noSession->body, "登录已过期"));
}

TEST_F(WebPages, UserManagementIsForAdministratorsAndEveryoneMayChangeTheirPassword) {
    std::string admin = OpenSession(ReferenceServer::kAdmin, "/users/list");
    auto page = GetPage("/users/list", admin);
    ASSERT_TRUE(page);
    EXPECT_TRUE(Contains(page->body, "添加用户"));
    EXPECT_TRUE(Contains(page->body, "王五"));

    // The admin flag "1" makes the new user an administrator, which the login reply confirms
    // below.
    auto added = PostPage("/users/add", admin, {{"userId", "dave"}, {"password", "dave-pw"}, {"admin", "1"}});
    ASSERT_TRUE(added);
    EXPECT_TRUE(Contains(added->body, "已添加用户 dave"));
    Reply dave = client.Login(ReferenceAccount{"dave", "acme", "dave-pw", true});
    EXPECT_EQ(dave.Value("login"), "1");
    EXPECT_EQ(dave.Value("admin"), "1");
    // A duplicate id, a blank, an '@' and an empty id are each refused; the page marks the error
    // with class "error".
    for (const char* bad : {"dave", "a b", "x@y", ""}) {
        SCOPED_TRACE(bad);
        auto refused = PostPage("/users/add", admin, {{"userId", bad}, {"password", "pw"}});
        ASSERT_TRUE(refused);
        EXPECT_TRUE(Contains(refused->body, "class=\"error\""));
    }

    std::string alice = OpenSession(ReferenceServer::kAlice, "/users/list");
    auto own = GetPage("/users/list", alice);
    // The add form is hidden from a non-administrator. Posting to the add address directly is
    // answered with 403, and that user cannot log in afterwards.
    EXPECT_FALSE(Contains(own->body, "添加用户"));
    auto notAllowed = PostPage("/users/add", alice, {{"userId", "eve"}, {"password", "pw"}});
    EXPECT_EQ(notAllowed->status, 403);
    EXPECT_EQ(client.Login(ReferenceAccount{"eve", "acme", "pw", false}).Value("login"), "0");
    // An agent cannot reset a colleague's password through the administrator's field.
    PostPage("/users/password", alice,
             {{"userId", "bob"}, {"oldpassword", "alice-pw"}, {"password", "taken"}, {"password2", "taken"}});
    // The userId field in the form is ignored for a non-administrator, so the colleague's password
    // still works.
    EXPECT_EQ(client.Login(ReferenceServer::kBob).Value("login"), "1");
    EXPECT_EQ(client.Login(ReferenceServer::kAlice).Value("login"), "0");  // her own password changed instead

    // A wrong old password is refused, and the password set in the step before stays valid.
    auto wrongOld = PostPage("/users/password", alice,
                             {{"oldpassword", "nope"}, {"password", "new-pw"}, {"password2", "new-pw"}});
    EXPECT_TRUE(Contains(wrongOld->body, "原密码错误"));
    EXPECT_EQ(client.Login(ReferenceAccount{"alice", "acme", "taken", false}).Value("login"), "1");
}

TEST_F(WebPages, ImportLoadsACsvFileIntoTheChosenKnowledgeBase) {
    // A type-1 category that differs from the CSV's "Greetings" only in letter case, to check that
    // import reuses it.
    client.AddCategory(ReferenceServer::kAdmin, 1, "greetings");
    // GBK text with a header row, quoted fields holding a comma, a line break and doubled quotes,
    // a blank line, a row with an empty reply and a row with only two columns. Two rows import
    // nothing, yet the summary reports one skipped line.
    const std::string csv = ToGbk("分类,问题,回复\r\n"
                                  "Greetings,问候,\"您好,欢迎光临\"\r\n"
                                  "物流,发货,\"第一行\n第二行 \"\"引号\"\"\"\r\n"
                                  "\r\n"
                                  "物流,没有回复的一行,\r\n"
                                  "物流,只有两列\r\n");
    // The multipart form carries a plain "type" field that chooses the knowledge base, and the
    // file itself under "csv".
    auto upload = [&](const std::string& cookie, const std::string& type) {
        httplib::MultipartFormDataItems items{{"type", type, "", ""}, {"csv", csv, "kb.csv", "text/csv"}};
        return client.Http().Post("/import", httplib::Headers{{"Cookie", cookie}}, items);
    };

    std::string admin = OpenSession(ReferenceServer::kAdmin, "/import");
    auto result = upload(admin, "1");
    ASSERT_TRUE(result);
    // Expected: one new category (物流), three replies, one skipped line.
    EXPECT_TRUE(Contains(result->body, "新建分类 1 个，导入回复 3 条，跳过 1 行")) << result->body;
    // The result page also carries the qvClose(1) call for the program.
    EXPECT_TRUE(Contains(result->body, "qvClose(1)"));

    Reply list = client.List(ReferenceServer::kBob, 1, kEpoch);
    ASSERT_EQ(list.Categories().size(), 2u);  // "Greetings" joined the existing "greetings"
    ASSERT_EQ(list.Answers().size(), 3u);
    EXPECT_EQ(list.Answers()[0].text, "您好,欢迎光临");
    EXPECT_EQ(list.Answers()[0].question, "问候");
    // The quoted field keeps its line break, and each doubled quote became one quote.
    EXPECT_EQ(list.Answers()[1].text, "第一行\n第二行 \"引号\"");
    // With only two columns the second one is the reply text and the question stays empty.
    EXPECT_EQ(list.Answers()[2].text, "只有两列");
    EXPECT_EQ(list.Answers()[2].question, "");

    std::string alice = OpenSession(ReferenceServer::kAlice, "/import");
    // A non-administrator may not import into type 1: the request gets 403 and the type-1 count
    // stays at three. Importing into type 2 works, and List shows those rows to her but not to the
    // other agent.
    auto refused = upload(alice, "1");
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->status, 403);
    EXPECT_EQ(client.List(ReferenceServer::kBob, 1, kEpoch).Answers().size(), 3u);
    ASSERT_TRUE(upload(alice, "2"));
    EXPECT_EQ(client.List(ReferenceServer::kAlice, 2, kEpoch).Answers().size(), 3u);
    EXPECT_TRUE(client.List(ReferenceServer::kBob, 2, kEpoch).Answers().empty());
}

TEST_F(WebPages, NotesAreSharedWithinTheCompanyAndThePageFollowsTheCustomer) {
    std::string alice = OpenSession(ReferenceServer::kAlice, "/note");
    // The note text holds HTML tags to check output escaping. Saving answers with a 303 redirect
    // back to the page of the same customer.
    auto saved = PostPage("/note", alice, {{"im", "23"}, {"customerId", "张三"}, {"text", "<b>老客户</b>"}});
    ASSERT_TRUE(saved);
    EXPECT_EQ(saved->status, 303);
    EXPECT_EQ(saved->get_header_value("Location"), "/note?im=23&customerId=张三");

    std::string bob = OpenSession(ReferenceServer::kBob, "/note");
    // The customer id arrives percent-encoded as UTF-8, as a browser sends it.
    auto page = GetPage("/note?im=23&customerId=%E5%BC%A0%E4%B8%89", bob);
    ASSERT_TRUE(page);
    // The stored tags are shown escaped as entities and never raw.
    EXPECT_TRUE(Contains(page->body, "&lt;b&gt;老客户&lt;/b&gt;"));
    EXPECT_FALSE(Contains(page->body, "<b>老客户"));
    // The page script provides changeCustomer for the program and calls
    // window.external.doRefresh().
    EXPECT_TRUE(Contains(page->body, "function changeCustomer(customerId, password, im)"));
    EXPECT_TRUE(Contains(page->body, "window.external.doRefresh()"));

    std::string carol = OpenSession(ReferenceServer::kCarol, "/note");
    // The third account does not see the note, and neither does the same customer under another im
    // value.
    EXPECT_FALSE(Contains(GetPage("/note?im=23&customerId=%E5%BC%A0%E4%B8%89", carol)->body, "老客户"));
    EXPECT_FALSE(Contains(GetPage("/note?im=10&customerId=%E5%BC%A0%E4%B8%89", bob)->body, "老客户"));
    // Without a session the page still answers changeCustomer, with "error" so that it is reloaded.
    auto expired = GetPage("/note?im=23&customerId=x", "");
    EXPECT_TRUE(Contains(expired->body, "return \"error\""));
}

TEST_F(WebPages, SignUpCreatesACompanyAndHandsTheCredentialsToTheProgram) {
    auto form = client.Http().Get("/user/showCreateCompany/");
    ASSERT_TRUE(form);
    // The sign-up form carries the sizing and closing calls for the program's window.
    EXPECT_TRUE(Contains(form->body, "qvResize(550, 550)"));
    EXPECT_TRUE(Contains(form->body, "qvClose(2)"));

    // The password holds a quote, a closing script tag and a non-ASCII character, to check how it
    // is written into the page's script.
    const std::string password = "p\"w</script>密";
    auto created = client.Http().Post(
        "/user/createCompany",
        httplib::Params{{"company", "initech"}, {"name", "Initech"}, {"password", password}, {"password2", password}});
    ASSERT_TRUE(created);
    EXPECT_TRUE(Contains(created->body, "qvStartLogin(\"admin@initech\", \"p\\u0022w\\u003C\\u002Fscript\\u003E\\u5BC6\")"))
        << created->body;
    Reply login = client.Login(ReferenceAccount{"admin", "initech", password, true});
    EXPECT_EQ(login.Value("login"), "1");
    EXPECT_EQ(login.Value("admin"), "1");

    // Each refused form shows its own message and never the qvStartLogin call that would hand
    // credentials to the program.
    struct Case {
        const char* label;
        httplib::Params fields;
        const char* error;
    } cases[] = {
        {"taken", {{"company", "initech"}, {"name", "x"}, {"password", "a"}, {"password2", "a"}}, "该公司代码已被注册"},
        {"mismatch", {{"company", "hooli"}, {"name", "x"}, {"password", "a"}, {"password2", "b"}}, "两次输入的密码不一致"},
        {"blank in id", {{"company", "ho oli"}, {"name", "x"}, {"password", "a"}, {"password2", "a"}}, "公司代码无效"},
        {"no name", {{"company", "hooli"}, {"name", ""}, {"password", "a"}, {"password2", "a"}}, "请输入公司名称"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        auto refused = client.Http().Post("/user/createCompany", c.fields);
        ASSERT_TRUE(refused);
        EXPECT_TRUE(Contains(refused->body, c.error));
        EXPECT_FALSE(Contains(refused->body, "qvStartLogin(\""));
    }
    // None of the refused attempts created the second company, so its admin cannot log in.
    EXPECT_EQ(client.Login(ReferenceAccount{"admin", "hooli", "a", true}).Value("login"), "0");
}

TEST_F(WebPages, PasswordPageNeedsTheOldPassword) {
    // This page names the account as "user@company" in a single login field and needs no session.
    auto change = [&](const std::string& old) {
        return client.Http().Post(
            "/pwd/", httplib::Params{{"login", "bob@acme"}, {"oldpassword", old}, {"password", "n"}, {"password2", "n"}});
    };
    // A wrong old password leaves the current password working.
    EXPECT_TRUE(Contains(change("wrong")->body, "登录名或原密码错误"));
    EXPECT_EQ(client.Login(ReferenceServer::kBob).Value("login"), "1");
    EXPECT_TRUE(Contains(change("bob-pw")->body, "密码已修改"));
    EXPECT_EQ(client.Login(ReferenceAccount{"bob", "acme", "n", false}).Value("login"), "1");
}

TEST_F(WebPages, PublicPagesAnswerInChinese) {
    // A null "absent" means there is no negative check. The search cases check that the entry not
    // asked for, and the raw script query, do not appear.
    struct Case {
        const char* path;
        const char* contains;
        const char* absent;
    } cases[] = {
        {"/welcome/", "qvClose(1)", nullptr},
        {"/top", "精品推荐", nullptr},
        {"/pwd/", "action=\"/pwd/\"", nullptr},
        {"/help/index.html", "使用帮助", nullptr},
        {"/toolssearch?q=%E6%8B%BC%E9%9F%B3", "拼音搜索", "快捷回复"},
        {"/voraraveruve?q=%E5%94%AE%E5%90%8E", "售后问题的处理", "常用问候语"},
        {"/toolssearch?q=%3Cscript%3E", "没有找到相关内容", "<script>"},
        {"/banner", "团队共享", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        auto page = client.Http().Get(c.path);
        ASSERT_TRUE(page);
        EXPECT_EQ(page->status, 200);
        // Every public page declares UTF-8 HTML.
        EXPECT_EQ(page->get_header_value("Content-Type"), "text/html; charset=utf-8");
        EXPECT_TRUE(Contains(page->body, c.contains));
        if (c.absent) {
            // The absent text is searched for only from the first "<body>" on, so the page must
            // contain that tag.
            EXPECT_FALSE(Contains(page->body.substr(page->body.find("<body>")), c.absent));
        }
    }
}

}  // namespace
}  // namespace qvtest
