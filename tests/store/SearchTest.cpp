// Search on real faq.db files whose pinyin columns were filled by the repository.
#include "store/Search.h"

#include "platform/headless/HeadlessMessageBox.h"
#include "store/FaqRepository.h"
#include "store/SearchIndex.h"
#include "store/SQLiteStatement.h"
#include "support/FaqDbFixture.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <thread>

namespace {

// The answers in the order of the two statements the search is defined by: question matches by
// sendcount, then the text matches by sendcount that were not found yet.
std::vector<int> TwoStatementOrder(sqlw::SQLiteDatabase& db, const std::wstring& keyword) {
    std::vector<int> ids;
    std::set<int> seen;
    for (const char* columns : {"Question like '%' || ?1 || '%' or QuestionPyInfo like '%' || ?1 || '%' or "
                                "QuestionShortPyInfo like '%' || ?1 || '%'",
                                "Name like '%' || ?1 || '%' or NamePyInfo like '%' || ?1 || '%' or "
                                "ShortPyInfo like '%' || ?1 || '%'"}) {
        sqlw::SQLiteStatement statement(&db);
        statement.Prepare(std::string("select * from  T_Faq_Info where ( ") + columns +
                          ")  order by sendcount desc");
        statement.BindText(1, ToUtf8(keyword));
        while (statement.FetchRow()) {
            const int id = statement.ColumnInteger("FaqId");
            if (seen.insert(id).second) {
                ids.push_back(id);
            }
        }
    }
    return ids;
}

// Every search test runs on the database itself and on the repository's index of it.
class SearchTest : public qvtest::FaqDbTest, public testing::WithParamInterface<bool> {
protected:
    SearchTest() {
        m_repo.SetDatabase(&m_db);
        m_repo.LoadKnowledgeBase();
        CategoryValues values;
        values.name = L"常用";
        m_cateId = m_repo.AddCategory(values)->id;
    }

    int Add(const std::wstring& name, const std::wstring& question = L"", int sendCount = 0) {
        AnswerValues values;
        values.parentId = m_cateId;
        values.name = name;
        values.question = question;
        const int id = m_repo.AddAnswer(values)->id;
        m_repo.ExecuteCounting("update T_Faq_Info set sendcount=" + std::to_string(sendCount) +
                               " where FaqId=" + std::to_string(id));
        return id;
    }

    SearchIndex* Index() { return GetParam() ? m_repo.Index() : nullptr; }

    std::vector<int> Find(const std::wstring& keyword) {
        // The index answers once it has read what changed (a worker may still be reading).
        if (Index()) {
            EXPECT_TRUE(Index()->Refresh());
        }
        FaqSearch search(&m_db, Index());
        search.Search(keyword);
        std::vector<int> ids;
        for (int i = 0; i < search.Count(); ++i) {
            ids.push_back(search.Answer(i)->id);
        }
        return ids;
    }

    LoginState m_login;
    FaqRepository m_repo{m_login};
    int m_cateId = 0;
};

TEST_P(SearchTest, FindsByPinyinInitialsAndFullPinyinOfTextAndQuestion) {
    const int text = Add(L"客服在线");
    const int question = Add(L"请稍等", L"找客服");
    Add(L"你好");

    // Initials and full pinyin, in any letter case; answers found by their question come first.
    const std::vector<int> expected = {question, text};
    for (const std::wstring keyword : {L"kf", L"KF", L"kefu", L"KEFU", L"KeFu", L"客服"}) {
        EXPECT_EQ(Find(keyword), expected) << testing::PrintToString(keyword);
    }
    EXPECT_EQ(Find(L"zkf"), (std::vector<int>{question}));  // initials of the whole question
}

TEST_P(SearchTest, ResultCarriesTitleKeywordAndAnswerRecords) {
    const int id = Add(L"你好，客服", L"在吗;人在吗");
    FaqSearch search(&m_db, Index());
    search.Search(L"zm");
    ASSERT_EQ(search.Count(), 1);
    EXPECT_EQ(search.Title(), L"搜索[zm]结果：(1)条");
    EXPECT_EQ(search.Keyword(), L"zm");
    const FaqInfo* answer = search.Answer(0);
    EXPECT_EQ(answer->kind, FaqKind::Answer);
    EXPECT_EQ(answer->id, id);
    EXPECT_EQ(answer->name, L"你好，客服");
    EXPECT_EQ(answer->parentId, m_cateId);
    EXPECT_EQ(answer->keywords, (std::vector<std::wstring>{L"在吗", L"人在吗"}));
    EXPECT_EQ(search.AnswerIds(), (std::vector<int>{id}));
    EXPECT_EQ(search.Answer(1), nullptr);
    EXPECT_EQ(search.Answer(-1), nullptr);
    EXPECT_EQ(search.AnswerId(1), 0);
    // Through the index the answers are the tree's own nodes.
    if (Index()) {
        EXPECT_EQ(answer, m_repo.FindAnswer(id));
    }

    // A new run replaces the result.
    search.Search(L"abc");
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.Title(), L"搜索[abc]结果：(0)条");
}

TEST_P(SearchTest, AnswersAreTreeNodesOrRecordsOfTheirRows) {
    const int kept = Add(L"客服一");
    const int deleted = Add(L"客服二");
    qvtest::ExecSql(m_path, "insert into T_Faq_Info (FaqId, Name, ShortPyInfo) values (900, '外部', 'kfwb')");
    if (Index()) {
        ASSERT_TRUE(Index()->Refresh());
    }
    FaqSearch search(&m_db, Index());
    search.Search(L"kf");
    ASSERT_EQ(search.AnswerIds(), (std::vector<int>{kept, deleted, 900}));
    // A row written behind the repository's back is read from the file.
    ASSERT_NE(search.Answer(2), nullptr);
    EXPECT_EQ(search.Answer(2)->name, L"外部");
    EXPECT_EQ(search.Answer(2)->id, 900);

    ASSERT_TRUE(m_repo.DeleteAnswer(deleted));
    EXPECT_EQ(search.Answer(0)->name, L"客服一");
    // A tree node deleted since the search is no longer listed; a record read by the search stays.
    if (Index()) {
        EXPECT_EQ(search.Answer(1), nullptr);
    } else {
        ASSERT_NE(search.Answer(1), nullptr);
        EXPECT_EQ(search.Answer(1)->name, L"客服二");
    }
}

TEST_P(SearchTest, AnswerInBothPartsIsListedOnceInQuestionPart) {
    const int textOnly = Add(L"客服热线", L"", 100);
    const int both = Add(L"客服邮箱", L"客服", 1);
    EXPECT_EQ(Find(L"kf"), (std::vector<int>{both, textOnly}));
}

TEST_P(SearchTest, EachPartBySendCountThenDatabaseOrder) {
    const int q1 = Add(L"甲", L"退款", 5);
    const int t1 = Add(L"退款一", L"", 9);
    const int q2 = Add(L"乙", L"退款", 7);
    const int t2 = Add(L"退款二", L"", 9);
    const int q3 = Add(L"丙", L"退款", 5);
    const int t3 = Add(L"退款三", L"", 10);
    const int t4 = Add(L"退款四", L"", 9);
    EXPECT_EQ(Find(L"tk"), (std::vector<int>{q2, q1, q3, t3, t1, t2, t4}));
}

TEST_P(SearchTest, KeywordIsDataNotSql) {
    const int quoted = Add(L"it's fine");
    const int percent = Add(L"打九折 10%");
    Add(L"plain");

    EXPECT_EQ(Find(L"'"), (std::vector<int>{quoted}));
    EXPECT_EQ(Find(L"it's"), (std::vector<int>{quoted}));
    EXPECT_EQ(Find(L"') or 1=1 --"), std::vector<int>{});
    // "%" and "_" keep acting as wildcards.
    EXPECT_EQ(Find(L"i_'s"), (std::vector<int>{quoted}));
    EXPECT_EQ(Find(L"djz%10"), (std::vector<int>{percent}));
    EXPECT_EQ(Find(L"nothing here"), std::vector<int>{});
    EXPECT_EQ(Find(L"").size(), 3u);
}

TEST_P(SearchTest, SameOrderAsTheTwoStatementsOnVariedRows) {
    // Upper-case letters, wildcard characters, a quote, U+FFFD, a character only GBK has, NULL
    // columns, a NUL inside a text, texts that are not well-formed UTF-8, real and NULL counts.
    const wchar_t* const texts[] = {L"客服",     L"KeFu",         L"退款_多久", L"100%好评", L"发货",
                                    L"a_b",      L"ABC",          L"快递",      L"it's",     L"\uFFFD号",
                                    L"镕",       L"款项会在1-3个工作日内原路退回。", L"我们已经为您申请退款，",
                                    L"欢迎光临本店，", L"请问有什么可以帮您的吗？"};
    constexpr int kTexts = sizeof texts / sizeof texts[0];
    std::mt19937 random(7);
    auto pick = [&](int bound) { return static_cast<int>(random() % static_cast<unsigned>(bound)); };
    {
        FaqRepository::WriteBatch batch(m_repo);
        for (int i = 0; i < 400; ++i) {
            std::wstring name = texts[pick(kTexts)];
            name += texts[pick(kTexts)];
            Add(name, pick(3) == 0 ? L"" : std::wstring(texts[pick(kTexts)]) + L" " + texts[pick(kTexts)], pick(4));
        }
    }
    qvtest::ExecSql(m_path,
                    "update T_Faq_Info set Question = NULL where FaqId % 5 = 0;"
                    "update T_Faq_Info set Question = NULL, QuestionPyInfo = NULL, QuestionShortPyInfo = NULL"
                    " where FaqId % 7 = 0;"
                    "update T_Faq_Info set sendcount = NULL where FaqId % 11 = 0;"
                    "update T_Faq_Info set sendcount = 1.5 where FaqId % 23 = 0;"
                    "update T_Faq_Info set ShortPyInfo = NULL, NamePyInfo = NULL where FaqId % 13 = 0;"
                    "update T_Faq_Info set Name = 'ab' || char(0) || 'kf' where FaqId % 17 = 0;"
                    // 款 with one continuation byte too many, an encoded surrogate, U+FFFE, an overlong
                    // letter: LIKE reads the first as another character, the others as U+FFFD.
                    "update T_Faq_Info set Name = cast(x'e6acbe80' as text) || 'kf' where FaqId % 19 = 0;"
                    "update T_Faq_Info set Question = cast(x'eda080' as text) || '号' where FaqId % 29 = 0;"
                    "update T_Faq_Info set NamePyInfo = 'z' || cast(x'efbfbe' as text) where FaqId % 31 = 0;"
                    "update T_Faq_Info set ShortPyInfo = cast(x'c1a1' as text) || 'kf' where FaqId % 37 = 0;"
                    // 款 cut after its second byte, before letters and at the end of the text.
                    "update T_Faq_Info set NamePyInfo = cast(x'e6ac' as text) || 'kf' where FaqId % 43 = 0;"
                    "update T_Faq_Info set Question = '退' || cast(x'e6ac' as text) where FaqId % 47 = 0;");

    std::vector<std::wstring> keywords = {
        // The shapes the benchmark measures.
        L"xqzj", L"kf", L"de", L"t", L"tuikuan", L"退款", L"原路退回",
        // Wildcards, a quote, letter case, nothing at all.
        L"%", L"_", L"'", L"it's", L"a_b", L"a%b", L"_%_", L"100%", L"%好", L"K%F", L"b_", L"KF", L"TuiKuan", L"",
        // A lone surrogate becomes U+FFFD; U+FFFE is read as U+FFFD too; a character only GBK has.
        L"\xD800", L"\uFFFD", L"\uFFFD号", L"\uFFFE", L"镕", L"款", L"z",
        // A NUL ends the pattern: what follows it is not looked for, and neither is the closing "%".
        std::wstring(L"kf\0x", 4), std::wstring(L"\0", 1),
        // Nothing like it, and found in no row.
        L"fh kd", L"zzz", L"ab"};
    // Pieces cut from stored texts, in whole characters.
    sqlw::SQLiteStatement rows(&m_db);
    rows.Prepare("select Question, QuestionPyInfo, QuestionShortPyInfo, Name, NamePyInfo, ShortPyInfo"
                 " from T_Faq_Info order by random()");
    const char* const columns[] = {"Question", "QuestionPyInfo", "QuestionShortPyInfo",
                                   "Name",     "NamePyInfo",     "ShortPyInfo"};
    while (keywords.size() < 200 && rows.FetchRow()) {
        const std::wstring text = FromUtf8(rows.ColumnText(columns[pick(6)]));
        if (text.empty()) {
            continue;
        }
        const size_t from = static_cast<size_t>(pick(static_cast<int>(text.size())));
        keywords.push_back(text.substr(from, 1 + static_cast<size_t>(pick(6))));
    }
    rows.Finalize();
    for (const std::wstring& keyword : keywords) {
        EXPECT_EQ(Find(keyword), TwoStatementOrder(m_db, keyword)) << testing::PrintToString(ToUtf8(keyword));
    }

    // A count SQLite sorts above every number: the index leaves that order to the database.
    m_repo.ExecuteCounting("update T_Faq_Info set sendcount = 'many' where FaqId % 41 = 0");
    for (const std::wstring keyword : {L"kf", L"退款", L"%"}) {
        EXPECT_EQ(Find(keyword), TwoStatementOrder(m_db, keyword)) << testing::PrintToString(ToUtf8(keyword));
    }
}

TEST_P(SearchTest, FollowsEveryKindOfWrite) {
    const int first = Add(L"客服一", L"", 1);
    const int second = Add(L"客服二", L"", 2);
    auto check = [&](const char* step) {
        EXPECT_EQ(Find(L"kf"), TwoStatementOrder(m_db, L"kf")) << step;
    };
    check("start");
    const int third = Add(L"客服三", L"", 0);
    check("added");
    ASSERT_TRUE(m_repo.CountAnswerSent(third));
    ASSERT_TRUE(m_repo.CountAnswerSent(third));
    ASSERT_TRUE(m_repo.CountAnswerSent(third));
    check("sent");
    AnswerValues values;
    values.parentId = m_cateId;
    values.name = L"你好";
    values.question = L"客服";
    values.showOrder = -1;
    ASSERT_TRUE(m_repo.UpdateAnswer(first, values));
    check("updated");
    ASSERT_TRUE(m_repo.DeleteAnswer(second));
    check("deleted");
    m_repo.ExecuteCounting("update T_Faq_Info set sendcount = 50 where FaqId = " + std::to_string(first));
    check("other statement");
    qvtest::ExecSql(m_path, "insert into T_Faq_Info (Name, ShortPyInfo) values ('外部', 'kfwb')");
    check("other connection");
    {
        FaqRepository::WriteBatch batch(m_repo);
        Add(L"批量客服");
        ASSERT_TRUE(m_repo.CountAnswerSent(first));
    }
    check("batch");
    ASSERT_TRUE(m_repo.DeleteCategory(m_cateId));
    check("category deleted");
    EXPECT_EQ(Find(L"kf").size(), 1u);
    m_repo.DeleteEverything();
    check("everything deleted");
    EXPECT_TRUE(Find(L"").empty());
}

INSTANTIATE_TEST_SUITE_P(DatabaseAndIndex, SearchTest, testing::Bool(),
                         [](const testing::TestParamInfo<bool>& info) { return info.param ? "Index" : "Database"; });

// Every row is read again on the index's worker; writes landing meanwhile, on this thread through
// the repository and on another thread through the same connection, must all be in the index that
// is swapped in. Searches meanwhile are the database's, just as exact.
class SearchIndexRebuildTest : public qvtest::FaqDbTest {
protected:
    SearchIndexRebuildTest() {
        m_repo.SetDatabase(&m_db);
        m_repo.LoadKnowledgeBase();
        CategoryValues category;
        category.name = L"常用";
        m_cateId = m_repo.AddCategory(category)->id;
        // Enough rows that reading them all takes a while.
        qvtest::ExecSql(m_path,
                        "with recursive n(i) as (select 1 union all select i + 1 from n where i < 30000)"
                        " insert into T_Faq_Info (Name, NamePyInfo, ShortPyInfo, Question, QuestionShortPyInfo,"
                        " ParentId, sendcount)"
                        " select case i % 3 when 0 then '客服' || i when 1 then '退款' || i else 'x' || i end,"
                        " 'kefu' || i, 'kf' || i, case when i % 4 = 0 then '退款' end,"
                        " case when i % 4 = 0 then 'tk' end, " +
                            std::to_string(m_cateId) + ", i % 7 from n");
        m_repo.LoadKnowledgeBase();
    }

    std::vector<int> Search(const std::wstring& keyword) {
        FaqSearch search(&m_db, m_repo.Index());
        search.Search(keyword);
        return search.AnswerIds();
    }

    LoginState m_login;
    FaqRepository m_repo{m_login};
    int m_cateId = 0;
};

TEST_F(SearchIndexRebuildTest, WritesLandingWhileEveryRowIsReadAgainAreKept) {
    SearchIndex& index = *m_repo.Index();
    const std::vector<std::wstring> keywords = {L"kf", L"退款", L"kfxc", L"改过"};
    bool sawWorkerRunning = false;
    for (int round = 0; round < 2; ++round) {
        // Another connection's write: the index cannot know which rows changed.
        ASSERT_TRUE(index.Refresh());
        qvtest::ExecSql(m_path, "update T_Faq_Info set sendcount = sendcount + 3 where FaqId % 50 = " +
                                    std::to_string(round));
        std::vector<int> ids;
        EXPECT_FALSE(index.Find("kf", ids)) << "the worker was not started";

        std::thread otherThread([&] {
            for (int i = 0; i < 6; ++i) {
                sqlw::SQLiteStatement statement(&m_db);
                statement.Prepare(i % 2 ? "update T_Faq_Info set sendcount = sendcount + 1 where FaqId = 7"
                                        : "insert into T_Faq_Info (Name, ShortPyInfo) values ('线程', 'kfxc')");
                statement.Run();
            }
        });
        // Rows all over the table, written a few at a time while the worker goes through them: some
        // after it read them.
        AnswerValues added;
        added.parentId = m_cateId;
        added.name = L"新的客服退款" + std::to_wstring(round);
        ASSERT_NE(m_repo.AddAnswer(added), nullptr);
        for (int k = 0; k < 5; ++k) {
            const int faqId = 2 + k * 6000 + round * 10;
            AnswerValues changed;
            changed.parentId = m_cateId;
            changed.name = L"改过的退款" + std::to_wstring(round);
            changed.question = L"客服";
            changed.showOrder = -1;
            ASSERT_TRUE(m_repo.UpdateAnswer(faqId, changed));
            ASSERT_TRUE(m_repo.CountAnswerSent(faqId + 1));
            ASSERT_TRUE(m_repo.DeleteAnswer(faqId + 2));
            // Still reading after these writes: they overlapped.
            ids.clear();
            sawWorkerRunning = sawWorkerRunning || !index.Find("kf", ids);
        }
        otherThread.join();

        for (const std::wstring& keyword : keywords) {
            EXPECT_EQ(Search(keyword), TwoStatementOrder(m_db, keyword)) << "round " << round;
        }
        ASSERT_TRUE(index.Refresh());
        for (const std::wstring& keyword : keywords) {
            ids.clear();
            ASSERT_TRUE(index.Find(ToUtf8(keyword), ids));
            EXPECT_EQ(ids, TwoStatementOrder(m_db, keyword)) << "after reading, round " << round;
        }
    }
    // Reading 30,000 rows outlasts a write; otherwise this test did not test the overlap.
    EXPECT_TRUE(sawWorkerRunning);
}

TEST(SearchWithoutDatabase, FindsNothing) {
    FaqSearch search(nullptr);
    EXPECT_EQ(search.Title(), L"");
    EXPECT_EQ(search.Answer(0), nullptr);
    search.Search(L"kf");
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.Title(), L"搜索[kf]结果：(0)条");
}

TEST(SearchOnOldLayout, DatabaseErrorsEndQuietlyWithTitle) {
    // Without the question columns one query cannot be prepared and the other cannot read its rows.
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeOldLayoutFaqDb(dir);
    qvtest::ExecSql(path,
                    "insert into T_Faq_Info (FaqId, Name, NamePyInfo, ShortPyInfo) values (4, '客服', 'kefu', 'kf')");
    sqlw::SQLiteDatabase db(path);
    platform::headless::ResetMessageBoxes();
    SearchIndex index(db);
    for (SearchIndex* through : {static_cast<SearchIndex*>(nullptr), &index}) {
        FaqSearch search(&db, through);
        search.Search(L"kf");
        EXPECT_EQ(search.Count(), 0);
        EXPECT_EQ(search.Title(), L"搜索[kf]结果：(0)条");
    }
    EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

}  // namespace
