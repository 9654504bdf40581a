// Changes made while nobody is logged in: nothing reaches the server, and each immediate change
// answers a refusal without a server text (-1, empty errinfo), which the editors turn into their own
// messages; queued changes are not queued.
#include "NetFixture.h"

namespace nettest {
namespace {

using qvtest::ReferenceServer;

class LoggedOutEditsTest : public NetTest {
protected:
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(LoggedOutEditsTest, ImmediateChangesAreRefusedWithoutATextAndSendNothing) {
    ClientMachine machine(m_server.BaseUrl());
    FaqInfo* category = machine.AddLocalCategory(L"本地");
    FaqInfo* answer = machine.AddLocalAnswer(*category, L"您好");
    ASSERT_TRUE(category && answer);
    // An uploaded row as well, for the updates.
    ASSERT_TRUE(machine.repository.StampCategory(category->id, 41));
    ASSERT_TRUE(machine.repository.StampAnswer(answer->id, 42));
    FaqInfo* fresh = machine.AddLocalCategory(L"新的");
    FaqInfo* freshAnswer = machine.AddLocalAnswer(*fresh, L"再见");

    const struct {
        const char* what;
        std::function<net::ChangeReply()> send;
    } cases[] = {
        {"add category", [&] { return machine.edits.AddCategory(*fresh); }},
        {"add answer", [&] { return machine.edits.AddAnswer(*freshAnswer); }},
        {"update category", [&] { return machine.edits.UpdateCategory(*category); }},
        {"update answer", [&] { return machine.edits.UpdateAnswer(*answer); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const net::ChangeReply reply = c.send();
        EXPECT_EQ(reply.result, -1);
        EXPECT_TRUE(reply.errinfo.empty());
        EXPECT_FALSE(reply.uploaded);
    }
    EXPECT_EQ(fresh->serverId, 0);
    EXPECT_EQ(freshAnswer->serverId, 0);

    EXPECT_FALSE(machine.edits.QueueCategoryOrder(*category));
    EXPECT_FALSE(machine.edits.QueueAnswerOrder(*answer));
    EXPECT_FALSE(machine.edits.QueueCategoryAnswerOrder(*category));
    EXPECT_EQ(machine.queue.Take(), nullptr);
    EXPECT_EQ(CountLines(m_server.Trace(), "POST"), 0) << m_server.Trace();
}

}  // namespace
}  // namespace nettest
