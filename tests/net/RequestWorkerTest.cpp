// The background request worker against the reference server: order, reply handlers, shutdown.
#include "NetFixture.h"

#include <thread>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// The queue takes ownership of each task through the returned unique_ptr.
std::unique_ptr<net::RequestTask> Task(const std::string& url, int kind, int argA, int argB, net::FieldMap fields = {}) {
    auto task = std::make_unique<net::RequestTask>();
    task->url = url;
    task->kind = kind;
    task->argA = argA;
    task->argB = argB;
    task->fields = std::move(fields);
    return task;
}

class RequestWorkerTest : public NetTest {};

TEST_F(RequestWorkerTest, SendsInOrderAndHandsOnlyNonEmptyRepliesToTheirHandlerOnTheUiThread) {
    // The option makes the reference server fail /answer/delete, so the second task gets no reply
    // to hand on.
    ReferenceServer server(ReferenceServer::Options{{"/answer/delete=500"}, "", false});
    net::RequestQueue queue;
    platform::UiMailbox ui;
    ui.Open();
    std::vector<std::string> handled;
    // Taken before the worker starts; the handler checks that it runs on this same thread, not on
    // the worker's.
    const std::thread::id uiThread = std::this_thread::get_id();
    {
        net::RequestWorker worker(queue, ui);
        // The handler receives argB before argA, so task 11 with argB 1 is recorded as "1/11".
        worker.SetHandler(5, [&](const std::string& reply, int argB, int argA) {
            EXPECT_EQ(std::this_thread::get_id(), uiThread);
            handled.push_back(std::to_string(argB) + "/" + std::to_string(argA) + ":" +
                              (reply.find("<root>") != std::string::npos ? "xml" : "other"));
        });
        queue.Append(Task(server.BaseUrl() + "/log?n=1", 5, 11, 1));
        queue.Append(Task(server.BaseUrl() + "/answer/delete", 5, 12, 1, {{"answerId", "1"}}));
        queue.Append(Task(server.BaseUrl() + "/log?n=3", 0, 13, 3));
        queue.Append(Task(server.BaseUrl() + "/answer/quickUpdate", 5, 14, 3, {{"answerIds", "1"}}));
        worker.Start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        // The 20-second deadline turns a stuck worker into a failed expectation instead of a hung
        // test.
        while (queue.Size() > 0 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        // The last task has been taken; wait for its request to finish before stopping.
        while (CountLines(server.Trace(), "POST /answer/quickUpdate") == 0 &&
               std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    // The replies wait for the UI thread's loop.
    EXPECT_TRUE(handled.empty());
    // Only here are the replies posted by the worker delivered, on this thread; the worker has
    // already been destroyed at the end of the block above.
    HeadlessDesktop::RunPosted();
    const std::string trace = server.Trace();
    // Order is checked by position in the server's trace, one pair of neighbouring requests at a
    // time.
    EXPECT_LT(trace.find("GET /log?n=1"), trace.find("POST /answer/delete"));
    EXPECT_LT(trace.find("POST /answer/delete"), trace.find("GET /log?n=3"));
    EXPECT_LT(trace.find("GET /log?n=3"), trace.find("POST /answer/quickUpdate answerIds=1"));
    // The failed request has no reply to hand on; kind 0 has no handler; a refusal is still a reply.
    EXPECT_EQ(handled, (std::vector<std::string>{"1/11:xml", "3/14:xml"}));
}

TEST_F(RequestWorkerTest, ShutdownWaitsForTheRequestInFlightAndDropsTheRest) {
    // Each /log reply is delayed 400 ms, so the first request is still in flight when Stop is
    // called.
    ReferenceServer server(ReferenceServer::Options{{"/log=delay:400"}, "", false});
    net::RequestQueue queue;
    platform::UiMailbox ui;
    net::RequestWorker worker(queue, ui);
    for (int i = 0; i < 3; ++i) {
        queue.Append(Task(server.BaseUrl() + "/log?n=" + std::to_string(i), 0, 0, 0));
    }
    worker.Start();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    // Stop must not be called before the first request has reached the server, or nothing would be
    // in flight.
    while (CountLines(server.Trace(), "GET /log") == 0 && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Stop waits for the request in flight and discards the two tasks still queued, leaving the
    // queue empty.
    worker.Stop();
    EXPECT_EQ(queue.Size(), 0u);
    // A stopped queue refuses new tasks, and Append reports this by returning false.
    EXPECT_FALSE(queue.Append(Task(server.BaseUrl() + "/log?late", 0, 0, 0)));
    // The pause gives any stray request time to reach the trace; only the first GET may appear.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(CountLines(server.Trace(), "GET /log"), 1);
}

TEST_F(RequestWorkerTest, StoppingAWorkerThatNeverStartedDoesNotBlock) {
    net::RequestQueue queue;
    // The address is never contacted, as the worker is never started.
    queue.Append(Task("http://127.0.0.1:1/log", 0, 0, 0));
    {
        platform::UiMailbox ui;
        net::RequestWorker worker(queue, ui);
    }
    // Destroying a worker that never started still empties its queue and returns without blocking.
    EXPECT_EQ(queue.Size(), 0u);
}

TEST_F(RequestWorkerTest, QueuedChangesCarryTheirKindsArgumentsAndFields) {
    ReferenceServer server;
    ClientMachine machine(server.BaseUrl());
    FaqInfo category;
    category.kind = FaqKind::Category;
    category.id = 3;
    category.serverId = 30;
    category.type = kPublicType;
    category.showOrder = 4;
    FaqInfo answer;
    answer.id = 8;
    answer.serverId = 80;
    answer.type = kPrivateType;
    answer.showOrder = 2;
    // Logged out, orders are not composed; deletes of uploaded rows are, and never-uploaded rows send nothing.
    EXPECT_FALSE(machine.edits.QueueCategoryOrder(category));
    // Server id 0 marks a row never uploaded; its delete queues nothing, so only the delete for
    // server id 80 remains.
    machine.edits.AnswerDeleted(0, kPrivateType);
    machine.edits.AnswerDeleted(80, kPrivateType);
    ASSERT_EQ(machine.queue.Size(), 1u);
    auto removal = machine.queue.Take();
    EXPECT_EQ(removal->kind, net::kAnswerDeleteTask);
    EXPECT_EQ(removal->url, server.BaseUrl() + "/answer/delete");
    // Besides the answer's server id, the delete carries the machine's client and disk ids, the
    // version, and the type as "2" for a private answer.
    EXPECT_EQ(removal->fields, (net::FieldMap{{"answerId", "80"}, {"clientid", "client-7"}, {"diskid", "0A1B2C3D4E5F"},
                                              {"type", "2"}, {"ver", "1.0.0.1"}}));

    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    ASSERT_TRUE(machine.edits.QueueCategoryOrder(category));
    ASSERT_TRUE(machine.edits.QueueAnswerOrder(answer));
    ASSERT_TRUE(machine.edits.QueueCategoryAnswerOrder(category));  // no answers: no answerIds field
    ASSERT_TRUE(machine.edits.QueueAnswerUse(answer));
    const struct {
        const char* path;
        int kind, argA, argB;
        const char* field;
    } expected[] = {
        {"/category/showorder", net::kCategoryOrderTask, 3, 2, "categoryId=30"},
        {"/answer/showorder", net::kAnswerOrderTask, 8, 1, "answerId=80"},
        {"/answer/updateorder", net::kAnswerOrderTask, 3, 3, "categoryId=30"},
        {"/app/click?", net::kAnswerUseTask, 0, 0, ""},
    };
    for (const auto& e : expected) {
        auto task = machine.queue.Take();
        ASSERT_TRUE(task);
        // Only the prefix is compared, since the click URL goes on with a query string.
        EXPECT_EQ(task->url.substr(0, server.BaseUrl().size() + std::strlen(e.path)), server.BaseUrl() + e.path);
        EXPECT_EQ(task->kind, e.kind);
        EXPECT_EQ(task->argA, e.argA);
        EXPECT_EQ(task->argB, e.argB);
        // An empty field means the task carries no form field to check; the click's data travels
        // in its URL.
        if (*e.field) {
            const std::string field = e.field;
            const auto equals = field.find('=');
            EXPECT_EQ(task->fields.at(field.substr(0, equals)), field.substr(equals + 1)) << e.path;
            // Each order task also carries the logged-in agent's userId.
            EXPECT_EQ(task->fields.at("userId"), "alice");
        }
    }
    EXPECT_EQ(machine.queue.Size(), 0u);
}

// The server knows no order of a row it never received: nothing is queued for it.
TEST_F(RequestWorkerTest, OrdersOfRowsNeverUploadedAreNotQueued) {
    ReferenceServer server;
    ClientMachine machine(server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    // Both 0 and -1 count as not uploaded, and all three order requests are refused for either.
    for (int serverId : {0, -1}) {
        FaqInfo category;
        category.kind = FaqKind::Category;
        category.id = 3;
        category.serverId = serverId;
        FaqInfo answer;
        answer.id = 8;
        answer.serverId = serverId;
        EXPECT_FALSE(machine.edits.QueueCategoryOrder(category)) << serverId;
        EXPECT_FALSE(machine.edits.QueueAnswerOrder(answer)) << serverId;
        EXPECT_FALSE(machine.edits.QueueCategoryAnswerOrder(category)) << serverId;
    }
    EXPECT_EQ(machine.queue.Size(), 0u);
}

TEST_F(RequestWorkerTest, AnswerUseUrlIsTheCommonQueryAndTheServerId) {
    ReferenceServer server;
    ClientMachine machine(server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    FaqInfo answer;
    answer.serverId = 0;
    // Without a server id the use is not reported.
    EXPECT_FALSE(machine.edits.QueueAnswerUse(answer));
    answer.serverId = 42;
    ASSERT_TRUE(machine.edits.QueueAnswerUse(answer));
    // The click URL is the base, the path, the session's common query and then the answer's server
    // id.
    EXPECT_EQ(machine.queue.Take()->url,
              server.BaseUrl() + "/app/click?" + machine.Session().CommonQuery() + "&answerId=42");
}

TEST_F(RequestWorkerTest, AnswerUseIsReportedOnlyWhenTheLoginReplyAskedForIt) {
    ReferenceServer server;
    // The admin command turns off usage logging in the login replies; Admin returns 0 when the
    // command succeeds.
    ASSERT_EQ(server.Admin({"set", "faqlog", "0"}), 0);
    ClientMachine machine(server.BaseUrl());
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    FaqInfo answer;
    answer.serverId = 42;
    // The flag comes from the login reply, and QueueAnswerUse refuses while it is off.
    EXPECT_FALSE(machine.login.usageLogging);
    EXPECT_FALSE(machine.edits.QueueAnswerUse(answer));
    EXPECT_EQ(machine.queue.Size(), 0u);

    // The next login's reply decides again.
    ASSERT_EQ(server.Admin({"set", "faqlog", "1"}), 0);
    // Logging in again after usage logging is switched back on resets the flag, and the same
    // answer is queued.
    ASSERT_EQ(machine.Login(ReferenceServer::kAlice).reply.login, 1);
    EXPECT_TRUE(machine.edits.QueueAnswerUse(answer));
}

}  // namespace
}  // namespace nettest
