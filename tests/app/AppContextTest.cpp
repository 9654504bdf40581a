// The application context: login-name splitting, the current ids, shutdown without a worker.
#include "app/AppContext.h"

#include <gtest/gtest.h>


namespace {

// Each case splits at the first '@' only: "a@b@c" gives user "a" and company "b@c", and a name
// without '@' leaves the company empty.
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
        // The stale company id shows that splitting overwrites both ids, even when there is no '@'
        // to split at.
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
    // With an empty userName the split returns early, so ids set by hand survive.
    app.SplitLoginName();
    EXPECT_EQ(app.m_login.userId, L"kept");
    EXPECT_EQ(app.m_login.companyId, L"kept too");
}

TEST(AppContextTest, CurrentIdsOnlyWhileLoggedIn) {
    CAppContext app;
    app.m_login.userName = L"zhang@acme";
    app.SplitLoginName();
    // The ids are already split, but the getters return empty text until loggedIn is set.
    EXPECT_EQ(app.CurrentUserId(), L"");
    EXPECT_EQ(app.CurrentCompanyId(), L"");
    app.m_login.loggedIn = true;
    EXPECT_EQ(app.CurrentUserId(), L"zhang");
    EXPECT_EQ(app.CurrentCompanyId(), L"acme");
}

// A context that never started its worker drops queued requests without waiting for anything.
TEST(AppContextTest, DestructionWithoutWorkerDoesNotWait) {
    auto app = std::make_unique<CAppContext>();
    auto task = std::make_unique<net::RequestTask>();
    task->url = "http://127.0.0.1:9/never-sent";
    app->AppendRequest(std::move(task));
    // Resetting must not block: with no worker, the queued task is dropped when the context is
    // destroyed.
    EXPECT_FALSE(app->RequestWorkerStarted());
    app.reset();
}

TEST(AppContextTest, ShutdownClearsTheGlobalPointerAndToleratesNull) {
    g_app = new CAppContext;
    ShutdownAppContext();
    EXPECT_EQ(g_app, nullptr);
    // The second call runs with g_app already null and must leave it null.
    ShutdownAppContext();
    EXPECT_EQ(g_app, nullptr);
}

}  // namespace
