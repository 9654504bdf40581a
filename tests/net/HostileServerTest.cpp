// A vendor server that is broken or malicious, played by a scripted loopback server: replies that
// never end, never finish, grow without bound, nest without end, send the agent elsewhere or carry
// ids that are not ids. The client gives up, refuses, or ignores, and never crashes or loses a row.
#include "NetFixture.h"
#include "support/HostileServer.h"
#include "support/SmallStack.h"

namespace nettest {
namespace {

using qvtest::HostileConnection;
using qvtest::HostileRequest;
using qvtest::HostileServer;

std::string Headers(const std::string& more = "") {
    return "HTTP/1.1 200 OK\r\nContent-Type: text/xml\r\nConnection: close\r\n" + more + "\r\n";
}

// Short limits, so that a stalled transfer is given up within a few seconds (the transfer library
// averages the speed over several seconds); restored afterwards.
class HostileServerTest : public NetTest {
protected:
    void SetUp() override {
        NetTest::SetUp();
        m_saved = net::CurrentTransferLimits();
        net::TransferLimits limits;
        limits.connectSeconds = 5;
        limits.stallBytesPerSecond = 64;
        limits.stallSeconds = 1;
        limits.maxReplyBytes = 1024 * 1024;
        net::SetTransferLimits(limits);
    }
    void TearDown() override { net::SetTransferLimits(m_saved); }

    net::TransferLimits m_saved;
};

const std::string& SlowBody() {
    static const std::string body = "<root><errinfo>" + std::string(640, 'x') + "</errinfo></root>";
    return body;
}

TEST_F(HostileServerTest, AStalledReplyIsGivenUpAndASlowOneCompletes) {
    HostileServer server([](const HostileRequest& request, HostileConnection& connection) {
        if (request.target == "/stall") {
            // Headers and a little of the body, then nothing, for longer than any test runs.
            connection.Send(Headers("Content-Length: 100\r\n") + "<root>");
            connection.Pause(60000);
        } else {
            // Slow but moving: 16 bytes every 50 ms, some 2 s in all.
            connection.Send(Headers("Content-Length: " + std::to_string(SlowBody().size()) + "\r\n"));
            for (size_t at = 0; at < SlowBody().size(); at += 16) {
                if (!connection.Send(SlowBody().substr(at, 16)) || !connection.Pause(50)) {
                    return;
                }
            }
        }
    });
    for (const net::FieldMap& fields : {net::FieldMap{}, net::FieldMap{{"a", "1"}}}) {
        EXPECT_EQ(net::PostFields(server.BaseUrl() + "/stall", fields), "");
        EXPECT_EQ(net::LastTransferError(), "the server stopped sending");
    }
    qvtest::TempDir dir;
    EXPECT_FALSE(net::DownloadToFile(server.BaseUrl() + "/stall", dir.File("image.jpg")));
    EXPECT_EQ(net::PostFields(server.BaseUrl() + "/slow", {{"a", "1"}}), SlowBody());
    EXPECT_EQ(net::LastTransferError(), "");
}

TEST_F(HostileServerTest, RepliesBeyondTheSizeLimitAreRefused) {
    const long long limit = net::CurrentTransferLimits().maxReplyBytes;
    HostileServer server([limit](const HostileRequest& request, HostileConnection& connection) {
        const long long size = request.target == "/fits" ? limit : limit + 1;
        if (request.target == "/chunked") {
            // No length announced: the limit applies to what arrives.
            connection.Send(Headers("Transfer-Encoding: chunked\r\n"));
            const std::string chunk(64 * 1024, 'x');
            for (long long sent = 0; sent <= limit; sent += static_cast<long long>(chunk.size())) {
                char size[32];
                std::snprintf(size, sizeof size, "%zx\r\n", chunk.size());
                if (!connection.Send(size + chunk + "\r\n")) {
                    return;
                }
            }
            connection.Send("0\r\n\r\n");
            return;
        }
        connection.Send(HostileServer::Reply(std::string(static_cast<size_t>(size), 'x')));
    });
    EXPECT_EQ(net::PostFields(server.BaseUrl() + "/fits", {}).size(), static_cast<size_t>(limit));
    for (const char* path : {"/announced", "/chunked"}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(net::PostFields(server.BaseUrl() + path, {{"a", "1"}}), "");
        EXPECT_EQ(net::LastTransferError(), "reply larger than 1 MiB refused");
    }
}

TEST_F(HostileServerTest, RedirectsLeaveNeitherSchemeHostNorPort) {
    HostileServer elsewhere([](const HostileRequest&, HostileConnection& connection) {
        connection.Send(HostileServer::Reply("<root><login>1</login></root>"));
    });
    const std::string elsewhereUrl = elsewhere.BaseUrl();
    int port = 0;
    HostileServer server([&elsewhereUrl, &port](const HostileRequest& request, HostileConnection& connection) {
        if (request.target == "/login-away") {
            connection.Send(HostileServer::Reply("", 307, "Location: " + elsewhereUrl + "/login\r\n"));
        } else if (request.target == "/by-name") {
            connection.Send(
                HostileServer::Reply("", 302, "Location: http://localhost:" + std::to_string(port) + "/here\r\n"));
        } else if (request.target == "/moved") {
            connection.Send(HostileServer::Reply("", 302, "Location: /here\r\n"));
        } else {
            connection.Send(HostileServer::Reply("<root>here</root>"));
        }
    });
    port = server.Port();
    const net::FieldMap credentials{{"userId", "alice"}, {"companyId", "acme"}, {"password", "0123abcd"}};
    EXPECT_EQ(net::PostFields(server.BaseUrl() + "/login-away", credentials), "");
    EXPECT_NE(net::LastTransferError().find("redirect to another server refused"), std::string::npos);
    EXPECT_EQ(net::PostFields(server.BaseUrl() + "/by-name", credentials), "");
    EXPECT_EQ(elsewhere.Requests(), 0);
    // Within the same server a redirect is followed as before.
    EXPECT_EQ(net::PostFields(server.BaseUrl() + "/moved", credentials), "<root>here</root>");
}

// A logged-in machine whose server is `server`, with change times that make both lists due.
void LogInTo(ClientMachine& machine) {
    machine.login.loggedIn = true;
    machine.login.userId = L"alice";
    machine.login.companyId = L"acme";
    machine.login.privateChangeTime = L"2026-01-01 08:00:00";
    machine.login.publicChangeTime = L"2026-01-01 08:00:00";
}

TEST_F(HostileServerTest, ADeeplyNestedListFailsTheDownloadOnAWindowsSizedStack) {
    std::string nested = "<root>";
    for (int i = 0; i < 8000; ++i) {
        nested += "<cates>";
    }
    HostileServer server([&nested](const HostileRequest&, HostileConnection& connection) {
        connection.Send(HostileServer::Reply(nested));
    });
    ClientMachine machine(server.BaseUrl());
    LogInTo(machine);
    const int local = machine.AddLocalCategory(L"kept")->id;
    net::SyncResult result;
    ASSERT_TRUE(qvtest::RunOnStack(qvtest::kWindowsDefaultStack, [&] { result = machine.Sync(); }));
    EXPECT_FALSE(result.privateUpToDate);
    EXPECT_FALSE(result.publicUpToDate);
    EXPECT_NE(machine.repository.FindCategory(local), nullptr);
    EXPECT_EQ(machine.saved.lastPrivateSync, L"");
}

TEST_F(HostileServerTest, IdsOutsideThirtyTwoBitsOrRepeatedAreRefused) {
    HostileServer server([](const HostileRequest& request, HostileConnection& connection) {
        if (request.target == "/answer/list") {
            // A tombstone for 2^32+5, which an int would read as 5, and ids no row may have.
            connection.Send(HostileServer::Reply(
                "<root><cates><cate id=\"4294967301\" delflag=\"1\">gone</cate>"
                "<cate id=\"-3\" updatetime=\"2026-01-01 08:00:00\">negative</cate>"
                "<cate id=\"12abc\" updatetime=\"2026-01-01 08:00:00\">junk</cate></cates>"
                "<quickAnswerIds ids=\"4294967301\"/></root>"));
        } else if (request.target == "/category/add") {
            // The same new id for every category, then none at all for answers.
            connection.Send(HostileServer::Reply("<root><return>1</return><serverid>900</serverid></root>"));
        } else {
            connection.Send(HostileServer::Reply("<root><return>1</return><serverid>0</serverid></root>"));
        }
    });
    ClientMachine machine(server.BaseUrl());
    // Category 5 uploaded long ago, with an answer marked frequently used.
    FaqInfo* uploaded = machine.AddLocalCategory(L"five");
    machine.repository.StampCategory(uploaded->id, 5);
    FaqInfo* answer = machine.AddLocalAnswer(*uploaded, L"answer five");
    machine.repository.StampAnswer(answer->id, 5);
    machine.repository.SetShortcutAnswers({answer->id});
    FaqInfo* first = machine.AddLocalCategory(L"first");
    machine.AddLocalCategory(L"second");
    machine.AddLocalAnswer(*first, L"no id for me");
    LogInTo(machine);
    const int firstId = first->id;

    const net::SyncResult result = machine.Sync();
    EXPECT_TRUE(result.privateUpToDate);
    ASSERT_NE(machine.repository.FindCategoryByServerId(5), nullptr);
    EXPECT_EQ(machine.repository.FindCategoryByName(L"negative", kPrivateType), nullptr);
    EXPECT_EQ(machine.repository.FindCategoryByName(L"junk", kPrivateType), nullptr);
    EXPECT_EQ(machine.queue.Size(), 0u);  // no delete of category 5 was queued
    // Only the first category really got an id of its own.
    EXPECT_EQ(result.uploaded, 1);
    EXPECT_EQ(result.uploadFailures, 2);
    EXPECT_EQ(machine.repository.FindCategoryByServerId(900)->id, firstId);
    EXPECT_EQ(machine.repository.FrequentlyUsed().size(), 0u);
}

}  // namespace
}  // namespace nettest
