// The application context: login-name splitting, the request queue and shutdown with and without
// a worker.
#include "app/AppContext.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

namespace {

TEST(AppContextTest, SplitLoginNameAtFirstAt) {
    struct Case {
        const wchar_t* name;
        const wchar_t* userId;
        const wchar_t* companyId;
    };
    const Case cases[] = {
        {L"zhang@acme", L"zhang", L"acme"},
        {L"zhang", L"zhang", L""},
        {L"a@b@c", L"a", L"b@c"},
        {L"@acme", L"", L"acme"},
        {L"zhang@", L"zhang", L""},
    };
    for (const auto& c : cases) {
        CAppContext app;
        app.m_login.companyId = L"stale";
        app.m_login.userName = c.name;
        app.SplitLoginName();
        EXPECT_EQ(app.m_login.userId, c.userId) << c.name;
        EXPECT_EQ(app.m_login.companyId, c.companyId) << c.name;
    }
}

TEST(AppContextTest, EmptyUserNameLeavesIdsAlone) {
    CAppContext app;
    app.m_login.userId = L"kept";
    app.m_login.companyId = L"kept too";
    app.SplitLoginName();
    EXPECT_EQ(app.m_login.userId, L"kept");
    EXPECT_EQ(app.m_login.companyId, L"kept too");
}

TEST(AppContextTest, CurrentIdsOnlyWhileLoggedIn) {
    CAppContext app;
    app.m_login.userName = L"zhang@acme";
    app.SplitLoginName();
    EXPECT_EQ(app.CurrentUserId(), L"");
    EXPECT_EQ(app.CurrentCompanyId(), L"");
    app.m_login.loggedIn = true;
    EXPECT_EQ(app.CurrentUserId(), L"zhang");
    EXPECT_EQ(app.CurrentCompanyId(), L"acme");
}

std::unique_ptr<RequestTask> Task(const std::string& url) {
    auto task = std::make_unique<RequestTask>();
    task->url = url;
    return task;
}

TEST(AppContextTest, RequestQueueIsFirstInFirstOut) {
    CAppContext app;
    EXPECT_EQ(app.TakeRequest(), nullptr);
    app.AppendRequest(Task("http://a/1"));
    app.AppendRequest(Task("http://a/2"));
    app.AppendRequest(Task("http://a/3"));
    EXPECT_EQ(app.TakeRequest()->url, "http://a/1");
    app.AppendRequest(Task("http://a/4"));
    EXPECT_EQ(app.TakeRequest()->url, "http://a/2");
    EXPECT_EQ(app.TakeRequest()->url, "http://a/3");
    EXPECT_EQ(app.TakeRequest()->url, "http://a/4");
    EXPECT_EQ(app.TakeRequest(), nullptr);
}

// Without a worker nothing would ever signal the exit event: destruction must not wait for it.
TEST(AppContextTest, DestructionWithoutWorkerDoesNotWait) {
    auto app = std::make_unique<CAppContext>();
    app->AppendRequest(Task("http://a/never-sent"));
    EXPECT_FALSE(app->WorkerStarted());
    app.reset();
}

TEST(AppContextTest, DestructionStopsTheWorkerAndWaitsForIt) {
    std::atomic<bool> running{false};
    std::atomic<bool> finished{false};
    std::atomic<int> taken{0};
    auto app = std::make_unique<CAppContext>();
    ASSERT_TRUE(app->StartWorker([&](CAppContext& ctx) {
        running = true;
        while (!ctx.StopRequested()) {
            if (ctx.TakeRequest())
                ++taken;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // Work done after the stop flag is seen must still finish before the context is gone.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        finished = true;
    }));
    EXPECT_FALSE(app->StartWorker([](CAppContext&) {})) << "a second worker must be refused";
    app->AppendRequest(Task("http://a/1"));
    while (taken == 0)
        std::this_thread::yield();
    EXPECT_TRUE(running);
    EXPECT_FALSE(app->StopRequested());
    app.reset();
    EXPECT_TRUE(finished);
}

TEST(AppContextTest, ShutdownClearsTheGlobalPointerAndToleratesNull) {
    g_app = new CAppContext;
    ShutdownAppContext();
    EXPECT_EQ(g_app, nullptr);
    ShutdownAppContext();
    EXPECT_EQ(g_app, nullptr);
}

}  // namespace
