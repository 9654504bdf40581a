// Data-layer initialisation against real faq.db files: missing, old layout, and one that cannot be
// migrated.
#include "app/DataLayer.h"

#include "app/AppContext.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessSystem.h"
#include "store/SQLiteDatabase.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"
#include "text/Encoding.h"

#include <gtest/gtest.h>


namespace {

std::vector<std::string> FaqColumns(sqlw::SQLiteDatabase& db) {
    return qvtest::TableColumns(db, "T_Faq_Info");
}

class DataLayerTest : public testing::Test {
protected:
    void SetUp() override {
        platform::headless::ResetMessageBoxes();
        platform::NetworkAdapter first, second;
        first.index = 7;
        first.address = {0x00, 0x11, 0x22, 0x33, 0x44, 0x55};
        second.index = 3;
        second.address = {0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF};
        platform::headless::ScriptNetworkAdapters(std::vector<platform::NetworkAdapter>{first, second});
        m_dir.Write("conf.dat", "[USER]\ntagHeight=150\nsendctrl=1\n");
        m_dir.Write("client.dat", "[CLIENT]\nclient=QV-42\n");
        m_app = std::make_unique<CAppContext>();
        m_app->m_programDir = FromUtf8(m_dir.Path());
    }

    void TearDown() override { platform::headless::ResetSystem(); }

    void ExpectFailureReported() {
        const auto boxes = platform::headless::MessageBoxLog();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, L"数据初始化失败，请检查数据文件是否完整");
        EXPECT_EQ(boxes[0].caption, L"Quorvin");
        EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Error);
        EXPECT_EQ(boxes[0].buttons, platform::MsgButtons::Ok);
    }

    qvtest::TempDir m_dir;
    std::unique_ptr<CAppContext> m_app;
};

TEST_F(DataLayerTest, MissingDatabaseIsReportedAndNotCreated) {
    EXPECT_FALSE(InitializeDataLayer(*m_app));
    ExpectFailureReported();
    EXPECT_EQ(m_app->m_database, nullptr);
    EXPECT_FALSE(m_dir.Exists("faq.db"));
    EXPECT_FALSE(m_app->RequestWorkerStarted());
    // Identity and settings are read before the database is tried.
    EXPECT_EQ(m_app->m_clientId, L"QV-42");
    EXPECT_EQ(m_app->m_machineId, L"AABBCCDDEEFF");
    EXPECT_EQ(m_app->m_tagHeight, 150);
    EXPECT_TRUE(m_app->m_sendCtrl);
    EXPECT_FALSE(m_app->m_version.empty());
}

TEST_F(DataLayerTest, OldDatabaseIsOpenedMigratedAndLoaded) {
    const std::string path = qvtest::MakeOldLayoutFaqDb(m_dir);
    qvtest::ExecSql(path, "insert into T_Cate_Info (CateId, Name, CateType, ShowOrder) values (1, '售后', 2, 1);"
                          "insert into T_Faq_Info (FaqId, Name, ParentId, FaqType, ShowOrder) values (1, '您好', 1, 2, 1);");
    EXPECT_TRUE(InitializeDataLayer(*m_app));
    EXPECT_TRUE(platform::headless::MessageBoxLog().empty());
    ASSERT_NE(m_app->m_database, nullptr);
    ASSERT_TRUE(m_app->m_database->IsOpen());
    const auto columns = FaqColumns(*m_app->m_database);
    ASSERT_GE(columns.size(), 3u);
    EXPECT_EQ(std::vector<std::string>(columns.end() - 3, columns.end()),
              (std::vector<std::string>{"QuestionPyInfo", "QuestionShortPyInfo", "Question"}));
    EXPECT_EQ(m_app->m_repository.Database(), m_app->m_database.get());
    const FaqInfo* answer = m_app->m_repository.FindAnswer(1);
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(answer->name, L"您好");
    EXPECT_TRUE(m_app->RequestWorkerStarted());
    // The session sends the identity just read.
    EXPECT_EQ(m_app->m_session.Identity().diskId, L"AABBCCDDEEFF");
    EXPECT_EQ(m_app->m_session.Identity().clientId, L"QV-42");
    // Destruction stops the worker and returns.
    m_app.reset();
}

// A table definition the migration cannot alter must not end the program: the database is dropped
// as if it were missing.
TEST_F(DataLayerTest, DatabaseThatCannotBeMigratedIsDropped) {
    const std::string path = qvtest::MakeFaqDb(m_dir);
    qvtest::ExecSql(path, "DROP TABLE T_Faq_Info; CREATE VIEW T_Faq_Info AS SELECT 1 AS FaqId;");
    EXPECT_FALSE(InitializeDataLayer(*m_app));
    ExpectFailureReported();
    EXPECT_EQ(m_app->m_database, nullptr);
    EXPECT_FALSE(m_app->RequestWorkerStarted());
}

// A file that is no database at all (its head kept, its pages overwritten) is dropped as if it were
// missing, and left as it is for whoever can rescue it.
TEST_F(DataLayerTest, FileThatIsNoDatabaseIsDroppedAndLeftAlone) {
    const std::string damaged = "SQLite format 3\nthis is not a database any more\n";
    m_dir.Write("faq.db", damaged);
    EXPECT_FALSE(InitializeDataLayer(*m_app));
    ExpectFailureReported();
    EXPECT_EQ(m_app->m_database, nullptr);
    EXPECT_FALSE(m_app->RequestWorkerStarted());
    EXPECT_EQ(m_dir.Read("faq.db"), damaged);
}

// A file damaged further in still gives what could be read, and the agent is told it is incomplete.
TEST_F(DataLayerTest, DatabaseDamagedFurtherInIsReportedAndWhatReadsIsKept) {
    qvtest::MakeFaqDbDamagedInItsAnswers(qvtest::MakeFaqDb(m_dir), 40, 2000);
    EXPECT_TRUE(InitializeDataLayer(*m_app));
    ExpectFailureReported();
    EXPECT_EQ(m_app->m_repository.Categories().size(), 40u);
    EXPECT_FALSE(m_app->m_repository.LoadError().empty());
}

}  // namespace
