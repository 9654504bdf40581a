// Broadcaster and receiver: order of calls, leaving on destruction, changes during a broadcast.
#include "uikit/Observer.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

using Observer = uikit::ObserverImpl<int>;
using Hook = std::function<void(const std::string& who, int param)>;

// Writes "name:param" into a shared log, then runs the test's hook, which may destroy the probe.
class Probe : public uikit::ReceiverImpl<int> {
public:
    // The log is held by reference and the hook by a pointer the probe does not own, so both must
    // outlive the probe.
    Probe(std::string name, std::vector<std::string>& log, const Hook* hook = nullptr)
        : m_name(std::move(name)), m_log(log), m_hook(hook) {}
    void Receive(const int& param) override {
        m_log.push_back(m_name + ":" + std::to_string(param));
        if (m_hook) (*m_hook)(m_name, param);  // last: the hook may delete this probe
    }
    void Respond(const int& param, uikit::ObserverImpl<int>& from) override {
        // lastFrom records the observer that called Respond before the same logging as a plain
        // Receive.
        lastFrom = &from;
        Receive(param);
    }
    uikit::ObserverImpl<int>* lastFrom = nullptr;

private:
    std::string m_name;
    std::vector<std::string>& m_log;
    const Hook* m_hook;
};

TEST(Observer, BroadcastOrders) {
    std::vector<std::string> log;
    Observer observer;
    Probe a("a", log), b("b", log), c("c", log);
    observer.AddReceiver(&a);
    observer.AddReceiver(&b);
    observer.AddReceiver(&c);
    observer.AddReceiver(&b);  // already registered: no second call

    observer.Broadcast(1);
    observer.BroadcastReverse(2);
    observer.Notify(3);
    // Broadcast and Notify call receivers in the order they were added and BroadcastReverse in the
    // opposite order, with b called once per round despite its second AddReceiver.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "b:1", "c:1", "c:2", "b:2", "a:2", "a:3", "b:3", "c:3"}));
    EXPECT_EQ(a.lastFrom, &observer);
    EXPECT_EQ(c.lastFrom, &observer);

    log.clear();
    observer.RemoveReceiver(&b);
    observer.Broadcast(4);
    EXPECT_EQ(log, (std::vector<std::string>{"a:4", "c:4"}));
    // Removal unlinks both sides: b no longer lists the observer either.
    EXPECT_TRUE(b.Observers().empty());
}

TEST(Observer, DestroyedReceiverLeavesEveryObserver) {
    std::vector<std::string> log;
    Observer first, second;
    Probe keep("keep", log);
    {
        Probe gone("gone", log);
        first.AddReceiver(&gone);
        second.AddReceiver(&gone);
        first.AddReceiver(&keep);
        EXPECT_EQ(gone.Observers().size(), 2u);
    }
    first.Broadcast(1);
    second.BroadcastReverse(2);
    // gone's destructor removed it from both observers, so neither broadcast reaches it.
    EXPECT_EQ(log, (std::vector<std::string>{"keep:1"}));
    // keep was only added to first.
    EXPECT_FALSE(second.Contains(&keep));
}

TEST(Observer, DestroyedObserverReleasesItsReceivers) {
    std::vector<std::string> log;
    Probe receiver("r", log);
    Observer stays;
    stays.AddReceiver(&receiver);
    {
        Observer gone;
        gone.AddReceiver(&receiver);
    }
    ASSERT_EQ(receiver.Observers().size(), 1u);
    // The destroyed observer took itself out of the receiver's list, leaving only stays.
    EXPECT_EQ(receiver.Observers()[0], &stays);
}

// Changes made by receiver "b" while a broadcast over a, b, c runs; a second broadcast shows
// that the list is sound afterwards.
TEST(Observer, ChangesDuringBroadcast) {
    enum Action { RemoveC, DestroyC, RemoveSelf, DestroySelf, AddLate, RemoveA, DestroyA };
    struct Case {
        const char* name;
        bool reverse;
        Action action;
        std::vector<std::string> firstRound;
        std::vector<std::string> secondRound;
    };
    // Round one shows that a receiver removed or destroyed mid-broadcast is not called afterwards,
    // that one added mid-broadcast waits until the next round, and that a removal behind the
    // current position does not stop the round. In reverse, late is called first in round two
    // because it was added last.
    const std::vector<Case> cases = {
        {"remove a later receiver", false, RemoveC, {"a:1", "b:1"}, {"a:2", "b:2"}},
        {"destroy a later receiver", false, DestroyC, {"a:1", "b:1"}, {"a:2", "b:2"}},
        {"remove itself", false, RemoveSelf, {"a:1", "b:1", "c:1"}, {"a:2", "c:2"}},
        {"destroy itself", false, DestroySelf, {"a:1", "b:1", "c:1"}, {"a:2", "c:2"}},
        {"add a receiver", false, AddLate, {"a:1", "b:1", "c:1"}, {"a:2", "b:2", "c:2", "late:2"}},
        {"reverse, remove an earlier receiver", true, RemoveA, {"c:1", "b:1"}, {"c:2", "b:2"}},
        {"reverse, destroy an earlier receiver", true, DestroyA, {"c:1", "b:1"}, {"c:2", "b:2"}},
        {"reverse, destroy itself", true, DestroySelf, {"c:1", "b:1", "a:1"}, {"c:2", "a:2"}},
        {"reverse, add a receiver", true, AddLate, {"c:1", "b:1", "a:1"}, {"late:2", "c:2", "b:2", "a:2"}},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.name);
        std::vector<std::string> log;
        Observer observer;
        // The probes are held in unique_ptrs so the destroy actions can reset them from inside the
        // hook.
        std::unique_ptr<Probe> a, b, c;
        Probe late("late", log);
        // acted limits the action to b's first call, so round two only shows how the list looks
        // afterwards.
        bool acted = false;
        Hook hook = [&](const std::string& who, int) {
            if (who != "b" || acted) return;
            acted = true;
            switch (test.action) {
            case RemoveC: observer.RemoveReceiver(c.get()); break;
            case DestroyC: c.reset(); break;
            case RemoveSelf: observer.RemoveReceiver(b.get()); break;
            case DestroySelf: b.reset(); break;
            case AddLate: observer.AddReceiver(&late); break;
            case RemoveA: observer.RemoveReceiver(a.get()); break;
            case DestroyA: a.reset(); break;
            }
        };
        // The hook already exists when the probes are made, and the probes keep a pointer to it
        // for the loop iteration.
        a = std::make_unique<Probe>("a", log, &hook);
        b = std::make_unique<Probe>("b", log, &hook);
        c = std::make_unique<Probe>("c", log, &hook);
        observer.AddReceiver(a.get());
        observer.AddReceiver(b.get());
        observer.AddReceiver(c.get());
        auto round = [&](int param) {
            if (test.reverse) {
                observer.BroadcastReverse(param);
            } else {
                observer.Broadcast(param);
            }
        };
        round(1);
        EXPECT_EQ(log, test.firstRound);
        log.clear();
        round(2);
        EXPECT_EQ(log, test.secondRound);
    }
}

TEST(Observer, NestedBroadcastKeepsRemovalsSafe) {
    std::vector<std::string> log;
    Observer observer;
    std::unique_ptr<Probe> b;
    // "a" broadcasts again from inside the first broadcast; "c" destroys "b" in that inner round.
    Hook hook = [&](const std::string& who, int param) {
        // The param check keeps a's call in the inner round from broadcasting again.
        if (who == "a" && param == 1) observer.Broadcast(2);
        if (who == "c" && param == 2) b.reset();
    };
    Probe a("a", log, &hook);
    b = std::make_unique<Probe>("b", log, &hook);
    Probe c("c", log, &hook);
    observer.AddReceiver(&a);
    observer.AddReceiver(b.get());
    observer.AddReceiver(&c);
    observer.Broadcast(1);
    // The inner round runs a, b and c, and c destroys b there. The outer round then resumes past b
    // and ends with c:1.
    EXPECT_EQ(log, (std::vector<std::string>{"a:1", "a:2", "b:2", "c:2", "c:1"}));
    log.clear();
    observer.BroadcastReverse(3);
    // The reverse round confirms that b is gone from the list.
    EXPECT_EQ(log, (std::vector<std::string>{"c:3", "a:3"}));
}

}  // namespace
