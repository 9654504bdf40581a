// Login against the reference server: the URL, the reply, the completion and its decision.
#include "NetFixture.h"

#include <sstream>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

TEST(LoginNameTest, AdminRuleAndSplit) {
    const struct {
        std::wstring typed;
        std::wstring name;
        std::wstring user;
        std::wstring company;
    } cases[] = {
        {L"acme", L"admin@acme", L"admin", L"acme"},
        {L"alice@acme", L"alice@acme", L"alice", L"acme"},
        {L"alice@", L"alice@", L"alice", L""},
        {L"@acme", L"@acme", L"", L"acme"},
        {L"a@b@c", L"a@b@c", L"a", L"b@c"},
        {L"   ", L"admin@   ", L"admin", L"   "},
    };
    for (const auto& c : cases) {
        const std::wstring name = net::ApplyAdminRule(c.typed);
        EXPECT_EQ(name, c.name);
        std::wstring user, company;
        net::SplitLoginName(name, user, company);
        EXPECT_EQ(user, c.user);
        EXPECT_EQ(company, c.company);
    }
}

TEST(LoginUrlTest, ParametersInOrderWithGbkPasswordDigestAndNoClientId) {
    LoginState login;
    net::ServerSession session(login, {L"1.2.3.4", L"DISK", L"CLIENT"}, L"http://127.0.0.1:9");
    EXPECT_EQ(net::LoginUrl(session, L"王五@acme", L"密码五", -5),
              ToAnsi(L"http://127.0.0.1:9/login?userId=王五&companyId=acme&ver=1.2.3.4&rand=-5&diskid=DISK") +
                  "&password=" + Md5Hex(ToAnsi(L"密码五")));
}

TEST(ParseLoginReplyTest, ValuesDefaultsAndRefusals) {
    const std::wstring base = L"http://srv";
    net::LoginReply full = net::ParseLoginReply(
        "<root><login>1</login><errinfo>hi</errinfo><tip>t</tip><tipurl>tu</tipurl><hotname>H</hotname>"
        "<hoturl>http://h</hoturl><faqlog>1</faqlog><privatechangetime>2024-01-02 03:04:05</privatechangetime>"
        "<publicchangetime>2024-02-03 04:05:06</publicchangetime><admin>1</admin></root>",
        base);
    EXPECT_EQ(full.login, 1);
    EXPECT_EQ(full.errinfo, L"hi");
    EXPECT_EQ(full.tip, "t");
    EXPECT_EQ(full.tipUrl, "tu");
    EXPECT_EQ(full.hotName, L"H");
    EXPECT_EQ(full.hotUrl, L"http://h");
    EXPECT_TRUE(full.faqLog);
    EXPECT_EQ(full.privateChangeTime, L"2024-01-02 03:04:05");
    EXPECT_EQ(full.publicChangeTime, L"2024-02-03 04:05:06");
    EXPECT_TRUE(full.admin);

    net::LoginReply sparse = net::ParseLoginReply("<root><login>1x</login><faqlog>2</faqlog><admin>11</admin></root>", base);
    EXPECT_EQ(sparse.login, 1);
    EXPECT_EQ(sparse.hotName, L"精品推荐");
    EXPECT_EQ(sparse.hotUrl, L"http://srv/top");
    EXPECT_FALSE(sparse.faqLog);
    EXPECT_FALSE(sparse.admin);

    EXPECT_EQ(net::ParseLoginReply("<root/>", base).login, 0);
    for (const char* broken : {"", "<html>no</html>", "<root><login>1</login>", "\xFF\xFE<"}) {
        const net::LoginReply reply = net::ParseLoginReply(broken, base);
        EXPECT_EQ(reply.login, -1) << broken;
        EXPECT_EQ(reply.errinfo, L"");
    }
}

class LoginTest : public NetTest {
protected:
    // Every change moves the server's clock on by a second, so changes made in quick succession
    // still get distinct change times.
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(LoginTest, AcceptedLoginFillsTheSessionAndTheCommonQuery) {
    ClientMachine machine(m_server.BaseUrl());
    const LoginAttempt attempt = machine.Login(ReferenceServer::kWang);
    ASSERT_EQ(attempt.message, platform::kWmHttpGetReply);
    ASSERT_EQ(attempt.reply.login, 1);
    EXPECT_TRUE(machine.login.loggedIn);
    EXPECT_EQ(machine.login.userId, L"王五");
    EXPECT_EQ(machine.login.companyId, L"acme");
    EXPECT_FALSE(machine.login.admin);
    EXPECT_EQ(net::RecallPassword(machine.saved.storedPassword), L"密码五");
    EXPECT_EQ(machine.Session().CommonQuery(),
              ToAnsi(L"userId=王五&companyId=acme&password=") + Md5Hex(ToAnsi(L"密码五")) +
                  "&ver=1.0.0.1&diskid=0A1B2C3D4E5F&clientid=client-7");
    // Nothing local, nothing on the server: no synchronisation window.
    EXPECT_EQ(attempt.decision, net::LoginDecision::None);
}

TEST_F(LoginTest, LoggedOutCommonQueryHasOnlyTheIdentity) {
    ClientMachine machine(m_server.BaseUrl());
    EXPECT_EQ(machine.Session().CommonQuery(), "ver=1.0.0.1&diskid=0A1B2C3D4E5F&clientid=client-7");
    ASSERT_TRUE(machine.edits.QueueStartNotice());
    EXPECT_EQ(machine.queue.Take()->url,
              m_server.BaseUrl() + "/log?ver=1.0.0.1&diskid=0A1B2C3D4E5F&clientid=client-7");
}

TEST_F(LoginTest, RefusalsCarryTheServerMessage) {
    ClientMachine machine(m_server.BaseUrl());
    LoginAttempt bad = machine.Login(ReferenceServer::kAlice.Login(), "wrong");
    ASSERT_EQ(bad.message, platform::kWmHttpGetReply);
    EXPECT_NE(bad.reply.login, 1);
    EXPECT_EQ(bad.reply.errinfo, L"用户名或密码错误");
    EXPECT_FALSE(machine.login.loggedIn);

    // A company name alone logs in as its administrator; an unknown one is offered the sign-up page.
    LoginAttempt unknown = machine.Login("nosuchco", "x");
    EXPECT_NE(unknown.reply.login, 1);
    EXPECT_NE(unknown.reply.errinfo.find(L"nosuchco"), std::wstring::npos);
    EXPECT_EQ(unknown.reply.url, m_server.BaseUrl() + "/user/showCreateCompany/");
    EXPECT_NE(m_server.Trace().find("GET /login?userId=admin&companyId=nosuchco&"), std::string::npos);
}

TEST_F(LoginTest, ReplyValuesAreKeptWhateverTheReplyDecided) {
    const struct {
        const char* key;
        const char* value;
    } settings[] = {{"tip", "新功能上线"}, {"tipurl", "http://127.0.0.1:1/tip"}, {"hotname", "热门"},
                    {"hoturl", "http://127.0.0.1:1/hot"}};
    for (const auto& s : settings) {
        ASSERT_EQ(m_server.Admin({"set", s.key, s.value}), 0) << s.key;
    }
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    EXPECT_EQ(machine.login.tipText, ToAnsi(L"新功能上线"));
    EXPECT_EQ(machine.login.tipUrl, "http://127.0.0.1:1/tip");
    EXPECT_EQ(machine.login.hotName, L"热门");
    EXPECT_EQ(machine.login.hotUrl, L"http://127.0.0.1:1/hot");
    EXPECT_TRUE(machine.login.usageLogging);  // the server's default
    EXPECT_EQ(machine.login.refusalUrl, "");

    // A refusal replaces them all: its page is kept for the question, the featured page falls back.
    ASSERT_EQ(m_server.Admin({"set", "hotname", ""}), 0);
    ASSERT_EQ(m_server.Admin({"set", "faqlog", "0"}), 0);
    ASSERT_NE(machine.Login("nosuchco", "x").reply.login, 1);
    EXPECT_EQ(machine.login.refusalUrl, m_server.BaseUrl() + "/user/showCreateCompany/");
    EXPECT_EQ(machine.login.hotName, L"精品推荐");
    EXPECT_FALSE(machine.login.usageLogging);
}

TEST_F(LoginTest, TransportFailureAndAbort) {
    ClientMachine offline("http://127.0.0.1:1");
    EXPECT_EQ(offline.Login(ReferenceServer::kAlice).message, platform::kWmHttpGetFailed);

    ReferenceServer failing(ReferenceServer::Options{{"/login=500"}, "", false});
    ClientMachine machine(failing.BaseUrl());
    EXPECT_EQ(machine.Login(ReferenceServer::kAlice).message, platform::kWmHttpGetFailed);

    // An aborted request posts nothing, even when its reply arrives later.
    ReferenceServer slow(ReferenceServer::Options{{"/login=delay:300"}, "", false});
    const platform::NativeWnd window = MakeLoginWindow();
    LoginState login;
    net::ServerSession session(login, {L"1", L"D", L"C"}, FromUtf8(slow.BaseUrl()));
    auto request = net::BeginLogin(session, L"alice@acme", L"alice-pw", window, net::StartCurlHttpGet);
    ASSERT_TRUE(request);
    request->Abort();
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    request.reset();
    EXPECT_TRUE(HeadlessDesktop::EventsOf(window, KindMask(platform::headless::EventKind::Posted)).empty());
}

TEST_F(LoginTest, ChangingTheAccountClearsSyncTimesAndForeignRows) {
    ClientMachine machine(m_server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    machine.saved.lastPrivateSync = L"2024-01-01 00:00:00";
    machine.saved.lastPublicSync = L"2024-01-01 00:00:00";
    // Alice's uploaded private row, a public row of her company, and a row of another company.
    FaqInfo* alicePrivate = machine.AddLocalCategory(L"alice-private");
    machine.repository.StampCategory(alicePrivate->id, 900);
    FaqInfo* companyPublic = machine.AddLocalCategory(L"acme-public", kPublicType);
    machine.repository.StampCategory(companyPublic->id, 901);
    const int localOnly = machine.AddLocalCategory(L"local", kPublicType)->id;
    machine.repository.ExecuteCounting("insert into T_Cate_Info (Name,ParentId,ServerId,CateType,CreateUser,"
                                       "ShowOrder,remark2) values ('globex-row',0,5,1,'globex',9,'carol')");

    // The same account again keeps the sync times.
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    EXPECT_EQ(machine.saved.lastPrivateSync, L"2024-01-01 00:00:00");

    ASSERT_EQ(machine.Login(ReferenceServer::kBob).reply.login, 1);
    EXPECT_EQ(machine.saved.lastPrivateSync, L"");
    EXPECT_EQ(machine.saved.lastPublicSync, L"");
    EXPECT_EQ(machine.repository.FindCategoryByName(L"alice-private", kPrivateType), nullptr);
    EXPECT_EQ(machine.repository.FindCategoryByName(L"globex-row", kPublicType), nullptr);
    EXPECT_NE(machine.repository.FindCategoryByName(L"acme-public", kPublicType), nullptr);
    EXPECT_NE(machine.repository.FindCategory(localOnly), nullptr);
}

TEST_F(LoginTest, DecisionFollowsServerTimesLocalRowsAndAdministrator) {
    {
        // An administrator with local categories and nothing on the server: first upload.
        ClientMachine machine(m_server.BaseUrl());
        machine.WriteAsEarlierSession(ReferenceServer::kAdmin, [&] { machine.AddLocalCategory(L"mine"); });
        EXPECT_EQ(machine.Login(ReferenceServer::kAdmin).decision, net::LoginDecision::FirstUpload);
    }
    {
        // Another agent with local rows: a normal synchronisation uploads them.
        ClientMachine machine(m_server.BaseUrl());
        machine.WriteAsEarlierSession(ReferenceServer::kAlice, [&] { machine.AddLocalCategory(L"mine"); });
        EXPECT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        machine.Sync();
        // The upload changed the server after the login reported its times: one more round
        // downloads the rows back with the server's times, and then the machine is up to date.
        EXPECT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        machine.Sync();
        EXPECT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::None);
    }
    {
        // A private row written on another machine of the same agent, on a machine without one.
        ClientMachine machine(m_server.BaseUrl());
        EXPECT_EQ(machine.Login(ReferenceServer::kBob).decision, net::LoginDecision::None);
    }
    {
        // Alice's private change on the server reaches a fresh machine.
        ClientMachine machine(m_server.BaseUrl());
        EXPECT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
    }
}

}  // namespace
}  // namespace nettest
