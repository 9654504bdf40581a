// A faq.db that does not take writes (locked by another writer, read-only, full): a synchronisation
// says so, keeps nothing half-merged, moves no download mark, and never uploads a row whose upload
// it could not record, so that no later run sends it again.
#include "NetFixture.h"

#include <sqlite3.h>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// Alice's private knowledge on the server: a category and answers long enough to need new pages.
void SeedAlice(const ReferenceServer& server) {
    ClientMachine seed(server.BaseUrl());
    ASSERT_EQ(seed.Login(ReferenceServer::kAlice).reply.login, 1);
    FaqInfo* category = seed.AddLocalCategory(L"remote");
    ASSERT_EQ(seed.edits.AddCategory(*category).result, 1);
    for (int i = 0; i < 4; ++i) {
        FaqInfo* answer = seed.AddLocalAnswer(*category, std::wstring(9000, L'长'));
        ASSERT_EQ(seed.edits.AddAnswer(*answer).result, 1);
    }
}

int Scalar(sqlw::SQLiteDatabase& db, const std::string& sql, const char* column = "n") {
    sqlw::SQLiteStatement statement(&db);
    statement.Prepare(sql);
    return statement.FetchRow() ? statement.ColumnInteger(column) : -1;
}

void Exec(sqlite3* db, const std::string& sql) { ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql; }

enum class Refusal { Locked, ReadOnly, Full };

class RefusedWritesTest : public NetTest {};

TEST_F(RefusedWritesTest, SyncReportsTheFailureAndUploadsNothingTwice) {
    const struct {
        const char* what;
        Refusal refusal;
        bool uploads;  // a full file still takes the few bytes of an upload's mark
    } cases[] = {
        {"locked by another writer", Refusal::Locked, false},
        {"read-only", Refusal::ReadOnly, false},
        {"full", Refusal::Full, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ReferenceServer server(ReferenceServer::Options{{}, "2026-01-01 08:00:00", false});
        SeedAlice(server);
        ClientMachine machine(server.BaseUrl());
        const int localId = machine.AddLocalCategory(L"written before login")->id;
        ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);

        sqlite3* other = nullptr;
        switch (c.refusal) {
        case Refusal::Locked:
            machine.db.SetBusyTimeout(50);
            ASSERT_EQ(sqlite3_open(machine.dbPath.c_str(), &other), SQLITE_OK);
            Exec(other, "BEGIN IMMEDIATE; update T_Cate_Info set Name=Name");
            break;
        case Refusal::ReadOnly:
            Exec(machine.db.Handle(), "PRAGMA query_only = 1");
            break;
        case Refusal::Full:
            Exec(machine.db.Handle(),
                 "PRAGMA max_page_count = " + std::to_string(Scalar(machine.db, "PRAGMA page_count", "page_count")));
            break;
        }
        const net::SyncResult refused = machine.Sync();
        EXPECT_FALSE(refused.privateUpToDate);
        EXPECT_TRUE(refused.privateNotStored);
        EXPECT_FALSE(refused.storeError.empty());
        EXPECT_EQ(machine.saved.lastPrivateSync, L"");
        EXPECT_EQ(refused.uploaded, c.uploads ? 1 : 0);
        EXPECT_EQ(refused.uploadFailures, c.uploads ? 0 : 1);
        EXPECT_EQ(refused.uploadsNotStored, !c.uploads);
        // Nothing of the list was kept, in the file or in the tree.
        EXPECT_EQ(machine.repository.FindCategoryByName(L"remote", kPrivateType), nullptr);
        EXPECT_EQ(Scalar(machine.db, "select count(*) as n from T_Cate_Info where ServerId > 0"), c.uploads ? 1 : 0);
        EXPECT_EQ(CountLines(server.Trace(), "POST /category/add"), 1 + (c.uploads ? 1 : 0));

        if (other) {
            Exec(other, "ROLLBACK");
            sqlite3_close(other);
        }
        Exec(machine.db.Handle(), "PRAGMA query_only = 0");
        Exec(machine.db.Handle(), "PRAGMA max_page_count = 1073741823");
        // Once the file takes writes the same download is stored, and the row goes up exactly once.
        ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        const net::SyncResult stored = machine.Sync();
        EXPECT_TRUE(stored.privateUpToDate);
        EXPECT_EQ(stored.uploaded, c.uploads ? 0 : 1);
        EXPECT_EQ(machine.saved.lastPrivateSync, machine.login.privateChangeTime);
        EXPECT_NE(machine.repository.FindCategoryByName(L"remote", kPrivateType), nullptr);
        ASSERT_NE(machine.repository.FindCategory(localId), nullptr);
        EXPECT_GT(machine.repository.FindCategory(localId)->serverId, 0);
        machine.Login(ReferenceServer::kAlice);
        EXPECT_EQ(machine.Sync().uploaded, 0);
        EXPECT_EQ(CountLines(server.Trace(), "POST /category/add"), 2);
    }
}

}  // namespace
}  // namespace nettest
