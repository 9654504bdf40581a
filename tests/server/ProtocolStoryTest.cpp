// The reference server through the story of one company's agents over real HTTP: logins, private
// and public rows, changes with their stamps and tombstones, quick lists, images, usage records,
// permission refusals and a restart.
#include "ServerClient.h"

#include "text/Md5.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <thread>

namespace qvtest {
namespace {

// Values sent in the type field: 1 selects the company's public rows and 2 the agent's private
// rows.
constexpr int kPublic = 1;
constexpr int kPrivate = 2;
const char* const kEpoch = "1970-01-01 01:01:01";
// The exact errinfo expected when a non-administrator changes public rows.
const char* const kAdminOnly = "只有管理员才能修改公共知识库。";

// With a fixed starting clock, the tests' comments expect each change to get the next second:
// 08:00:01, then :02, and so on.
ReferenceServer::Options Clocked() {
    ReferenceServer::Options options;
    options.clock = "2026-03-01 08:00:00";
    return options;
}

// Keeps list order, so comparing against a vector checks order as well as membership.
std::vector<std::int64_t> Ids(const std::vector<ListedAnswer>& answers) {
    std::vector<std::int64_t> ids;
    for (const auto& a : answers) {
        ids.push_back(a.id);
    }
    return ids;
}

std::vector<std::int64_t> Ids(const std::vector<ListedCategory>& categories) {
    std::vector<std::int64_t> ids;
    for (const auto& c : categories) {
        ids.push_back(c.id);
    }
    return ids;
}

// Returns a pointer to the matching element or nullptr, so callers ASSERT_NE before dereferencing
// it.
const ListedAnswer* FindAnswer(const std::vector<ListedAnswer>& answers, std::int64_t id) {
    auto it = std::find_if(answers.begin(), answers.end(), [id](const ListedAnswer& a) { return a.id == id; });
    return it == answers.end() ? nullptr : &*it;
}

// Admin, Alice and Bob share one company, while Carol is the administrator of another. The lists
// and permission cases below rely on this split.
class ProtocolStory : public ::testing::Test {
protected:
    ReferenceServer server{Clocked()};
    ServerClient client{server.Port()};
    const ReferenceAccount& admin = ReferenceServer::kAdmin;
    const ReferenceAccount& alice = ReferenceServer::kAlice;
    const ReferenceAccount& bob = ReferenceServer::kBob;
    const ReferenceAccount& carol = ReferenceServer::kCarol;

    // Call sends the account's common fields followed by these fields, and returns the parsed
    // Reply.
    Reply Change(const std::string& path, const ReferenceAccount& who, const Fields& fields) {
        return client.Call(path, who, fields);
    }
};

TEST_F(ProtocolStory, LoginChecksThePasswordDigestAndReportsTheAccount) {
    ReferenceAccount wrongPassword = alice;
    wrongPassword.password = "not-her-password";
    // Carries a company name that the server does not know; the last case expects a sign-up URL
    // for it.
    ReferenceAccount unknownCompany{"someone", "initech", "pw", false};
    ReferenceAccount companyOnly{"", "acme", "pw", false};
    struct Case {
        const char* label;
        ReferenceAccount account;
        int login;
        const char* admin;
        bool hasError;
        bool hasUrl;
    } cases[] = {
        {"administrator", admin, 1, "1", false, false},
        {"agent", alice, 1, "0", false, false},
        {"GBK name and password", ReferenceServer::kWang, 1, "0", false, false},
        {"other company's administrator", carol, 1, "1", false, false},
        {"wrong password", wrongPassword, 0, "0", true, false},
        {"unknown company offers sign-up", unknownCompany, 0, "0", true, true},
        {"empty user id", companyOnly, 0, "0", true, false},
    };
    // Even refused logins must carry every listed element.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reply reply = client.Login(c.account);
        ASSERT_TRUE(reply.Valid()) << reply.Body();
        EXPECT_EQ(reply.Value("login"), std::to_string(c.login));
        EXPECT_EQ(reply.Value("admin"), c.admin);
        EXPECT_EQ(!reply.Value("errinfo").empty(), c.hasError);
        EXPECT_EQ(!reply.Value("url").empty(), c.hasUrl);
        for (const char* element : {"tip", "tipurl", "hotname", "hoturl", "faqlog", "privatechangetime",
                                    "publicchangetime"}) {
            EXPECT_TRUE(reply.Has(element)) << element;
        }
    }
    // The sign-up URL is built from the server's own base URL.
    EXPECT_EQ(client.Login(unknownCompany).Value("url"), server.BaseUrl() + "/user/showCreateCompany/");
}

TEST_F(ProtocolStory, ChangeTimesAreTheNewestChangeOfEachKnowledgeBase) {
    // A fresh server has no change in either knowledge base, so both times are empty strings.
    Reply fresh = client.Login(admin);
    EXPECT_EQ(fresh.Value("privatechangetime"), "");
    EXPECT_EQ(fresh.Value("publicchangetime"), "");

    client.AddCategory(admin, kPublic, "公共");    // 08:00:01
    client.AddCategory(alice, kPrivate, "私人");   // 08:00:02
    client.AddCategory(carol, kPublic, "globex");  // 08:00:03, another company

    // Public times are per company: Bob sees the administrator's :01, and Carol sees only her own
    // company's :03. Private times are per agent, so only Alice has :02.
    struct Expect {
        const ReferenceAccount* who;
        const char* privateTime;
        const char* publicTime;
    } expectations[] = {
        {&admin, "", "2026-03-01 08:00:01"},
        {&alice, "2026-03-01 08:00:02", "2026-03-01 08:00:01"},
        {&bob, "", "2026-03-01 08:00:01"},
        {&carol, "", "2026-03-01 08:00:03"},
    };
    for (const auto& e : expectations) {
        SCOPED_TRACE(e.who->Login());
        Reply reply = client.Login(*e.who);
        EXPECT_EQ(reply.Value("privatechangetime"), e.privateTime);
        EXPECT_EQ(reply.Value("publicchangetime"), e.publicTime);
    }
}

TEST_F(ProtocolStory, EachAgentListsTheCompanysPublicRowsAndOnlyTheirOwnPrivateRows) {
    // Quotes, angle brackets, ampersands, the sequence ]]>, CR LF and tabs must all survive a
    // round trip through the XML list.
    const std::string catName = "常用 <问候> & \"引号\"";
    const std::string text = "第一行\r\n第二行 ]]> & <b>";
    const std::string question = "问\"题\"\n第二行\t制表";
    std::int64_t pub = client.AddCategory(admin, kPublic, catName);
    std::int64_t a1 = client.AddAnswer(admin, pub, kPublic, text, question);
    std::int64_t a2 = client.AddAnswer(admin, pub, kPublic, "再见", "", 2);
    std::int64_t q = client.AddCategory(alice, kPrivate, "alice 的分类");
    std::int64_t b1 = client.AddAnswer(alice, q, kPrivate, "alice 的回复");
    std::int64_t r = client.AddCategory(bob, kPrivate, "bob 的分类");
    std::int64_t c1 = client.AddAnswer(bob, r, kPrivate, "bob 的回复");
    std::int64_t g = client.AddCategory(carol, kPublic, "globex 公共");

    // Expected ids are in list order. The administrator's private list is empty, and Carol sees
    // only her company's category g, which has no answers.
    struct Case {
        const ReferenceAccount* who;
        int type;
        std::vector<std::int64_t> categories;
        std::vector<std::int64_t> answers;
    } cases[] = {
        {&alice, kPublic, {pub}, {a1, a2}},  {&bob, kPublic, {pub}, {a1, a2}},  {&alice, kPrivate, {q}, {b1}},
        {&bob, kPrivate, {r}, {c1}},         {&admin, kPrivate, {}, {}},        {&carol, kPublic, {g}, {}},
        {&carol, kPrivate, {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.who->Login() + " type " + std::to_string(c.type));
        Reply list = client.List(*c.who, c.type, kEpoch);
        ASSERT_TRUE(list.Valid()) << list.Body();
        EXPECT_EQ(Ids(list.Categories()), c.categories);
        EXPECT_EQ(Ids(list.Answers()), c.answers);
    }

    // Texts with markup characters, line breaks and tabs come back exactly as they were sent.
    Reply list = client.List(bob, kPublic, kEpoch);
    ASSERT_EQ(list.Categories().size(), 1u);
    EXPECT_EQ(list.Categories()[0].name, catName);
    const ListedAnswer* first = FindAnswer(list.Answers(), a1);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->text, text);
    EXPECT_EQ(first->question, question);
    EXPECT_EQ(first->categoryId, pub);
    EXPECT_EQ(first->delFlag, 0);

    // Control characters that XML cannot carry are left out of the list, which stays well-formed.
    std::int64_t bell = client.AddAnswer(admin, pub, kPublic, "叮\x07咚\x0b!");
    Reply withControls = client.List(bob, kPublic, kEpoch);
    ASSERT_TRUE(withControls.Valid()) << withControls.Body();
    ASSERT_NE(FindAnswer(withControls.Answers(), bell), nullptr);
    EXPECT_EQ(FindAnswer(withControls.Answers(), bell)->text, "叮咚!");
}

// Four threads each add 10 answers through their own ServerClient, so 40 ids must come back, all
// distinct and none 0.
TEST_F(ProtocolStory, ConcurrentChangesAllLandWithDistinctIds) {
    std::int64_t cat = client.AddCategory(alice, kPrivate, "并发");
    std::vector<std::vector<std::int64_t>> ids(4);
    std::vector<std::thread> agents;
    for (size_t t = 0; t < ids.size(); ++t) {
        // t is captured by value because the loop variable moves on. ids is captured by reference,
        // which stays valid because every thread is joined below, and each thread writes only to
        // its own ids[t].
        agents.emplace_back([&, t] {
            ServerClient own(server.Port());
            for (int i = 0; i < 10; ++i) {
                ids[t].push_back(own.AddAnswer(alice, cat, kPrivate, "回复 " + std::to_string(t) + "-" + std::to_string(i)));
            }
        });
    }
    for (auto& agent : agents) {
        agent.join();
    }
    std::set<std::int64_t> distinct;
    for (const auto& list : ids) {
        distinct.insert(list.begin(), list.end());
    }
    EXPECT_EQ(distinct.size(), 40u);
    EXPECT_EQ(distinct.count(0), 0u);
    EXPECT_EQ(client.List(alice, kPrivate, kEpoch).Answers().size(), 40u);
}

TEST_F(ProtocolStory, ChangesAreStampedAndListedFromADateWithTombstones) {
    std::int64_t cat = client.AddCategory(admin, kPublic, "物流");        // :01
    std::int64_t a1 = client.AddAnswer(admin, cat, kPublic, "一", "", 1);  // :02
    std::int64_t a2 = client.AddAnswer(admin, cat, kPublic, "二", "", 2);  // :03
    std::int64_t a3 = client.AddAnswer(admin, cat, kPublic, "三", "", 3);  // :04

    // From :03 on: the two newer answers, and their category although it is older.
    Reply since = client.List(bob, kPublic, "2026-03-01 08:00:03");
    EXPECT_EQ(Ids(since.Answers()), (std::vector<std::int64_t>{a2, a3}));
    EXPECT_EQ(Ids(since.Categories()), (std::vector<std::int64_t>{cat}));
    // The client's own stamps carry milliseconds; they count to the second.
    EXPECT_EQ(Ids(client.List(bob, kPublic, "2026-03-01 08:00:04 512").Answers()), (std::vector<std::int64_t>{a3}));
    EXPECT_TRUE(client.List(bob, kPublic, "2026-03-01 08:00:05").Answers().empty());

    // This update is the fifth change, so it is stamped :05. A showorder of -1 keeps the answer's
    // order of 1.
    Reply updated = Change("/answer/update", admin,
                           {{"answerId", std::to_string(a1)}, {"categoryId", std::to_string(cat)}, {"showorder", "-1"},
                            {"type", "1"}, {"img", ""}, {"imgmd5", ""}, {"answer", "一(改)"}, {"question", "问一"}});
    ASSERT_EQ(updated.Return(), 1) << updated.Body();
    EXPECT_EQ(updated.Value("updatetime"), "2026-03-01 08:00:05");
    Reply afterUpdate = client.List(bob, kPublic, "2026-03-01 08:00:05");
    ASSERT_EQ(afterUpdate.Answers().size(), 1u);
    EXPECT_EQ(afterUpdate.Answers()[0].text, "一(改)");
    EXPECT_EQ(afterUpdate.Answers()[0].question, "问一");
    EXPECT_EQ(afterUpdate.Answers()[0].showOrder, 1);  // -1 keeps the order


    // The order of a category's answers: positions from 1 in the order given; an answer the client
    // never uploaded (id 0) takes its place in the count.
    Reply order = Change("/answer/updateorder", admin,
                         {{"type", "1"}, {"categoryId", std::to_string(cat)},
                          {"answerIds", std::to_string(a3) + ",0," + std::to_string(a1) + "," + std::to_string(a2)}});
    ASSERT_EQ(order.Return(), 1) << order.Body();
    ASSERT_EQ(Change("/answer/showorder", admin, {{"showorder", "9"}, {"type", "1"}, {"answerId", std::to_string(a2)}})
                  .Return(),
              1);
    ASSERT_EQ(
        Change("/category/showorder", admin, {{"showorder", "4"}, {"type", "1"}, {"categoryId", std::to_string(cat)}})
            .Return(),
        1);
    Reply all = client.List(bob, kPublic, kEpoch);
    ASSERT_EQ(all.Categories().size(), 1u);
    EXPECT_EQ(all.Categories()[0].showOrder, 4);
    EXPECT_EQ(FindAnswer(all.Answers(), a3)->showOrder, 1);
    EXPECT_EQ(FindAnswer(all.Answers(), a1)->showOrder, 3);
    EXPECT_EQ(FindAnswer(all.Answers(), a2)->showOrder, 9);

    // Deleting an answer, then the category: both reach a list as rows with delflag 1.
    Reply deleted = Change("/answer/delete", admin, {{"answerId", std::to_string(a2)}, {"type", "1"}});
    ASSERT_EQ(deleted.Return(), 1);
    // A list from the deletion stamp holds only the deleted answer, marked with delflag 1.
    Reply tomb = client.List(bob, kPublic, deleted.Value("updatetime"));
    ASSERT_EQ(tomb.Answers().size(), 1u);
    EXPECT_EQ(tomb.Answers()[0].id, a2);
    EXPECT_EQ(tomb.Answers()[0].delFlag, 1);

    Reply catDeleted = Change("/category/delete", admin, {{"categoryId", std::to_string(cat)}, {"type", "1"}});
    ASSERT_EQ(catDeleted.Return(), 1);
    // Deleting the category also tombstones its remaining answers. They come back as a3 and a1, in
    // their orders 1 and 3.
    Reply gone = client.List(bob, kPublic, catDeleted.Value("updatetime"));
    ASSERT_EQ(gone.Categories().size(), 1u);
    EXPECT_EQ(gone.Categories()[0].delFlag, 1);
    EXPECT_EQ(Ids(gone.Answers()), (std::vector<std::int64_t>{a3, a1}));
    for (const auto& a : gone.Answers()) {
        EXPECT_EQ(a.delFlag, 1);
    }
    // The public change time becomes the stamp of the category deletion.
    EXPECT_EQ(client.Login(bob).Value("publicchangetime"), catDeleted.Value("updatetime"));
    // A deleted row cannot be changed again.
    EXPECT_EQ(Change("/answer/delete", admin, {{"answerId", std::to_string(a1)}, {"type", "1"}}).Return(), -1);
}

TEST_F(ProtocolStory, AddRepliesCarryNewServerIds) {
    // The name "a&b=c" checks that form-encoded ampersands and equals signs are stored as text. As
    // the first change, this add is stamped :01.
    Reply cat = Change("/category/add", alice, {{"showorder", "1"}, {"type", "2"}, {"categoryName", "a&b=c"}});
    ASSERT_EQ(cat.Return(), 1);
    EXPECT_GT(cat.ServerId(), 0);
    EXPECT_EQ(cat.Value("updatetime"), "2026-03-01 08:00:01");
    Reply answer = Change("/answer/add", alice,
                          {{"categoryId", std::to_string(cat.ServerId())}, {"showorder", "1"}, {"type", "2"},
                           {"answer", "x"}, {"question", ""}, {"img", ""}});
    ASSERT_EQ(answer.Return(), 1);
    EXPECT_GT(answer.ServerId(), 0);
    std::int64_t second = client.AddCategory(alice, kPrivate, "second");
    EXPECT_NE(second, cat.ServerId());
    EXPECT_EQ(client.List(alice, kPrivate, kEpoch).Categories()[0].name, "a&b=c");

    // The longest answer accepted: 10000 Chinese characters, some 90 KB once percent-encoded.
    std::string longest;
    for (int i = 0; i < 10000; ++i) {
        longest += "长";
    }
    std::int64_t id = client.AddAnswer(alice, second, kPrivate, longest);
    Reply list = client.List(alice, kPrivate, kEpoch);
    const ListedAnswer* stored = FindAnswer(list.Answers(), id);
    ASSERT_NE(stored, nullptr);
    EXPECT_EQ(stored->text, longest);
}

TEST_F(ProtocolStory, OnlyOwnersChangePrivateRowsAndOnlyAdministratorsPublicOnes) {
    std::int64_t pub = client.AddCategory(admin, kPublic, "公共");
    std::int64_t a1 = client.AddAnswer(admin, pub, kPublic, "公共回复");
    std::int64_t q = client.AddCategory(alice, kPrivate, "alice");
    std::int64_t b1 = client.AddAnswer(alice, q, kPrivate, "alice 回复");
    // Whole bodies are kept, so that the end of the test can show that no refused case changed
    // them.
    std::string adminPublic = client.List(admin, kPublic, kEpoch).Body();
    std::string alicePrivate = client.List(alice, kPrivate, kEpoch).Body();

    auto s = [](std::int64_t v) { return std::to_string(v); };
    struct Case {
        const char* label;
        const ReferenceAccount* who;
        std::string path;
        Fields fields;
        std::string error;
    } cases[] = {
        {"agent adds a public category", &alice, "/category/add",
         {{"showorder", "1"}, {"type", "1"}, {"categoryName", "x"}}, kAdminOnly},
        {"agent adds to a public category", &alice, "/answer/add",
         {{"categoryId", s(pub)}, {"showorder", "1"}, {"type", "1"}, {"answer", "x"}, {"question", ""}, {"img", ""}},
         kAdminOnly},
        {"agent updates a public answer", &alice, "/answer/update",
         {{"answerId", s(a1)}, {"categoryId", s(pub)}, {"showorder", "1"}, {"type", "1"}, {"img", ""}, {"imgmd5", ""},
          {"answer", "x"}, {"question", ""}},
         kAdminOnly},
        {"agent renames a public category", &alice, "/category/update",
         {{"categoryName", "x"}, {"showorder", "1"}, {"type", "1"}, {"categoryId", s(pub)}}, kAdminOnly},
        {"agent moves a public answer", &alice, "/answer/showorder",
         {{"showorder", "3"}, {"type", "1"}, {"answerId", s(a1)}}, kAdminOnly},
        {"agent reorders a public category", &alice, "/answer/updateorder",
         {{"type", "1"}, {"categoryId", s(pub)}, {"answerIds", s(a1)}}, kAdminOnly},
        {"agent deletes a public category", &alice, "/category/delete", {{"categoryId", s(pub)}, {"type", "1"}},
         kAdminOnly},
        {"agent turns a private category public", &alice, "/category/update",
         {{"categoryName", "alice"}, {"showorder", "1"}, {"type", "1"}, {"categoryId", s(q)}}, kAdminOnly},
        {"colleague renames a private category", &bob, "/category/update",
         {{"categoryName", "x"}, {"showorder", "1"}, {"type", "2"}, {"categoryId", s(q)}}, "分类不存在"},
        {"colleague adds to a private category", &bob, "/answer/add",
         {{"categoryId", s(q)}, {"showorder", "1"}, {"type", "2"}, {"answer", "x"}, {"question", ""}, {"img", ""}},
         "分类不存在"},
        {"colleague deletes a private answer", &bob, "/answer/delete", {{"answerId", s(b1)}, {"type", "2"}},
         "回复不存在"},
        {"administrator deletes an agent's private answer", &admin, "/answer/delete",
         {{"answerId", s(b1)}, {"type", "2"}}, "回复不存在"},
        {"colleague lists a private answer as quick reply", &bob, "/answer/quickUpdate", {{"answerIds", s(b1)}},
         "回复不存在"},
        {"other company's administrator updates", &carol, "/category/update",
         {{"categoryName", "x"}, {"showorder", "1"}, {"type", "1"}, {"categoryId", s(pub)}}, "分类不存在"},
        {"other company's administrator deletes", &carol, "/answer/delete", {{"answerId", s(a1)}, {"type", "1"}},
         "回复不存在"},
        {"other company's administrator moves an answer into its category", &admin, "/answer/update",
         {{"answerId", s(a1)}, {"categoryId", s(q)}, {"showorder", "1"}, {"type", "2"}, {"img", ""}, {"imgmd5", ""},
          {"answer", "x"}, {"question", ""}},
         "分类不存在"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        Reply reply = Change(c.path, *c.who, c.fields);
        ASSERT_TRUE(reply.Valid()) << reply.Body();
        EXPECT_EQ(reply.Return(), -1);
        EXPECT_EQ(reply.Value("errinfo"), c.error);
        // A refusal never carries a serverid.
        EXPECT_FALSE(reply.Has("serverid"));
    }
    EXPECT_EQ(client.List(admin, kPublic, kEpoch).Body(), adminPublic);
    EXPECT_EQ(client.List(alice, kPrivate, kEpoch).Body(), alicePrivate);
}

TEST_F(ProtocolStory, QuickListsBelongToEachAgent) {
    std::int64_t pub = client.AddCategory(admin, kPublic, "公共");
    std::int64_t a1 = client.AddAnswer(admin, pub, kPublic, "一");
    std::int64_t a2 = client.AddAnswer(admin, pub, kPublic, "二");
    std::int64_t q = client.AddCategory(alice, kPrivate, "alice");
    std::int64_t b1 = client.AddAnswer(alice, q, kPrivate, "alice 回复");
    auto s = [](std::int64_t v) { return std::to_string(v); };

    // The id 0 is dropped, and the repeated a2 keeps only its first place, so the stored list is
    // b1,a2,a1.
    Reply quick = Change("/answer/quickUpdate", alice, {{"answerIds", s(b1) + "," + s(a2) + ",0," + s(a1) + "," + s(a2)}});
    ASSERT_EQ(quick.Return(), 1) << quick.Body();
    // The quick list spans both knowledge bases: private b1 and public a2 and a1.
    EXPECT_EQ(client.List(alice, kPublic, kEpoch, true).QuickIds(), s(b1) + "," + s(a2) + "," + s(a1));
    // Without the quick flag the reply has no quick list at all, which differs from the empty
    // string Bob gets below.
    EXPECT_EQ(client.List(alice, kPrivate, kEpoch, false).QuickIds(), std::nullopt);
    EXPECT_EQ(client.List(bob, kPublic, kEpoch, true).QuickIds(), std::string());
    // Changing the quick list is a change of the agent's private knowledge.
    EXPECT_EQ(client.Login(alice).Value("privatechangetime"), quick.Value("updatetime"));

    // Deleting a public answer removes it from Alice's quick list.
    ASSERT_EQ(Change("/answer/delete", admin, {{"answerId", s(a2)}, {"type", "1"}}).Return(), 1);
    EXPECT_EQ(client.List(alice, kPrivate, kEpoch, true).QuickIds(), s(b1) + "," + s(a1));

    // An empty list clears it.
    ASSERT_EQ(Change("/answer/quickUpdate", alice, {}).Return(), 1);
    EXPECT_EQ(client.List(alice, kPublic, kEpoch, true).QuickIds(), std::string());
}

TEST_F(ProtocolStory, UploadedImagesAreServedUnderTheReturnedName) {
    // The length 27 is given explicitly so that the embedded zero bytes stay in the string.
    const std::string png("\x89PNG\r\n\x1a\n\0\0\0\rIHDR-some-bytes\xff\xfe", 27);
    const std::string md5 = Md5Hex(png);
    // Builds a multipart upload: the account fields, imgmd5, and an image part only when a file
    // name is given.
    auto upload = [&](const ReferenceAccount& who, const std::string& filename, const std::string& digest) {
        httplib::MultipartFormDataItems items;
        for (const auto& [name, value] : ServerClient::CommonFields(who)) {
            items.push_back({name, value, "", ""});
        }
        items.push_back({"imgmd5", digest, "", ""});
        if (!filename.empty()) {
            items.push_back({"image", png, filename, "application/octet-stream"});
        }
        auto result = client.Http().Post("/img", items);
        return Reply(result ? result->body : std::string());
    };

    // The upper-case extension is stored in lower case, so the name becomes md5 + ".png".
    Reply stored = upload(alice, md5 + ".PNG", md5);
    ASSERT_EQ(stored.Return(), 1) << stored.Body();
    const std::string name = stored.Value("image");
    EXPECT_EQ(name, md5 + ".png");
    auto fetched = client.Http().Get(("/" + name).c_str());
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->status, 200);
    EXPECT_EQ(fetched->body, png);
    EXPECT_EQ(fetched->get_header_value("Content-Type"), "image/png");

    ReferenceAccount intruder = alice;
    intruder.password = "guess";
    struct Case {
        const char* label;
        const ReferenceAccount* who;
        std::string filename;
        std::string digest;
    } refusals[] = {
        {"checksum of other bytes", &alice, "a.png", Md5Hex("other")},
        {"not a picture type", &alice, "tool.exe", md5},
        {"no image part", &alice, "", md5},
        {"wrong password", &intruder, "a.png", md5},
    };
    for (const auto& c : refusals) {
        SCOPED_TRACE(c.label);
        Reply reply = upload(*c.who, c.filename, c.digest);
        EXPECT_EQ(reply.Return(), -1) << reply.Body();
        EXPECT_FALSE(reply.Has("image"));
    }
    // Fetching a name that was never uploaded gets HTTP 404.
    auto missing = client.Http().Get(("/" + Md5Hex("never uploaded") + ".jpg").c_str());
    ASSERT_TRUE(missing);
    EXPECT_EQ(missing->status, 404);

    // The stored name is what answers carry in `img`.
    std::int64_t q = client.AddCategory(alice, kPrivate, "图片");
    // The answer carries the stored name in img. The update then also sets imgmd5, and the list
    // shows both.
    Reply added = Change("/answer/add", alice,
                         {{"categoryId", std::to_string(q)}, {"showorder", "1"}, {"type", "2"}, {"answer", "看图"},
                          {"question", ""}, {"img", name}});
    ASSERT_EQ(added.Return(), 1);
    Reply withChecksum = Change("/answer/update", alice,
                                {{"answerId", std::to_string(added.ServerId())}, {"categoryId", std::to_string(q)},
                                 {"showorder", "1"}, {"type", "2"}, {"img", name}, {"imgmd5", md5}, {"answer", "看图"},
                                 {"question", ""}});
    ASSERT_EQ(withChecksum.Return(), 1);
    Reply list = client.List(alice, kPrivate, kEpoch);
    ASSERT_EQ(list.Answers().size(), 1u);
    EXPECT_EQ(list.Answers()[0].img, name);
    EXPECT_EQ(list.Answers()[0].imgMd5, md5);
}

TEST_F(ProtocolStory, AnswerUsesAndStartNoticesAreRecorded) {
    std::int64_t pub = client.AddCategory(admin, kPublic, "公共");
    std::int64_t a1 = client.AddAnswer(admin, pub, kPublic, "一");
    std::int64_t q = client.AddCategory(bob, kPrivate, "bob");
    std::int64_t b1 = client.AddAnswer(bob, q, kPrivate, "bob 回复");

    // The start notice is a GET with no account fields.
    auto notice = client.GetRaw("/log?ver=1.0.0.1&diskid=WD-1234&clientid=c0ffee");
    ASSERT_TRUE(notice);
    EXPECT_EQ(Reply(notice->body).Return(), 1);
    // Two clicks on the same public answer are recorded as two uses.
    for (int i = 0; i < 2; ++i) {
        auto click = client.GetRaw("/app/click?" + ServerClient::CommonQuery(alice) + "&answerId=" + std::to_string(a1));
        ASSERT_TRUE(click);
        EXPECT_EQ(Reply(click->body).Return(), 1);
    }
    // Someone else's private answer is not counted.
    auto foreign = client.GetRaw("/app/click?" + ServerClient::CommonQuery(alice) + "&answerId=" + std::to_string(b1));
    ASSERT_TRUE(foreign);
    EXPECT_EQ(Reply(foreign->body).Return(), -1);

    std::string stats;
    ASSERT_EQ(server.Admin({"stats"}, &stats), 0);
    // The stats output counts one start and two uses of a1. The refused click on Bob's private
    // answer adds nothing.
    EXPECT_EQ(stats, "starts 1\nuses " + std::to_string(a1) + " 2\n");
}

TEST_F(ProtocolStory, ARestartKeepsEverything) {
    std::int64_t pub = client.AddCategory(admin, kPublic, "公共");
    std::int64_t a1 = client.AddAnswer(admin, pub, kPublic, "一");
    std::int64_t q = client.AddCategory(alice, kPrivate, "alice");
    ASSERT_EQ(client.Call("/answer/quickUpdate", alice, {{"answerIds", std::to_string(a1)}}).Return(), 1);
    Reply before = client.List(alice, kPublic, kEpoch, true);
    Reply loginBefore = client.Login(alice);

    // Stop must succeed before Start brings the server back on the same data.
    ASSERT_EQ(server.Stop(), 0);
    server.Start();
    ServerClient again(server.Port());

    // After the restart, the list body, quick list included, is identical.
    EXPECT_EQ(again.List(alice, kPublic, kEpoch, true).Body(), before.Body());
    Reply loginAfter = again.Login(alice);
    EXPECT_EQ(loginAfter.Value("login"), "1");
    EXPECT_EQ(loginAfter.Value("privatechangetime"), loginBefore.Value("privatechangetime"));
    EXPECT_EQ(loginAfter.Value("publicchangetime"), loginBefore.Value("publicchangetime"));
    // New rows get new ids and later stamps.
    Reply added = again.Call("/category/add", alice, {{"showorder", "2"}, {"type", "2"}, {"categoryName", "new"}});
    ASSERT_EQ(added.Return(), 1);
    EXPECT_GT(added.ServerId(), q);
    // Stamps have a fixed "YYYY-MM-DD hh:mm:ss" width, so comparing them as strings orders them by
    // time.
    EXPECT_GT(added.Value("updatetime"), loginBefore.Value("privatechangetime"));
}

TEST_F(ProtocolStory, ACategoryLeavingThePublicListReachesColleaguesAsADeletion) {
    std::int64_t cat = client.AddCategory(admin, kPublic, "公共");
    std::int64_t a1 = client.AddAnswer(admin, cat, kPublic, "一");
    auto s = [](std::int64_t v) { return std::to_string(v); };

    // Setting type 2 moves the public category into the administrator's private knowledge base.
    Reply moved = Change("/category/update", admin,
                         {{"categoryName", "公共"}, {"showorder", "1"}, {"type", "2"}, {"categoryId", s(cat)}});
    ASSERT_EQ(moved.Return(), 1) << moved.Body();
    const std::string when = moved.Value("updatetime");

    // Bob receives the move as a deletion of the category and its answer, both with delflag 1.
    Reply colleague = client.List(bob, kPublic, when);
    ASSERT_EQ(colleague.Categories().size(), 1u);
    EXPECT_EQ(colleague.Categories()[0].delFlag, 1);
    ASSERT_EQ(colleague.Answers().size(), 1u);
    EXPECT_EQ(colleague.Answers()[0].id, a1);
    EXPECT_EQ(colleague.Answers()[0].delFlag, 1);
    // The new owner receives it in the private list, not as a public deletion.
    EXPECT_TRUE(client.List(admin, kPublic, when).Categories().empty());
    Reply owner = client.List(admin, kPrivate, when);
    EXPECT_EQ(Ids(owner.Categories()), (std::vector<std::int64_t>{cat}));
    EXPECT_EQ(Ids(owner.Answers()), (std::vector<std::int64_t>{a1}));
    // A colleague deleting it after that deletion reached him changes nothing.
    EXPECT_EQ(Change("/category/delete", bob, {{"categoryId", s(cat)}, {"type", "1"}}).Return(), -1);

    // Moving the category back to type 1 makes it reach Bob again, with delflag 0 on the category
    // and its answer.
    Reply back = Change("/category/update", admin,
                        {{"categoryName", "公共"}, {"showorder", "1"}, {"type", "1"}, {"categoryId", s(cat)}});
    ASSERT_EQ(back.Return(), 1);
    Reply again = client.List(bob, kPublic, back.Value("updatetime"));
    ASSERT_EQ(again.Categories().size(), 1u);
    EXPECT_EQ(again.Categories()[0].delFlag, 0);
    ASSERT_EQ(again.Answers().size(), 1u);
    EXPECT_EQ(again.Answers()[0].delFlag, 0);
}

}  // namespace
}  // namespace qvtest
