// The repository on real faq.db files: tree, writes, deletes, clean-up after login, sync checks.
#include "store/FaqRepository.h"

#include "platform/headless/HeadlessMessageBox.h"
#include "store/SQLiteStatement.h"
#include "support/FaqDbFixture.h"
#include "text/Encoding.h"

#include <sqlite3.h>

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <tuple>
#include <utility>

namespace {

using platform::headless::MessageBoxLog;

// Records what the server would be told about deleted rows.
struct RecordingSink : ServerDeleteSink {
    // (server id, type) pairs in the order the repository reports them.
    std::vector<std::pair<int, int>> categories;  // server id, type
    std::vector<std::pair<int, int>> answers;
    void CategoryDeleted(int serverId, int type) override { categories.emplace_back(serverId, type); }
    void AnswerDeleted(int serverId, int type) override { answers.emplace_back(serverId, type); }
};

// FaqDbTest supplies the open database m_db, its path m_path and its directory m_dir. The
// constructor clears the headless message-box log, so each test counts only its own boxes. It then
// wires the database and sink before the first load.
class RepositoryTest : public qvtest::FaqDbTest {
protected:
    RepositoryTest() {
        platform::headless::ResetMessageBoxes();
        m_repo.SetDatabase(&m_db);
        m_repo.SetServerDeleteSink(&m_sink);
        // Rows that tests insert later through ExecSql reach the tree only after another
        // LoadKnowledgeBase.
        m_repo.LoadKnowledgeBase();
    }

    // m_repo holds m_login by reference, so these fields take effect on the repository's next
    // call.
    void LogIn(const std::wstring& user, const std::wstring& company) {
        m_login.loggedIn = true;
        m_login.userId = user;
        m_login.companyId = company;
    }

    // Server id 0 marks a row never uploaded. Returns null when the repository refuses or the
    // insert fails.
    FaqInfo* NewCategory(const std::wstring& name, int type = kPrivateType, int serverId = 0) {
        CategoryValues values;
        values.name = name;
        values.type = type;
        values.serverId = serverId;
        return m_repo.AddCategory(values);
    }

    FaqInfo* NewAnswer(int parentId, const std::wstring& name, const std::wstring& question = L"", int serverId = 0,
                       int important = 0) {
        AnswerValues values;
        values.parentId = parentId;
        values.name = name;
        values.question = question;
        values.serverId = serverId;
        values.important = important;
        // values.type keeps its default, which the delete tests below show to be the private type.
        // The order is the next one over all answers of that type.
        values.showOrder = m_repo.NextShowOrder(FaqKind::Answer, values.type);
        return m_repo.AddAnswer(values);
    }

    // One column of every row of a query, in row order.
    std::vector<std::string> Column(const std::string& sql, const std::string& column) {
        sqlw::SQLiteStatement statement(&m_db);
        statement.Prepare(sql);
        std::vector<std::string> values;
        while (statement.FetchRow()) {
            values.push_back(statement.ColumnText(column));
        }
        return values;
    }

    int Count(const std::string& table) {
        // at(0) throws if the query returns no row.
        return std::stoi(Column("select count(*) as n from " + table, "n").at(0));
    }

    // Direct children only, in tree order.
    static std::vector<std::wstring> Names(const FaqInfo& parent) {
        std::vector<std::wstring> names;
        for (const auto& child : parent.children) {
            names.push_back(child->name);
        }
        return names;
    }

    static std::vector<int> Ids(const std::vector<FaqInfo*>& nodes) {
        std::vector<int> ids;
        for (const FaqInfo* node : nodes) {
            ids.push_back(node->id);
        }
        return ids;
    }

    // m_login and m_sink are declared before m_repo, so both exist when m_repo is built with a
    // reference to m_login.
    LoginState m_login;
    RecordingSink m_sink;
    FaqRepository m_repo{m_login};
};

TEST_F(RepositoryTest, LoadBuildsTreeIndexesAndFrequentlyUsedList) {
    // Category 4 has type 7, which is neither known type. Answer 13's parent 99 does not exist.
    // Answer 12's question is NULL. Answer 10's question mixes a full-width comma and an ASCII
    // semicolon.
    qvtest::ExecSql(m_path,
                    "insert into T_Cate_Info (CateId, Name, CateType, ShowOrder, ServerId) values"
                    " (1, '售后', 2, 2, 0), (2, '售前', 2, 1, 31), (3, '公司', 1, 1, 32), (4, '其他', 7, 3, 0);"
                    "insert into T_Faq_Info (FaqId, Name, NamePyInfo, ParentId, ShowOrder, FaqType, ServerId,"
                    " ImportantType, Question) values"
                    " (10, '第二', 'dier', 1, 2, 2, 0, 1, 'a，b;c'),"
                    " (11, '第一', 'diyi', 1, 1, 2, 41, 0, ''),"
                    " (12, '报价', 'baojia', 2, 1, 2, 42, 1, NULL),"
                    " (13, '无主', 'wuzhu', 99, 1, 2, 43, 1, '');");
    m_repo.LoadKnowledgeBase();

    // The public root's name begins with a blank.
    EXPECT_EQ(m_repo.PublicRoot().name, L" 公共分类");
    EXPECT_EQ(m_repo.PrivateRoot().name, L"个人分类");
    EXPECT_EQ(m_repo.PublicRoot().type, kPublicType);
    EXPECT_EQ(m_repo.PrivateRoot().type, kPrivateType);
    // Categories by show order under the root of their type; an unknown type counts as public.
    EXPECT_EQ(Names(m_repo.PrivateRoot()), (std::vector<std::wstring>{L"售前", L"售后"}));
    EXPECT_EQ(Names(m_repo.PublicRoot()), (std::vector<std::wstring>{L"公司", L"其他"}));
    // Answers by show order under their category.
    EXPECT_EQ(Names(*m_repo.FindCategory(1)), (std::vector<std::wstring>{L"第一", L"第二"}));
    // Both the full-width comma and the semicolon split keywords.
    EXPECT_EQ(m_repo.FindAnswer(10)->keywords, (std::vector<std::wstring>{L"a", L"b", L"c"}));
    EXPECT_TRUE(m_repo.FindAnswer(12)->question.empty());

    // An answer without its category hangs nowhere but is found by both its ids.
    ASSERT_NE(m_repo.FindAnswer(13), nullptr);
    EXPECT_EQ(m_repo.FindAnswerByServerId(43), m_repo.FindAnswer(13));

    EXPECT_EQ(m_repo.FindCategoryByServerId(31), m_repo.FindCategory(2));
    // Server id 0 is never indexed, so looking it up finds nothing.
    EXPECT_EQ(m_repo.FindCategoryByServerId(0), nullptr);
    EXPECT_EQ(m_repo.FindAnswerByServerId(41), m_repo.FindAnswer(11));
    EXPECT_EQ(m_repo.FindAnswerByServerId(0), nullptr);

    // Frequently used in load order: by category id, then show order.
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{10, 12, 13}));
}

// The tree keeps the order in which the database sorts the rows, ties and mixed types included,
// and a server id held twice finds the answer placed last.
TEST_F(RepositoryTest, LoadOrdersAnswersAsTheDatabaseSortsThem) {
    // Orders include NULL, the text '2', the real 1.5, a negative value, and ties at 3 and 5.
    // Server ids 70, 71 and 72 are each held twice, and answer 30's parent 9 does not exist.
    qvtest::ExecSql(m_path,
                    "insert into T_Cate_Info (CateId, Name, CateType, ShowOrder) values (1, 'a', 2, 1), (2, 'b', 2, 2);"
                    "insert into T_Faq_Info (FaqId, Name, ParentId, ShowOrder, FaqType, ServerId, ImportantType) values"
                    " (20, 'x', 2, 5, 2, 70, 1), (21, 'x', 1, 3, 2, 0, 1), (22, 'x', 1, 1, 2, 70, 0),"
                    " (23, 'x', 1, 3, 2, 71, 1), (24, 'x', 1, NULL, 2, 71, 0), (25, 'x', 1, '2', 2, 0, 1),"
                    " (26, 'x', 2, 5, 2, 0, 1), (27, 'x', 1, 1.5, 2, 72, 0), (28, 'x', 2, -4, 2, 72, 1),"
                    " (29, 'x', 1, 3, 2, 0, 0), (30, 'x', 9, 1, 2, 0, 1), (31, 'x', 2, 5, 2, 0, 0);");
    const std::string sorted = "select FaqId as id from T_Faq_Info";
    const std::string order = " order by ParentId,ShowOrder";
    const auto ids = [this](const std::string& sql) {
        std::vector<int> values;
        for (const std::string& text : Column(sql, "id")) {
            values.push_back(std::stoi(text));
        }
        return values;
    };
    // First with a NULL, a text and a real among the orders, then with whole numbers only (the
    // load sorts those itself), equal ones included.
    for (const char* change : {"", "update T_Faq_Info set ShowOrder = 3 where typeof(ShowOrder) <> 'integer'"}) {
        qvtest::ExecSql(m_path, change);
        m_repo.LoadKnowledgeBase();
        for (int cateId : {1, 2}) {
            std::vector<FaqInfo*> children;
            for (const auto& child : m_repo.FindCategory(cateId)->children) {
                children.push_back(child.get());
            }
            // Each category's children must come out in the same order as SQL's "order by
            // ParentId,ShowOrder" gives for that parent.
            EXPECT_EQ(Ids(children), ids(sorted + " where ParentId = " + std::to_string(cateId) + order))
                << "category " << cateId << change;
        }
        EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), ids(sorted + " where ImportantType = 1" + order)) << change;
        for (int serverId : {70, 71, 72}) {
            const std::vector<int> holders = ids(sorted + " where ServerId = " + std::to_string(serverId) + order);
            ASSERT_FALSE(holders.empty());
            // Of two rows with the same server id, the index keeps the one later in sorted order.
            EXPECT_EQ(m_repo.FindAnswerByServerId(serverId), m_repo.FindAnswer(holders.back())) << serverId << change;
        }
        // All 12 rows load, including the one whose category is missing.
        ASSERT_NE(m_repo.FindAnswer(30), nullptr);
        EXPECT_EQ(m_repo.Answers().size(), 12u);
    }
}

TEST_F(RepositoryTest, AddAnswerStoresPinyinAndOwnerAndMirrorsTheRow) {
    LogIn(L"zhang", L"acme");
    FaqInfo* category = NewCategory(L"常用");
    ASSERT_NE(category, nullptr);
    // The name mixes CJK, a full-width comma, Latin letters and a digit. The question is split at
    // its blank. Server id 77 and the important flag put the answer in both lookups and in the
    // frequently used list.
    FaqInfo* answer = NewAnswer(category->id, L"你好，客服A1", L"在吗 价格", 77, kImportant);
    ASSERT_NE(answer, nullptr);

    EXPECT_EQ(answer->keywords, (std::vector<std::wstring>{L"在吗", L"价格"}));
    EXPECT_EQ(m_repo.FindAnswer(answer->id), answer);
    EXPECT_EQ(m_repo.FindAnswerByServerId(77), answer);
    EXPECT_EQ(category->children.back().get(), answer);
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{answer->id}));

    const std::string where = " from T_Faq_Info where FaqId=" + std::to_string(answer->id);
    // Pinyin gives each CJK character as its syllable. The full-width comma is stored as '?', and
    // Latin text is lowercased: 你好，客服A1 gives nihao?kefua1, and the short form nh?kfa1 keeps only
    // the first letter of each syllable.
    EXPECT_EQ(Column("select NamePyInfo" + where, "NamePyInfo").at(0), "nihao?kefua1");
    EXPECT_EQ(Column("select ShortPyInfo" + where, "ShortPyInfo").at(0), "nh?kfa1");
    // The question's pinyin keeps the blank between its words.
    EXPECT_EQ(Column("select QuestionPyInfo" + where, "QuestionPyInfo").at(0), "zaima jiage");
    EXPECT_EQ(Column("select QuestionShortPyInfo" + where, "QuestionShortPyInfo").at(0), "zm jg");
    // CreateUser holds the company id and remark2 the user id from the login. sendcount starts at
    // 0.
    EXPECT_EQ(Column("select CreateUser" + where, "CreateUser").at(0), "acme");
    EXPECT_EQ(Column("select remark2" + where, "remark2").at(0), "zhang");
    EXPECT_EQ(Column("select sendcount" + where, "sendcount").at(0), "0");
    // "yyyy-mm-dd hh:mm:ss mmm"
    EXPECT_EQ(Column("select CreateDate" + where, "CreateDate").at(0).size(), 23u);

    // A reload gives the same node (the old one is freed by the reload).
    const int id = answer->id;
    // The earlier answer pointer is not used after this call; only the copied id is.
    m_repo.LoadKnowledgeBase();
    const FaqInfo* reloaded = m_repo.FindAnswer(id);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->name, L"你好，客服A1");
    EXPECT_EQ(reloaded->important, kImportant);
    EXPECT_EQ(reloaded->serverId, 77);
}

TEST_F(RepositoryTest, AddCategoryRefusesDuplicateNameOfSameType) {
    // On empty tables, the next order is 1 for both kinds.
    EXPECT_EQ(m_repo.NextShowOrder(FaqKind::Category, kPrivateType), 1);
    EXPECT_EQ(m_repo.NextShowOrder(FaqKind::Answer, kPrivateType), 1);

    FaqInfo* first = NewCategory(L"售后");
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->showOrder, 1);
    // A second category of the same name and type is refused before anything is written.
    EXPECT_EQ(NewCategory(L"售后"), nullptr);
    EXPECT_EQ(Count("T_Cate_Info"), 1);
    EXPECT_EQ(m_repo.PrivateRoot().children.size(), 1u);

    // The same name of the other type, or differing in letter case, is another category.
    FaqInfo* publicOne = NewCategory(L"售后", kPublicType);
    ASSERT_NE(publicOne, nullptr);
    EXPECT_EQ(publicOne->showOrder, 1);
    // Names compare case-sensitively, so "After" and "after" are both accepted.
    EXPECT_NE(NewCategory(L"After"), nullptr);
    EXPECT_NE(NewCategory(L"after"), nullptr);
    EXPECT_EQ(m_repo.FindCategoryByName(L"售后", kPublicType), publicOne);
    // The private type now holds 售后, After and after, so the next order is 3 + 1 = 4.
    EXPECT_EQ(m_repo.NextShowOrder(FaqKind::Category, kPrivateType), 4);
}

TEST_F(RepositoryTest, AnswerShowOrderCountsOverTheWholeType) {
    FaqInfo* a = NewCategory(L"a");
    FaqInfo* b = NewCategory(L"b");
    NewAnswer(a->id, L"一");
    NewAnswer(a->id, L"二");
    FaqInfo* third = NewAnswer(b->id, L"三");
    // Answer orders count across all categories of one type: two answers in a, then the first in b
    // gets 3. The public type is still at 1.
    EXPECT_EQ(third->showOrder, 3);
    EXPECT_EQ(m_repo.NextShowOrder(FaqKind::Answer, kPublicType), 1);
}

TEST(FaqInfoText, StoredTextReadsAsFromUtf8) {
    // Well-formed text of every length of character, and the malformed bytes a file may hold.
    const std::string cases[] = {"kefu",
                                 "客服 A1",
                                 "caf\xC3\xA9",
                                 "\xF0\x9F\x98\x80 emoji",
                                 std::string("ab\0cd", 5),
                                 "\xED\xA0\x80 surrogate",
                                 "\xC1\xA1 overlong",
                                 "\xE0\x80\xAF overlong",
                                 "\xE0\xA0\x80\xED\x9F\xBF\xEF\xBC\x8C edges of three bytes",
                                 "\xE6\xAC\xBE\x80 extra",
                                 "cut \xE6\xAC",
                                 "\xFF",
                                 ""};
    for (const std::string& text : cases) {
        // WideFromStored must agree with FromUtf8 on every case, including malformed sequences,
        // the embedded NUL and the empty string. PrintToString shows the bytes of a failing case.
        EXPECT_EQ(WideFromStored(text), FromUtf8(text)) << testing::PrintToString(text);
    }
}

TEST(FaqInfoKeywords, QuestionSplitsAtBlanksCommasAndSemicolons) {
    const std::pair<std::wstring, std::vector<std::wstring>> cases[] = {
        {L"退款，多久到账;怎么退 ", {L"退款", L"多久到账", L"怎么退"}},
        {L"a；b,c d", {L"a", L"b", L"c", L"d"}},
        {L" ,，;；  ", {}},
        {L"", {}},
        {L"单个", {L"单个"}},
    };
    for (const auto& [question, keywords] : cases) {
        // Empty pieces between separators are dropped, so blanks and separators alone yield no
        // keywords.
        EXPECT_EQ(SplitKeywords(question), keywords) << "question: " << testing::PrintToString(question);
    }
}

TEST_F(RepositoryTest, DeletingCategoryDeletesItsAnswersEvenWhenNotLoaded) {
    // Server id 50 marks the category as uploaded. Of its answers, one is local (0) and one
    // uploaded (51).
    FaqInfo* category = NewCategory(L"售后", kPrivateType, 50);
    const int cateId = category->id;
    NewAnswer(cateId, L"本地", L"", 0, kImportant);
    NewAnswer(cateId, L"已上传", L"", 51, kImportant);
    FaqInfo* other = NewCategory(L"其他");
    FaqInfo* kept = NewAnswer(other->id, L"保留", L"", 0, kImportant);
    // Rows that reached the file behind the tree's back.
    qvtest::ExecSql(m_path, "insert into T_Faq_Info (Name, ParentId, FaqType) values ('未加载', " +
                                std::to_string(cateId) + ", 2)");

    // The delete also removes the row inserted directly into the file, though the tree never held
    // it, as the table contents below show.
    EXPECT_TRUE(m_repo.DeleteCategory(cateId));

    EXPECT_EQ(m_repo.FindCategory(cateId), nullptr);
    EXPECT_EQ(m_repo.FindCategoryByServerId(50), nullptr);
    EXPECT_EQ(m_repo.FindAnswerByServerId(51), nullptr);
    // Of the three loaded answers, only the one in the other category remains.
    EXPECT_EQ(m_repo.Answers().size(), 1u);
    EXPECT_EQ(Names(m_repo.PrivateRoot()), (std::vector<std::wstring>{L"其他"}));
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{kept->id}));
    EXPECT_EQ(Column("select Name from T_Faq_Info", "Name"), (std::vector<std::string>{"保留"}));
    EXPECT_EQ(Count("T_Cate_Info"), 1);
    // Only rows that exist on the server are reported.
    EXPECT_EQ(m_sink.categories, (std::vector<std::pair<int, int>>{{50, kPrivateType}}));
    // The local answer and the directly inserted row have no server id, so the sink hears only of
    // 51, with its type.
    EXPECT_EQ(m_sink.answers, (std::vector<std::pair<int, int>>{{51, kPrivateType}}));

    // An unknown category id still reports success.
    EXPECT_TRUE(m_repo.DeleteCategory(12345));
}

TEST_F(RepositoryTest, DeleteAnswerLeavesTreeIndexesAndList) {
    FaqInfo* category = NewCategory(L"售后");
    FaqInfo* local = NewAnswer(category->id, L"本地", L"", 0, kImportant);
    FaqInfo* uploaded = NewAnswer(category->id, L"已上传", L"", 61, kImportant);
    const int localId = local->id;
    const int uploadedId = uploaded->id;

    // The order of deletes does not matter. Each removes the answer from the tree, both indexes,
    // the frequently used list and the file.
    EXPECT_TRUE(m_repo.DeleteAnswer(uploadedId));
    EXPECT_TRUE(m_repo.DeleteAnswer(localId));

    EXPECT_TRUE(category->children.empty());
    EXPECT_TRUE(m_repo.Answers().empty());
    EXPECT_EQ(m_repo.FindAnswerByServerId(61), nullptr);
    EXPECT_TRUE(m_repo.FrequentlyUsed().empty());
    EXPECT_EQ(Count("T_Faq_Info"), 0);
    // Only the uploaded answer is reported to the sink.
    EXPECT_EQ(m_sink.answers, (std::vector<std::pair<int, int>>{{61, kPrivateType}}));
}

TEST_F(RepositoryTest, UpdateAnswerMovesNodeRecomputesPinyinAndKeepsOrderOnMinusOne) {
    FaqInfo* from = NewCategory(L"旧");
    FaqInfo* to = NewCategory(L"新");
    NewAnswer(to->id, L"已有");
    FaqInfo* answer = NewAnswer(from->id, L"你好");
    const int id = answer->id;
    const int order = answer->showOrder;

    AnswerValues values;
    values.parentId = to->id;
    values.name = L"客服";
    values.question = L"在吗;人工";
    values.important = kImportant;
    values.updateDate = L"2024-05-06 07:08:09";
    // -1 keeps the answer's current order in the file.
    values.showOrder = -1;
    ASSERT_TRUE(m_repo.UpdateAnswer(id, values));

    EXPECT_TRUE(from->children.empty());
    // The moved node is appended after the target category's existing child.
    EXPECT_EQ(Names(*to), (std::vector<std::wstring>{L"已有", L"客服"}));
    EXPECT_EQ(answer->name, L"客服");
    EXPECT_EQ(answer->keywords, (std::vector<std::wstring>{L"在吗", L"人工"}));
    // The important flag keeps it in the frequently used list after the move.
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{id}));
    const std::string where = " from T_Faq_Info where FaqId=" + std::to_string(id);
    EXPECT_EQ(Column("select NamePyInfo" + where, "NamePyInfo").at(0), "kefu");
    EXPECT_EQ(Column("select ShortPyInfo" + where, "ShortPyInfo").at(0), "kf");
    // The question's pinyin keeps the semicolon between its words.
    EXPECT_EQ(Column("select QuestionPyInfo" + where, "QuestionPyInfo").at(0), "zaima;rengong");
    EXPECT_EQ(Column("select ShowOrder" + where, "ShowOrder").at(0), std::to_string(order));
    EXPECT_EQ(Column("select ParentId" + where, "ParentId").at(0), std::to_string(to->id));

    // Clearing the flag drops the answer from the frequently used list. An explicit order of 9 is
    // written as given.
    values.important = 0;
    values.showOrder = 9;
    ASSERT_TRUE(m_repo.UpdateAnswer(id, values));
    EXPECT_TRUE(m_repo.FrequentlyUsed().empty());
    EXPECT_EQ(Column("select ShowOrder" + where, "ShowOrder").at(0), "9");

    // The order operation clears the update date so that the next upload sends the order.
    ASSERT_TRUE(m_repo.SetAnswerOrder(id, 3));
    EXPECT_EQ(Column("select ShowOrder" + where, "ShowOrder").at(0), "3");
    EXPECT_EQ(Column("select UpdateDate" + where, "UpdateDate").at(0), "");
}

TEST_F(RepositoryTest, UpdateCategoryMovesBetweenRootsWhenTypeChanges) {
    // CreateUser below holds the company id set here at login.
    LogIn(L"li", L"acme");
    FaqInfo* category = NewCategory(L"报价");
    NewCategory(L"公司", kPublicType);
    const int id = category->id;

    CategoryValues values;
    values.name = L"价格";
    values.type = kPublicType;
    values.updateDate = L"2024-01-02 03:04:05";
    // The type change moves the node from the private root to the end of the public root.
    ASSERT_TRUE(m_repo.UpdateCategory(id, values));

    EXPECT_TRUE(m_repo.PrivateRoot().children.empty());
    EXPECT_EQ(Names(m_repo.PublicRoot()), (std::vector<std::wstring>{L"公司", L"价格"}));
    const std::string where = " from T_Cate_Info where CateId=" + std::to_string(id);
    EXPECT_EQ(Column("select Name" + where, "Name").at(0), "价格");
    EXPECT_EQ(Column("select CateType" + where, "CateType").at(0), "1");
    EXPECT_EQ(Column("select UpdateDate" + where, "UpdateDate").at(0), "2024-01-02 03:04:05");
    EXPECT_EQ(Column("select CreateUser" + where, "CreateUser").at(0), "acme");
    // The category's order of 1 is unchanged by the update.
    EXPECT_EQ(Column("select ShowOrder" + where, "ShowOrder").at(0), "1");

    values.showOrder = 5;
    ASSERT_TRUE(m_repo.UpdateCategory(id, values));
    EXPECT_EQ(Column("select ShowOrder" + where, "ShowOrder").at(0), "5");
    // The tree keeps the order the file has, so that sorting the list agrees with the next load.
    EXPECT_EQ(m_repo.FindCategory(id)->showOrder, 5);
}

TEST_F(RepositoryTest, RemoveForeignRowsKeepsOwnAndLoggedOutRows) {
    // The rows cover another company's rows, this company's public rows by another user, a
    // colleague's private rows and this agent's own rows. Logged-out rows have empty ids, one
    // answer has NULL ids, and one has an empty company and another user but server id 77.
    qvtest::ExecSql(m_path,
                    "insert into T_Cate_Info (CateId, Name, CateType, CreateUser, remark2) values"
                    " (1, '旧公司', 1, 'old''co', 'x'),"
                    " (2, '本公司公共', 1, 'new''co', 'other'),"
                    " (3, '同事私有', 2, 'new''co', 'other'),"
                    " (4, '我的私有', 2, 'new''co', 'me'),"
                    " (5, '未登录公共', 1, '', '');"
                    "insert into T_Faq_Info (FaqId, Name, FaqType, ParentId, CreateUser, remark2) values"
                    " (1, '旧公司', 1, 1, 'old''co', 'x'),"
                    " (2, '本公司公共', 1, 2, 'new''co', 'other'),"
                    " (3, '同事私有', 2, 3, 'new''co', 'other'),"
                    " (4, '我的私有', 2, 4, 'new''co', 'me'),"
                    " (5, '未登录公共', 1, 5, '', ''),"
                    " (6, '未登录私有', 2, 5, '', ''),"
                    " (7, '无主私有', 2, 5, NULL, NULL);"
                    "insert into T_Faq_Info (FaqId, Name, FaqType, ParentId, CreateUser, remark2, ServerId) values"
                    " (8, '已上传无主', 2, 5, '', 'other', 77);");
    m_repo.LoadKnowledgeBase();

    // Not logged in: nothing happens.
    EXPECT_EQ(m_repo.RemoveForeignRows(), 0);
    EXPECT_EQ(Count("T_Faq_Info"), 8);

    // A quote in the ids is data, not SQL. Private rows never uploaded and written while logged
    // out stay for the next synchronisation to upload as this agent's.
    LogIn(L"me", L"new'co");
    // Five rows go: categories 1 and 3, and answers 1, 3 and 8. Answer 8 goes despite its empty
    // company because it was uploaded under another user.
    EXPECT_EQ(m_repo.RemoveForeignRows(), 1 + 1 + 2 + 1);

    EXPECT_EQ(Column("select Name from T_Cate_Info order by CateId", "Name"),
              (std::vector<std::string>{"本公司公共", "我的私有", "未登录公共"}));
    EXPECT_EQ(Column("select Name from T_Faq_Info order by FaqId", "Name"),
              (std::vector<std::string>{"本公司公共", "我的私有", "未登录公共", "未登录私有", "无主私有"}));
    // The tree was reloaded.
    EXPECT_EQ(m_repo.Answers().size(), 5u);
    EXPECT_EQ(m_repo.FindCategory(1), nullptr);
    // A second run finds nothing left to remove.
    EXPECT_EQ(m_repo.RemoveForeignRows(), 0);
}

TEST_F(RepositoryTest, DownloadSinceAndNeedsSync) {
    m_login.publicChangeTime = L"2024-03-01 10:00:00";
    m_login.privateChangeTime = L"2024-03-01 10:00:00";
    // Nothing uploaded yet: everything is to be downloaded.
    EXPECT_EQ(m_repo.DownloadSince(true, false), L"1970-01-01 01:01:01");
    // Saved times that differ from the server's make a sync due.
    EXPECT_TRUE(m_repo.NeedsSync(L"", L""));
    // Matching times and no local-only rows mean no sync.
    EXPECT_FALSE(m_repo.NeedsSync(L"2024-03-01 10:00:00", L"2024-03-01 10:00:00"));

    // Private categories with server ids, plus a private local-only category whose later date must
    // be ignored, and a public category. There is one uploaded answer of each type.
    qvtest::ExecSql(m_path,
                    "insert into T_Cate_Info (Name, CateType, ServerId, UpdateDate) values"
                    " ('a', 2, 1, '2024-02-01 00:00:00'), ('b', 2, 2, '2024-03-01 10:00:00'),"
                    " ('local', 2, 0, '2025-01-01 00:00:00'), ('p', 1, 3, '2024-01-01 00:00:00');"
                    "insert into T_Faq_Info (Name, FaqType, ServerId, UpdateDate) values"
                    " ('x', 2, 5, '2024-02-15 00:00:00'), ('y', 1, 6, '2024-02-20 00:00:00');");
    // The local-only row's later date is ignored, so the latest mark is that of the category with
    // server id 2.
    EXPECT_EQ(m_repo.LatestUpdate(FaqKind::Category, true), L"2024-03-01 10:00:00");
    // The second argument picks the private (true) or public (false) rows.
    EXPECT_EQ(m_repo.LatestUpdate(FaqKind::Answer, false), L"2024-02-20 00:00:00");
    EXPECT_EQ(m_repo.LatestUpdate(FaqKind::Answer, true), L"2024-02-15 00:00:00");

    // Private: the newest mark equals the server's time, so only a forced download runs.
    EXPECT_EQ(m_repo.DownloadSince(true, false), L"");
    EXPECT_EQ(m_repo.DownloadSince(true, true), L"2024-03-01 10:00:00");
    // Public: behind the server, from the later of the category and answer marks.
    EXPECT_EQ(m_repo.DownloadSince(false, false), L"2024-02-20 00:00:00");

    // One never-uploaded category keeps a sync due whatever the times say.
    EXPECT_EQ(m_repo.CountLocalOnly(), 1);
    EXPECT_TRUE(m_repo.NeedsSync(L"2024-03-01 10:00:00", L"2024-03-01 10:00:00"));
    // Giving the last local-only category a server id leaves nothing to upload.
    qvtest::ExecSql(m_path, "update T_Cate_Info set ServerId = 9 where ServerId = 0");
    EXPECT_EQ(m_repo.CountLocalOnly(), 0);
    EXPECT_FALSE(m_repo.NeedsSync(L"2024-03-01 10:00:00", L"2024-03-01 10:00:00"));
    // The saved public time differs and the public rows are behind.
    EXPECT_TRUE(m_repo.NeedsSync(L"2024-02-01 00:00:00", L"2024-03-01 10:00:00"));
    // The saved private time differs but the private rows are up to date.
    EXPECT_FALSE(m_repo.NeedsSync(L"2024-03-01 10:00:00", L"2024-02-01 00:00:00"));
    // An answer with server id 0 also counts as local-only.
    qvtest::ExecSql(m_path, "insert into T_Faq_Info (Name, FaqType, ServerId) values ('new', 2, 0)");
    EXPECT_EQ(m_repo.CountLocalOnly(), 1);
}

TEST_F(RepositoryTest, ShortcutListsFromServerAndAgent) {
    FaqInfo* category = NewCategory(L"常用");
    FaqInfo* five = NewAnswer(category->id, L"五", L"", 5);
    FaqInfo* six = NewAnswer(category->id, L"六", L"", 6, kImportant);
    FaqInfo* seven = NewAnswer(category->id, L"七", L"", 7);

    // The server's order wins; unknown, empty and malformed pieces are skipped.
    ASSERT_TRUE(m_repo.ApplyServerShortcuts(L"7,,5,99,x"));
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{seven->id, five->id}));
    // An answer not named in the server's list loses its important flag in memory and in the file.
    EXPECT_EQ(six->important, 0);
    EXPECT_EQ(Column("select ServerId from T_Faq_Info where ImportantType = 1 order by ServerId", "ServerId"),
              (std::vector<std::string>{"5", "7"}));

    // SetShortcutAnswers takes local ids and replaces the whole list, in memory and in the file.
    ASSERT_TRUE(m_repo.SetShortcutAnswers({six->id}));
    EXPECT_EQ(Ids(m_repo.FrequentlyUsed()), (std::vector<int>{six->id}));
    EXPECT_EQ(Column("select ServerId from T_Faq_Info where ImportantType = 1", "ServerId"),
              (std::vector<std::string>{"6"}));

    // An empty list clears every flag.
    ASSERT_TRUE(m_repo.SetShortcutAnswers({}));
    EXPECT_TRUE(m_repo.FrequentlyUsed().empty());
    EXPECT_TRUE(Column("select FaqId from T_Faq_Info where ImportantType = 1", "FaqId").empty());
}

TEST_F(RepositoryTest, StampsAndSendCountBindTheirValues) {
    FaqInfo* category = NewCategory(L"常用");
    FaqInfo* answer = NewAnswer(category->id, L"你好");
    // Quotes in the ids must be stored as plain data.
    LogIn(L"o'neil", L"a'b");

    // Stamping writes the server id, and writes the company id to CreateUser; stamping an answer
    // also writes the user id to remark2.
    ASSERT_TRUE(m_repo.StampCategory(category->id, 70));
    ASSERT_TRUE(m_repo.StampAnswer(answer->id, 71));
    EXPECT_EQ(m_repo.FindCategoryByServerId(70), category);
    EXPECT_EQ(m_repo.FindAnswerByServerId(71), answer);
    EXPECT_EQ(Column("select CreateUser from T_Cate_Info", "CreateUser"), (std::vector<std::string>{"a'b"}));
    EXPECT_EQ(Column("select remark2 from T_Faq_Info", "remark2"), (std::vector<std::string>{"o'neil"}));
    EXPECT_EQ(Column("select ServerId from T_Faq_Info", "ServerId"), (std::vector<std::string>{"71"}));

    LogIn(L"u2", L"c2");
    // Stamping a category's answers writes the current company id to them. StampCategory without a
    // server id keeps the stored 70.
    ASSERT_TRUE(m_repo.StampAnswersOfCategory(category->id));
    ASSERT_TRUE(m_repo.StampCategory(category->id));
    EXPECT_EQ(Column("select CreateUser from T_Faq_Info", "CreateUser"), (std::vector<std::string>{"c2"}));
    EXPECT_EQ(Column("select ServerId from T_Cate_Info", "ServerId"), (std::vector<std::string>{"70"}));

    // Each call adds one to sendcount.
    ASSERT_TRUE(m_repo.CountAnswerSent(answer->id));
    ASSERT_TRUE(m_repo.CountAnswerSent(answer->id));
    EXPECT_EQ(Column("select sendcount from T_Faq_Info", "sendcount"), (std::vector<std::string>{"2"}));
}

TEST_F(RepositoryTest, FailedInsertShowsMessageAndLeavesTreeUnchanged) {
    FaqInfo* category = NewCategory(L"常用");
    // Dropping the table makes the next insert fail inside SQLite.
    qvtest::ExecSql(m_path, "drop table T_Faq_Info");

    // The failure is logged to stderr, which the test captures to check the log's first line and
    // SQLite's message.
    testing::internal::CaptureStderr();
    EXPECT_EQ(NewAnswer(category->id, L"你好"), nullptr);
    const std::string err = testing::internal::GetCapturedStderr();

    // A failed insert adds nothing to the answer list or to the category's children.
    EXPECT_TRUE(m_repo.Answers().empty());
    EXPECT_TRUE(category->children.empty());
    EXPECT_EQ(err.rfind("\nException Occured\nfile: ", 0), 0u) << err;
    EXPECT_NE(err.find("no such table: T_Faq_Info"), std::string::npos) << err;
    const auto boxes = MessageBoxLog();
    // Exactly one error box appears, with the add-answer caption and SQLite's message in its text.
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, L"添加回复出错");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Error);
    EXPECT_NE(boxes[0].text.find(L"error: no such table: T_Faq_Info"), std::wstring::npos);

    // A failed category insert shows its own caption, and the category count stays at 1.
    qvtest::ExecSql(m_path, "drop table T_Cate_Info");
    testing::internal::CaptureStderr();
    EXPECT_EQ(NewCategory(L"新"), nullptr);
    testing::internal::GetCapturedStderr();
    ASSERT_EQ(MessageBoxLog().size(), 2u);
    EXPECT_EQ(MessageBoxLog()[1].caption, L"添加回复分类出错");
    EXPECT_EQ(m_repo.Categories().size(), 1u);

    // Other statements fail quietly and report it.
    EXPECT_FALSE(m_repo.DeleteCategory(category->id));
    // The failed delete shows no box, so the count stays at 2.
    EXPECT_EQ(MessageBoxLog().size(), 2u);
}

// A write the file refuses changes nothing in memory either, and tells the server of no delete:
// the tree keeps showing what the file holds.
TEST_F(RepositoryTest, AWriteTheFileRefusesLeavesTheTreeAsTheFileIs) {
    FaqInfo* category = NewCategory(L"售后", kPrivateType, 50);
    const int cateId = category->id;
    FaqInfo* other = NewCategory(L"其他");
    const int otherId = other->id;
    const int faqId = NewAnswer(cateId, L"原文", L"问", 51, kImportant)->id;
    const int showOrder = m_repo.FindAnswer(faqId)->showOrder;
    // A snapshot of the category, the answer, the private root's children and the frequently used
    // list. A missing node reads as "gone" and zeros, so a removal would change the tuple.
    const auto tree = [&] {
        const FaqInfo* c = m_repo.FindCategory(cateId);
        const FaqInfo* a = m_repo.FindAnswer(faqId);
        return std::make_tuple(c ? c->name : L"gone", c ? c->type : 0, c ? c->showOrder : 0,
                               a ? a->name : L"gone", a ? a->parentId : 0, a ? a->showOrder : 0,
                               a ? a->important : 0, Names(m_repo.PrivateRoot()), Ids(m_repo.FrequentlyUsed()));
    };
    const auto before = tree();
    // Element 4 is the answer's parent id.
    ASSERT_EQ(std::get<4>(before), cateId);

    CategoryValues renamed;
    renamed.name = L"改名";
    renamed.type = kPublicType;
    AnswerValues moved;
    moved.parentId = otherId;
    moved.name = L"新文";
    const struct {
        const char* what;
        std::function<bool()> write;
    } cases[] = {
        {"DeleteCategory", [&] { return m_repo.DeleteCategory(cateId); }},
        {"DeleteAnswer", [&] { return m_repo.DeleteAnswer(faqId); }},
        {"SetAnswerOrder", [&] { return m_repo.SetAnswerOrder(faqId, showOrder + 7); }},
        {"SetCategoryOrder", [&] { return m_repo.SetCategoryOrder(cateId, 9); }},
        {"UpdateCategory", [&] { return m_repo.UpdateCategory(cateId, renamed); }},
        {"UpdateAnswer", [&] { return m_repo.UpdateAnswer(faqId, moved); }},
    };
    // The raw file bytes, to prove below that no refused write reached the file.
    const std::string file = m_dir.Read("faq.db");
    sqlw::SQLiteStatement readOnly(&m_db);
    // query_only makes the connection refuse every write. Each call must return false and leave
    // the tree and the sink as they were.
    readOnly.Prepare("PRAGMA query_only = 1");
    readOnly.Run();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_FALSE(c.write());
        EXPECT_EQ(tree(), before);
        EXPECT_TRUE(m_sink.categories.empty());
        EXPECT_TRUE(m_sink.answers.empty());
    }
    EXPECT_EQ(m_dir.Read("faq.db"), file);
    // The name lookup still finds the category, so neither the rename nor the delete touched the
    // name index.
    EXPECT_EQ(m_repo.FindCategoryByName(L"售后", kPrivateType), m_repo.FindCategory(cateId));

    // Once the file takes writes again, the same calls change both.
    sqlw::SQLiteStatement writable(&m_db);
    writable.Prepare("PRAGMA query_only = 0");
    writable.Run();
    EXPECT_TRUE(m_repo.SetAnswerOrder(faqId, showOrder + 7));
    EXPECT_EQ(m_repo.FindAnswer(faqId)->showOrder, showOrder + 7);
    // Deleting the category also removes its answer from memory and the file, and reports the
    // category to the sink.
    EXPECT_TRUE(m_repo.DeleteCategory(cateId));
    EXPECT_EQ(m_repo.FindCategory(cateId), nullptr);
    EXPECT_EQ(m_repo.FindAnswer(faqId), nullptr);
    EXPECT_EQ(Count("T_Faq_Info"), 0);
    EXPECT_EQ(m_sink.categories, (std::vector<std::pair<int, int>>{{50, kPrivateType}}));
}

TEST_F(RepositoryTest, DeleteEverythingEmptiesTablesAndTree) {
    FaqInfo* category = NewCategory(L"常用");
    NewAnswer(category->id, L"你好", L"", 0, kImportant);
    // No deletes are reported to the sink, though the answer is local-only and the call empties
    // both tables.
    m_repo.DeleteEverything();
    EXPECT_EQ(Count("T_Cate_Info"), 0);
    EXPECT_EQ(Count("T_Faq_Info"), 0);
    EXPECT_TRUE(m_repo.PrivateRoot().children.empty());
    EXPECT_TRUE(m_repo.Answers().empty());
    EXPECT_TRUE(m_repo.FrequentlyUsed().empty());
    EXPECT_TRUE(m_sink.answers.empty());
}

TEST_F(RepositoryTest, WriteBatchGroupsWritesIntoOneTransaction) {
    {
        // Batches nest: only the outermost one ends the transaction.
        FaqRepository::WriteBatch batch(m_repo);
        FaqInfo* category = NewCategory(L"批量");
        {
            FaqRepository::WriteBatch inner(m_repo);
            NewAnswer(category->id, L"一");
        }
        // An autocommit value of 0 means a transaction is still open.
        EXPECT_EQ(sqlite3_get_autocommit(m_db.Handle()), 0) << "the inner batch must not end the transaction";
        NewAnswer(category->id, L"二");
        // Another connection sees nothing before the batch ends.
        sqlw::SQLiteDatabase other(m_path);
        sqlw::SQLiteStatement count(&other);
        count.Prepare("select count(*) as n from T_Faq_Info");
        ASSERT_TRUE(count.FetchRow());
        EXPECT_EQ(count.ColumnInteger("n"), 0);
    }
    // Once the outer batch ends, autocommit is back on and both answers are committed.
    EXPECT_NE(sqlite3_get_autocommit(m_db.Handle()), 0);
    EXPECT_EQ(Count("T_Faq_Info"), 2);
}

TEST(RepositoryWithoutDatabase, EveryOperationIsHarmless) {
    platform::headless::ResetMessageBoxes();
    LoginState login;
    login.loggedIn = true;
    login.companyId = L"acme";
    login.privateChangeTime = L"2024-01-01 00:00:00";
    // SetDatabase is never called, so the repository works without a database.
    FaqRepository repo(login);
    RecordingSink sink;
    repo.SetServerDeleteSink(&sink);
    repo.LoadKnowledgeBase();

    CategoryValues category;
    category.name = L"a";
    AnswerValues answer;
    answer.name = L"b";
    // A batch opened without a database is harmless too.
    FaqRepository::WriteBatch batch(repo);
    EXPECT_EQ(repo.AddCategory(category), nullptr);
    EXPECT_EQ(repo.AddAnswer(answer), nullptr);
    EXPECT_FALSE(repo.UpdateCategory(1, category));
    EXPECT_FALSE(repo.UpdateAnswer(1, answer));
    EXPECT_FALSE(repo.SetAnswerOrder(1, 2));
    EXPECT_FALSE(repo.SetCategoryOrder(1, 2));
    // Deletes report success without a database, while adds return null and other writes return
    // false.
    EXPECT_TRUE(repo.DeleteCategory(1));
    EXPECT_TRUE(repo.DeleteAnswer(1));
    repo.DeleteEverything();
    EXPECT_EQ(repo.NextShowOrder(FaqKind::Answer, kPrivateType), 1);
    EXPECT_EQ(repo.CountLocalOnly(), 0);
    EXPECT_EQ(repo.LatestUpdate(FaqKind::Category, true), L"");
    EXPECT_EQ(repo.DownloadSince(true, true), L"");
    // Even empty saved times do not make a sync due.
    EXPECT_FALSE(repo.NeedsSync(L"", L""));
    EXPECT_EQ(repo.RemoveForeignRows(), 0);
    EXPECT_EQ(repo.ExecuteCounting("delete from T_Faq_Info"), 0);
    EXPECT_FALSE(repo.CountAnswerSent(1));
    EXPECT_FALSE(repo.ApplyServerShortcuts(L"1,2"));
    EXPECT_FALSE(repo.SetShortcutAnswers({1}));
    EXPECT_FALSE(repo.StampCategory(1, 2));
    EXPECT_FALSE(repo.StampAnswer(1, 2));
    EXPECT_FALSE(repo.StampAnswersOfCategory(1));
    EXPECT_TRUE(repo.PublicRoot().children.empty());
    EXPECT_TRUE(repo.Answers().empty());
    // No operation shows a message box or reports a delete to the sink.
    EXPECT_TRUE(MessageBoxLog().empty());
    EXPECT_TRUE(sink.categories.empty());
}

}  // namespace
