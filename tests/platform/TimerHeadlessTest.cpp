// Timers on the headless virtual clock: order, periods, killing, the minimum period and blocking waits.
#include "platform/Timer.h"

#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;

using TimerHeadlessTest = DesktopTest;

// Holds one timer message as the handler recorded it: the virtual clock's time and the timer id. A
// whole firing sequence can then be compared in one expectation.
struct Fired {
    std::uint64_t at;
    WParam id;
    bool operator==(const Fired& other) const { return at == other.at && id == other.id; }
};

// Prints as "id@time", so a failed comparison shows a readable sequence.
std::ostream& operator<<(std::ostream& out, const Fired& fired) { return out << fired.id << "@" << fired.at; }

TEST_F(TimerHeadlessTest, TimersFireInTimeOrderAsTheClockMoves) {
    std::vector<Fired> fired;
    OwnWindow main;
    main.react = [&](MessageId m, WParam id, LParam, LResult&) {
        if (m != kWmTimer) return false;
        fired.push_back({Desktop::Now(), id});
        if (id == 7) KillTimer(main.wnd, 7);  // a one-shot timer kills itself
        if (id == 2) {
            KillTimer(main.wnd, 2);
            SetTimer(main.wnd, 7, 200);
        }
        return true;
    };
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    ASSERT_TRUE(SetTimer(main.wnd, 1, 200));
    // Trace: timer 2 fires at 10, kills itself and starts 7, which fires at 10+200 = 210 and kills
    // itself. Timer 1 fires every 200 ms up to 1000, and timer 5 fires at 500 and 1000.
    ASSERT_TRUE(SetTimer(main.wnd, 2, 1));  // below the minimum: 10 ms
    ASSERT_TRUE(SetTimer(main.wnd, 5, 500));

    // Five milliseconds is below even the raised 10 ms period, so nothing can fire yet.
    Desktop::AdvanceClock(5);
    EXPECT_TRUE(fired.empty());
    Desktop::AdvanceClock(1000 - 5);
    EXPECT_EQ(fired, (std::vector<Fired>{{10, 2}, {200, 1}, {210, 7}, {400, 1}, {500, 5}, {600, 1}, {800, 1},
                                         {1000, 1}, {1000, 5}}));
    EXPECT_EQ(Desktop::Now(), 1000u);

    fired.clear();
    // The restarted timer counts from 1000, so it fires at 1300 and 1600 within the next 600 ms.
    ASSERT_TRUE(SetTimer(main.wnd, 1, 300));  // restarting counts from now
    EXPECT_TRUE(KillTimer(main.wnd, 5));
    EXPECT_FALSE(KillTimer(main.wnd, 5));
    Desktop::AdvanceClock(600);
    EXPECT_EQ(fired, (std::vector<Fired>{{1300, 1}, {1600, 1}}));
    // No window has the handle 0x7777, so the timer is refused.
    EXPECT_FALSE(SetTimer(0x7777, 1, 10));
}

TEST_F(TimerHeadlessTest, WaitBlocksTimersAndLateTimersFireOnce) {
    int ticks = 0;
    OwnWindow main;
    main.react = [&](MessageId m, WParam, LParam, LResult&) {
        if (m == kWmTimer) ++ticks;
        return m == kWmTimer;
    };
    main.Create(L"quorvinWnd", {0, 0, 10, 10});
    SetTimer(main.wnd, 1, 200);
    // The clock moves 1000 ms without dispatching anything.
    WaitMilliseconds(1000);  // the UI thread is blocked: nothing fires meanwhile
    EXPECT_EQ(ticks, 0);
    EXPECT_EQ(Desktop::Now(), 1000u);
    Desktop::RunPosted();
    EXPECT_EQ(ticks, 1);  // five periods passed, one message
    // The next period counts from the single delivery at 1000, so timer 1 fires at 1200 and not at
    // 1199.
    Desktop::AdvanceClock(199);
    EXPECT_EQ(ticks, 1);
    Desktop::AdvanceClock(1);
    EXPECT_EQ(ticks, 2);
    // The blocking wait shows in the timeline as one Wait event.
    EXPECT_EQ(Desktop::Timeline(platform::headless::KindMask(platformtest::EventKind::Wait)),
              (std::vector<std::wstring>{L"wait 1000 ms"}));
}

}  // namespace
