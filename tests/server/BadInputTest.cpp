// Malformed, oversized, mis-encoded and hostile requests get a refusal reply, never a crash and
// never a change to anybody's data.
#include "ServerClient.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// Passed as lastChangeDate so that each list in these tests reaches back before every row the
// fixture or a test creates.
const char* const kEpoch = "1970-01-01 01:01:01";

// Each test gets its own ReferenceServer. SetUp gives it two public categories made by the
// administrator, each holding one answer.
class BadInput : public ::testing::Test {
protected:
    // Runs after the member initialisers, so server and client already exist here. The answer in
    // 'other' sits in a second category, so the updateorder case can name an answer that does not
    // belong to 'category'.
    void SetUp() override {
        category = client.AddCategory(admin, 1, "公共");
        answer = client.AddAnswer(admin, category, 1, "公共回复");
        other = client.AddAnswer(admin, client.AddCategory(admin, 1, "另一个"), 1, "别处的回复");
    }

    // Everything a list shows to each agent, to prove that a refused request changed nothing.
    std::string Snapshot() {
        // Concatenates whole reply bodies, so any change in any row, stamp or quick list shows up
        // as a different string.
        std::string all;
        // Covers every reference account and both list types. The true argument also asks for each
        // account's quick list.
        for (const auto& who : ReferenceServer::Accounts()) {
            for (int type : {1, 2}) {
                all += client.List(who, type, kEpoch, true).Body();
            }
        }
        return all;
    }

    // Must be declared before client, because the client's initialiser reads server.Port().
    ReferenceServer server;
    ServerClient client{server.Port()};
    const ReferenceAccount& admin = ReferenceServer::kAdmin;
    // Ids filled by SetUp. They stay 0 only if SetUp has not run.
    std::int64_t category = 0;
    std::int64_t answer = 0;
    std::int64_t other = 0;
};

TEST_F(BadInput, MalformedFieldsAreRefusedWithAMessage) {
    std::string cat = std::to_string(category);
    std::string ans = std::to_string(answer);
    // One character longer than the 10000-character answer that ProtocolStory shows being
    // accepted.
    const std::string longAnswer(10001, 'x');
    // One refused request per row. withAccount picks Post, which prefixes the account's common
    // fields, or PostRaw, which sends only the listed fields.
    struct Case {
        const char* label;
        std::string path;
        Fields fields;  // sent after the account's common fields
        bool withAccount;
    } cases[] = {
        {"no account fields", "/category/add", {{"showorder", "1"}, {"type", "1"}, {"categoryName", "x"}}, false},
        {"showorder not a number", "/category/add", {{"showorder", "1x"}, {"type", "1"}, {"categoryName", "x"}}, true},
        {"showorder too long", "/category/add",
         {{"showorder", "1234567890123456789"}, {"type", "1"}, {"categoryName", "x"}}, true},
        {"type outside 1 and 2", "/category/add", {{"showorder", "1"}, {"type", "3"}, {"categoryName", "x"}}, true},
        {"type missing", "/category/add", {{"showorder", "1"}, {"categoryName", "x"}}, true},
        {"name missing", "/category/add", {{"showorder", "1"}, {"type", "1"}}, true},
        {"name of blanks", "/category/add", {{"showorder", "1"}, {"type", "1"}, {"categoryName", "  "}}, true},
        {"name in GBK instead of UTF-8", "/category/add",
         {{"showorder", "1"}, {"type", "1"}, {"categoryName", ToGbk("分类")}}, true},
        {"name too long", "/category/add",
         {{"showorder", "1"}, {"type", "1"}, {"categoryName", std::string(101, 'n')}}, true},
        {"answer too long", "/answer/add",
         {{"categoryId", cat}, {"showorder", "1"}, {"type", "1"}, {"answer", longAnswer}, {"question", ""}, {"img", ""}},
         true},
        {"answer of blanks", "/answer/add",
         {{"categoryId", cat}, {"showorder", "1"}, {"type", "1"}, {"answer", " \r\n"}, {"question", ""}, {"img", ""}},
         true},
        {"category never uploaded", "/answer/add",
         {{"categoryId", "0"}, {"showorder", "1"}, {"type", "1"}, {"answer", "x"}, {"question", ""}, {"img", ""}}, true},
        {"unknown category", "/answer/add",
         {{"categoryId", "999999"}, {"showorder", "1"}, {"type", "1"}, {"answer", "x"}, {"question", ""}, {"img", ""}},
         true},
        {"id with SQL", "/answer/delete", {{"answerId", ans + " OR 1=1"}, {"type", "1"}}, true},
        {"negative id", "/category/delete", {{"categoryId", "-" + cat}, {"type", "1"}}, true},
        {"checksum not hexadecimal", "/answer/update",
         {{"answerId", ans}, {"categoryId", cat}, {"showorder", "1"}, {"type", "1"}, {"img", ""},
          {"imgmd5", "zz' --"}, {"answer", "x"}, {"question", ""}},
         true},
        {"answer order with a non-number", "/answer/updateorder",
         {{"type", "1"}, {"categoryId", cat}, {"answerIds", ans + ",a"}}, true},
        {"answer order with an answer of another category", "/answer/updateorder",
         {{"type", "1"}, {"categoryId", cat}, {"answerIds", std::to_string(other) + "," + ans}}, true},
        {"answer order naming an answer twice", "/answer/updateorder",
         {{"type", "1"}, {"categoryId", cat}, {"answerIds", ans + "," + ans}}, true},
        {"quick list with an unknown answer", "/answer/quickUpdate", {{"answerIds", ans + ",424242"}}, true},
        {"list date that is not a date", "/answer/list", {{"type", "1"}, {"lastChangeDate", "yesterday"}}, true},
        {"list without a date", "/answer/list", {{"type", "1"}}, true},
    };
    // Taken once, before any case runs, so that every refusal together must leave the lists
    // byte-for-byte unchanged.
    std::string before = Snapshot();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The 'no account fields' row is the only one sent without the account prefix.
        auto result = c.withAccount ? client.Post(c.path, admin, c.fields) : client.PostRaw(c.path, c.fields);
        // A missing result means the connection gave no HTTP reply at all. Being an ASSERT inside
        // the loop, it ends the whole test at the first such case.
        ASSERT_TRUE(result);
        // A refusal still comes back as HTTP 200. The refusal itself is carried in the body as
        // return -1 together with a non-empty errinfo.
        EXPECT_EQ(result->status, 200);
        Reply reply(result->body);
        ASSERT_TRUE(reply.Valid()) << result->body;
        EXPECT_EQ(reply.Return(), -1);
        EXPECT_FALSE(reply.Value("errinfo").empty());
        // Neither list data nor quick ids may appear in a refused reply.
        EXPECT_FALSE(reply.Has("cates"));
        EXPECT_FALSE(reply.Has("quickAnswerIds"));
    }
    // Compared only after all 22 cases, so a change made by any single case fails the test.
    EXPECT_EQ(Snapshot(), before);
}

// Each of the three variants changes one field of Wang's otherwise valid common fields. The
// unaltered fields are kept as a control.
TEST_F(BadInput, AccountFieldsMustBeGbkAndMatchAUser) {
    ReferenceAccount wang = ReferenceServer::kWang;
    Fields utf8Name = ServerClient::CommonFields(wang);
    // Position 0 of CommonFields holds the user name. The other variants edit positions 0 and 2 in
    // the same way.
    utf8Name[0].second = wang.user;  // the UTF-8 bytes of the name instead of its GBK bytes
    Fields brokenGbk = ServerClient::CommonFields(wang);
    brokenGbk[0].second = "\x81";  // a lead byte with nothing after it
    Fields wrongDigest = ServerClient::CommonFields(wang);
    wrongDigest[2].second = std::string(32, '0');
    Fields asWritten = ServerClient::CommonFields(wang);
    // Each variant is copied before the list fields are appended, so the originals stay untouched.
    for (const auto* fields : {&utf8Name, &brokenGbk, &wrongDigest}) {
        Fields all = *fields;
        // quickAnswer 1 asks for the quick list, so the check below proves that a refused account
        // got no quick ids either.
        all.insert(all.end(), {{"type", "2"}, {"lastChangeDate", kEpoch}, {"quickAnswer", "1"}});
        auto result = client.PostRaw("/answer/list", all);
        ASSERT_TRUE(result);
        Reply reply(result->body);
        EXPECT_EQ(reply.Return(), -1) << result->body;
        EXPECT_FALSE(reply.QuickIds().has_value());
    }
    // The control request sends the same list fields without quickAnswer. Its return of 1 shows
    // that the refusals came from the edited field alone.
    asWritten.insert(asWritten.end(), {{"type", "2"}, {"lastChangeDate", kEpoch}});
    EXPECT_EQ(Reply(client.PostRaw("/answer/list", asWritten)->body).Return(), 1);
}

// Each string is stored and listed back unchanged. The administrator's public list still holding
// the fixture's two answers shows that neither text ran as a statement.
TEST_F(BadInput, SqlMetacharactersAreStoredAsText) {
    const std::string name = "x'); DROP TABLE categories; --";
    const std::string text = "\"; DELETE FROM answers WHERE '1'='1";
    // Made as type 2 by Alice, so her type 2 list holds exactly this one category and no fixture
    // rows.
    std::int64_t cat = client.AddCategory(ReferenceServer::kAlice, 2, name);
    client.AddAnswer(ReferenceServer::kAlice, cat, 2, text, "' OR ''='");
    Reply list = client.List(ReferenceServer::kAlice, 2, kEpoch);
    ASSERT_EQ(list.Categories().size(), 1u);
    EXPECT_EQ(list.Categories()[0].name, name);
    ASSERT_EQ(list.Answers().size(), 1u);
    EXPECT_EQ(list.Answers()[0].text, text);
    EXPECT_EQ(list.Answers()[0].question, "' OR ''='");
    EXPECT_EQ(client.List(admin, 1, kEpoch).Answers().size(), 2u);
}

TEST_F(BadInput, OversizedBodiesAndUnknownPathsAreRefusedAndTheServerCarriesOn) {
    // A body of 9 MiB, sent raw with no account fields.
    std::string huge(9 * 1024 * 1024, 'a');
    auto big = client.Http().Post("/category/add", huge, "application/x-www-form-urlencoded");
    // The server refuses before reading it all; the client may see the refusal or a closed connection.
    if (big) {
        EXPECT_EQ(big->status, 413);
    }
    // 70000 characters is small enough to be read in full, so it gets the ordinary -1 refusal
    // rather than an HTTP status.
    auto tooLongField = client.Post("/category/add", admin,
                                    {{"showorder", "1"}, {"type", "1"}, {"categoryName", std::string(70000, 'x')}});
    ASSERT_TRUE(tooLongField);
    EXPECT_EQ(Reply(tooLongField->body).Return(), -1);
    auto unknown = client.Http().Get("/no/such/path");
    ASSERT_TRUE(unknown);
    EXPECT_EQ(unknown->status, 404);
    auto wrongMethod = client.Http().Get("/category/add");
    ASSERT_TRUE(wrongMethod);
    // Only requires that a GET on a POST path is not answered with 200.
    EXPECT_NE(wrongMethod->status, 200);
    // A successful login after all of the above shows that the server keeps serving.
    EXPECT_EQ(client.Login(admin).Value("login"), "1");
}

}  // namespace
}  // namespace qvtest
