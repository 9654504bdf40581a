// Timers of a window: a running timer repeats until killed, restarting keeps one timer, and killing
// answers whether there was one.
#include "platform/Timer.h"

#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;

using TimerTest = DesktopTest;

TEST_F(TimerTest, RepeatsUntilKilledFromItsOwnHandler) {
    std::vector<WParam> fired;
    OwnWindow main;
    main.react = [&](MessageId m, WParam id, LParam, LResult&) {
        if (m != kWmTimer) return false;
        fired.push_back(id);
        if (fired.size() == 3) KillTimer(main.wnd, id);
        return true;
    };
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    ASSERT_TRUE(SetTimer(main.wnd, 4, 10));
    ASSERT_TRUE(SetTimer(main.wnd, 4, 1));  // restarted, below the minimum period: still one timer
    for (int i = 0; i < 500 && fired.size() < 3; ++i) Desktop::AdvanceClock(10);
    EXPECT_EQ(fired, (std::vector<WParam>{4, 4, 4}));
    EXPECT_FALSE(KillTimer(main.wnd, 4));  // killed by the handler already
    EXPECT_FALSE(KillTimer(main.wnd, 5));
    EXPECT_FALSE(SetTimer(kNoWindow, 1, 10));
}

TEST_F(TimerTest, DestroyedWindowTakesItsTimers) {
    int ticks = 0;
    OwnWindow main, witness;
    main.react = [&](MessageId m, WParam, LParam, LResult&) {
        if (m == kWmTimer) ++ticks;
        return false;
    };
    bool witnessed = false;
    witness.react = [&](MessageId m, WParam, LParam, LResult&) {
        if (m == kWmTimer) witnessed = true;
        return false;
    };
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    witness.Create(L"Witness", {0, 0, 10, 10});
    ASSERT_TRUE(SetTimer(main.wnd, 1, 10));
    ASSERT_TRUE(DestroyNativeWindow(main.wnd));
    ASSERT_TRUE(SetTimer(witness.wnd, 1, 50));
    for (int i = 0; i < 500 && !witnessed; ++i) Desktop::AdvanceClock(10);
    ASSERT_TRUE(witnessed);
    EXPECT_EQ(ticks, 0);
    EXPECT_FALSE(KillTimer(main.wnd, 1));
}

}  // namespace
