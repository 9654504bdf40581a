// Faults switched on per path from the command line: HTTP 500, a dropped connection, an empty 200
// body, a malformed reply and a delay; other paths keep working, counted rules run out.
#include "ServerClient.h"

#include <gtest/gtest.h>

namespace qvtest {
namespace {

// Normal means a well-formed reply, whatever its return value. A refusal with -1 also counts as
// Normal.
enum class Seen { Status500, NoResponse, EmptyBody, Malformed, Normal };

// Turns an outcome into text, so that EXPECT_STREQ prints readable names on a mismatch. The final
// return is reached only for a value outside the five enumerators.
const char* Describe(Seen seen) {
    switch (seen) {
    case Seen::Status500: return "status 500";
    case Seen::NoResponse: return "no response";
    case Seen::EmptyBody: return "empty 200";
    case Seen::Malformed: return "malformed 200";
    case Seen::Normal: return "normal";
    }
    return "?";
}

// The checks run in a fixed order: no result, then status 500, then an empty 200, then parsing. A
// status other than 200 or 500 with an unparsable body therefore counts as Malformed.
Seen Classify(const httplib::Result& result) {
    if (!result) {
        return Seen::NoResponse;
    }
    if (result->status == 500) {
        return Seen::Status500;
    }
    if (result->status == 200 && result->body.empty()) {
        return Seen::EmptyBody;
    }
    return Reply(result->body).Valid() ? Seen::Normal : Seen::Malformed;
}

class FaultInjection : public ::testing::Test {
protected:
    // Restarts the server on the same data with these rules.
    ServerClient Restart(std::vector<std::string> faults) {
        // The fault rules are applied by restarting. The data stays, so the public rows look the
        // same before and after.
        server.Stop();
        server.SetFaults(std::move(faults));
        server.Start();
        // The new client is built from Port() after Start, not from the previous client.
        return ServerClient(server.Port());
    }

    httplib::Result ListPublic(ServerClient& client) {
        // Sends lastChangeDate with an empty value. BadInput shows that leaving the field out is
        // refused.
        return client.Post("/answer/list", ReferenceServer::kAlice, {{"type", "1"}, {"lastChangeDate", ""}});
    }

    ReferenceServer server{ReferenceServer::Options{{}, "", true}};
};

TEST_F(FaultInjection, EachKindHitsOnlyItsPath) {
    struct Case {
        const char* rule;
        Seen list;   // what a list request sees
        Seen login;  // what a login, on another path, sees
    } cases[] = {
        {"/answer/list=500", Seen::Status500, Seen::Normal},
        {"/answer/list=drop", Seen::NoResponse, Seen::Normal},
        {"/answer/list=empty", Seen::EmptyBody, Seen::Normal},
        {"/answer/list=badxml", Seen::Malformed, Seen::Normal},
        {"/answer/*=empty", Seen::EmptyBody, Seen::Normal},
        {"/*=500", Seen::Status500, Seen::Status500},
        {"/login=drop", Seen::Normal, Seen::NoResponse},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rule);
        // Each case restarts with only its own rule, so rules from earlier cases never carry over.
        ServerClient client = Restart({c.rule});
        EXPECT_STREQ(Describe(Classify(ListPublic(client))), Describe(c.list));
        // Login goes through a GET with a query string on a path other than /answer/list.
        auto login = client.GetRaw("/login?" + ServerClient::CommonQuery(ReferenceServer::kAlice));
        EXPECT_STREQ(Describe(Classify(login)), Describe(c.login));
    }
}

// The badxml reply is the first half of the real body plus one more character. For a real body of
// 200 bytes, the broken body has 101 bytes, and its first 100 equal real's first 100.
TEST_F(FaultInjection, AMalformedReplyIsTheStartOfTheRealOne) {
    ServerClient plain = Restart({});
    std::string real = ListPublic(plain)->body;
    ServerClient faulty = Restart({"/answer/list=badxml"});
    std::string broken = ListPublic(faulty)->body;
    // Requiring more than 100 bytes keeps the half-length prefix long enough to mean something.
    ASSERT_GT(real.size(), 100u);
    EXPECT_EQ(broken.substr(0, broken.size() - 1), real.substr(0, real.size() / 2));
}

TEST_F(FaultInjection, ACountedRuleRunsOut) {
    // The suffix *2 limits the rule to two hits. The third request passes through untouched.
    ServerClient client = Restart({"/answer/list=500*2"});
    EXPECT_EQ(Classify(ListPublic(client)), Seen::Status500);
    EXPECT_EQ(Classify(ListPublic(client)), Seen::Status500);
    EXPECT_EQ(Classify(ListPublic(client)), Seen::Normal);
}

TEST_F(FaultInjection, ADelayedReplyOutlastsAShortTimeoutAndDoesNotHoldUpTheStop) {
    ServerClient client = Restart({"/answer/list=delay:60000"});
    // set_read_timeout takes seconds and microseconds, so the client waits 0.3 s against a 60000
    // delay and gives up with no response.
    client.Http().set_read_timeout(0, 300000);
    EXPECT_EQ(Classify(ListPublic(client)), Seen::NoResponse);
    // Other paths answer while the delayed request still waits.
    EXPECT_EQ(client.Login(ReferenceServer::kAlice).Value("login"), "1");
    // Stop must return 0 while the delayed request is still pending.
    EXPECT_EQ(server.Stop(), 0);
}

// An unknown fault kind makes Start throw std::runtime_error instead of running without the rule.
TEST_F(FaultInjection, AnUnknownRuleStopsTheServerFromStarting) {
    server.Stop();
    server.SetFaults({"/answer/list=teapot"});
    EXPECT_THROW(server.Start(), std::runtime_error);
}

}  // namespace
}  // namespace qvtest
