// The server misbehaves (status 500, dropped connection, empty body, broken XML, slow reply): the
// client never crashes, never loses a local row, and does not believe it is up to date.
#include "NetFixture.h"

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// NetTest already supplies everything these cases need.
class FaultTest : public NetTest {};

// Puts alice's knowledge on the server from one machine.
void SeedAlice(const ReferenceServer& server) {
    // A separate machine uploads the rows, so the tested machine can only get "remote" by
    // downloading the list.
    ClientMachine seed(server.BaseUrl());
    ASSERT_EQ(seed.Login(ReferenceServer::kAlice).reply.login, 1);
    FaqInfo* category = seed.AddLocalCategory(L"remote");
    ASSERT_EQ(seed.edits.AddCategory(*category).result, 1);
    FaqInfo* answer = seed.AddLocalAnswer(*category, L"remote answer");
    ASSERT_EQ(seed.edits.AddAnswer(*answer).result, 1);
}

TEST_F(FaultTest, FailedListDownloadKeepsLocalRowsAndTheOldSyncTime) {
    const struct {
        const char* fault;
        bool merged;
    } cases[] = {
        {"/answer/list=500*1", false},
        {"/answer/list=drop*1", false},
        {"/answer/list=empty*1", false},
        {"/answer/list=badxml*1", false},
        {"/answer/list=delay:300*1", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        ReferenceServer server(ReferenceServer::Options{{c.fault}, "2026-01-01 08:00:00", false});
        SeedAlice(server);
        ClientMachine machine(server.BaseUrl());
        int localId = 0;
        // The row is written as if by an earlier session, so it is still local and due for upload
        // at the next sync.
        machine.WriteAsEarlierSession(ReferenceServer::kAlice,
                                      [&] { localId = machine.AddLocalCategory(L"local only")->id; });
        ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        const net::SyncResult result = machine.Sync();
        EXPECT_EQ(result.privateUpToDate, c.merged);
        // The sync time is stored only after a successful merge. Leaving it empty makes the next
        // login choose Sync again.
        EXPECT_EQ(machine.saved.lastPrivateSync.empty(), !c.merged);
        EXPECT_EQ(machine.repository.FindCategoryByName(L"remote", kPrivateType) != nullptr, c.merged);
        // The local row survived and was uploaded all the same.
        const FaqInfo* local = machine.repository.FindCategory(localId);
        ASSERT_NE(local, nullptr);
        // Upload does not depend on the list download: the local row got a server id even when the
        // list failed.
        EXPECT_GT(local->serverId, 0);
        if (!c.merged) {
            // The next login still wants the download, and it now succeeds.
            ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
            EXPECT_TRUE(machine.Sync().privateUpToDate);
            EXPECT_NE(machine.repository.FindCategoryByName(L"remote", kPrivateType), nullptr);
        }
    }
}

TEST_F(FaultTest, FailedAddLeavesTheRowLocalForTheNextSync) {
    // Each fault hits the first category upload once, so it fails and the retry at the next sync
    // succeeds.
    for (const char* fault : {"/category/add=500*1", "/category/add=drop*1", "/category/add=empty*1",
                              "/category/add=badxml*1"}) {
        SCOPED_TRACE(fault);
        ReferenceServer server(ReferenceServer::Options{{fault}, "2026-01-01 08:00:00", false});
        ClientMachine machine(server.BaseUrl());
        int localId = 0;
        machine.WriteAsEarlierSession(ReferenceServer::kAlice,
                                      [&] { localId = machine.AddLocalCategory(L"pending")->id; });
        ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        const net::SyncResult first = machine.Sync();
        EXPECT_EQ(first.uploaded, 0);
        EXPECT_EQ(first.uploadFailures, 1);
        ASSERT_NE(machine.repository.FindCategory(localId), nullptr);
        // A server id of zero or less marks a row that was never uploaded, so it stays queued for
        // the next sync.
        EXPECT_LE(machine.repository.FindCategory(localId)->serverId, 0);

        ASSERT_EQ(machine.Login(ReferenceServer::kAlice).decision, net::LoginDecision::Sync);
        EXPECT_EQ(machine.Sync().uploaded, 1);
        EXPECT_GT(machine.repository.FindCategory(localId)->serverId, 0);
    }
}

TEST_F(FaultTest, LoginFaults) {
    const struct {
        const char* fault;
        platform::MessageId message;
    } cases[] = {
        {"/login=500", platform::kWmHttpGetFailed},
        {"/login=drop", platform::kWmHttpGetFailed},
        {"/login=empty", platform::kWmHttpGetReply},
        {"/login=badxml", platform::kWmHttpGetReply},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fault);
        // The headless desktop is reset so each case's message comes from its own attempt.
        HeadlessDesktop::Reset();
        ReferenceServer server(ReferenceServer::Options{{c.fault}, "", false});
        ClientMachine machine(server.BaseUrl());
        const LoginAttempt attempt = machine.Login(ReferenceServer::kAlice);
        EXPECT_EQ(attempt.message, c.message);
        // A reply that is not a login reply is a refusal without a message.
        EXPECT_NE(attempt.reply.login, 1);
        EXPECT_EQ(attempt.reply.errinfo, L"");
        EXPECT_FALSE(machine.login.loggedIn);
    }
}

TEST_F(FaultTest, QueuedChangeWithABrokenReplyStampsNothing) {
    // Only the reply to the order change is broken; the login and category add succeed.
    ReferenceServer server(ReferenceServer::Options{{"/category/showorder=badxml"}, "", false});
    ClientMachine machine(server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    FaqInfo* category = machine.AddLocalCategory(L"c");
    ASSERT_EQ(machine.edits.AddCategory(*category).result, 1);
    // This blanks CreateUser and remark2 on every category, so any value seen after draining could
    // only come from handling the broken reply.
    machine.repository.ExecuteCounting("update T_Cate_Info set CreateUser='', remark2=''");
    ASSERT_TRUE(machine.edits.QueueCategoryOrder(*category));
    // DrainQueue sends the queued order change and processes its unparsable reply.
    machine.DrainQueue();
    sqlw::SQLiteStatement row(&machine.db);
    row.Prepare("select CreateUser from T_Cate_Info");
    ASSERT_TRUE(row.FetchRow());
    EXPECT_EQ(row.ColumnText("CreateUser"), "");
}

}  // namespace
}  // namespace nettest
