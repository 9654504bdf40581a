// Search on real faq.db files whose pinyin columns were filled by the repository.
#include "store/Search.h"

#include "platform/headless/HeadlessMessageBox.h"
#include "store/FaqRepository.h"
#include "support/FaqDbFixture.h"

#include <gtest/gtest.h>

namespace {

class SearchTest : public qvtest::FaqDbTest {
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

    std::vector<int> Find(const std::wstring& keyword) {
        FaqSearch search(&m_db);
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

TEST_F(SearchTest, FindsByPinyinInitialsAndFullPinyinOfTextAndQuestion) {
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

TEST_F(SearchTest, ResultCarriesTitleKeywordAndAnswerRecords) {
    const int id = Add(L"你好，客服", L"在吗;人在吗");
    FaqSearch search(&m_db);
    search.Search(L"zm");
    ASSERT_EQ(search.Count(), 1);
    EXPECT_EQ(search.Title(), L"搜索[zm]结果：(1)条");
    EXPECT_EQ(search.Keyword(), L"zm");
    ASSERT_NE(search.Result(), nullptr);
    EXPECT_EQ(search.Result()->kind, FaqKind::Category);
    EXPECT_EQ(search.Result()->name, search.Title());
    const FaqInfo* answer = search.Answer(0);
    EXPECT_EQ(answer->kind, FaqKind::Answer);
    EXPECT_EQ(answer->id, id);
    EXPECT_EQ(answer->name, L"你好，客服");
    EXPECT_EQ(answer->parentId, m_cateId);
    EXPECT_EQ(answer->keywords, (std::vector<std::wstring>{L"在吗", L"人在吗"}));
    EXPECT_EQ(search.Answer(1), nullptr);
    EXPECT_EQ(search.Answer(-1), nullptr);

    // A new run replaces the result.
    search.Search(L"abc");
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.Title(), L"搜索[abc]结果：(0)条");
}

TEST_F(SearchTest, AnswerInBothPartsIsListedOnceInQuestionPart) {
    const int textOnly = Add(L"客服热线", L"", 100);
    const int both = Add(L"客服邮箱", L"客服", 1);
    EXPECT_EQ(Find(L"kf"), (std::vector<int>{both, textOnly}));
}

TEST_F(SearchTest, EachPartBySendCountThenDatabaseOrder) {
    const int q1 = Add(L"甲", L"退款", 5);
    const int t1 = Add(L"退款一", L"", 9);
    const int q2 = Add(L"乙", L"退款", 7);
    const int t2 = Add(L"退款二", L"", 9);
    const int q3 = Add(L"丙", L"退款", 5);
    const int t3 = Add(L"退款三", L"", 10);
    const int t4 = Add(L"退款四", L"", 9);
    EXPECT_EQ(Find(L"tk"), (std::vector<int>{q2, q1, q3, t3, t1, t2, t4}));
}

TEST_F(SearchTest, KeywordIsDataNotSql) {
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

TEST(SearchWithoutDatabase, FindsNothing) {
    FaqSearch search(nullptr);
    EXPECT_EQ(search.Title(), L"");
    search.Search(L"kf");
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.Title(), L"搜索[kf]结果：(0)条");
}

TEST(SearchOnOldLayout, DatabaseErrorsEndQuietlyWithTitle) {
    // Without the question columns one query cannot be prepared and the other cannot read its rows.
    qvtest::TempDir dir;
    const std::string path = qvtest::MakeOldLayoutFaqDb(dir);
    qvtest::ExecSql(path, "insert into T_Faq_Info (FaqId, Name, NamePyInfo, ShortPyInfo) values (4, '客服', 'kefu', 'kf')");
    sqlw::SQLiteDatabase db(path);
    platform::headless::ResetMessageBoxes();
    FaqSearch search(&db);
    search.Search(L"kf");
    EXPECT_EQ(search.Count(), 0);
    EXPECT_EQ(search.Title(), L"搜索[kf]结果：(0)条");
    EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
}

}  // namespace
