// Messages and loops: order of posted messages from any thread, sends, registered names, modal
// loops with scripted user actions, and the quit message.
#include "platform/MessageLoop.h"

#include "platform/Message.h"
#include "TestDesktop.h"

#include <atomic>
#include <thread>

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;
using platformtest::Seen;

using MessageLoopTest = DesktopTest;

TEST_F(MessageLoopTest, PostedMessagesArriveInOrderAndSendsAnswerAtOnce) {
    OwnWindow own;
    own.react = [](MessageId m, WParam w, LParam, LResult& result) {
        result = static_cast<LResult>(w * 2);
        return m == kWmUser + 7;
    };
    own.Create(L"Wnd", {0, 0, 10, 10});
    own.seen.clear();
    ASSERT_TRUE(PostWindowMessage(own.wnd, 4024, 1, 2));
    ASSERT_TRUE(PostWindowMessage(own.wnd, 5024, 30, 40));
    EXPECT_EQ(SendWindowMessage(own.wnd, kWmUser + 7, 21), 42);
    EXPECT_EQ(own.seen, (std::vector<Seen>{{kWmUser + 7, 21, 0}}));  // the send overtook the posts
    EXPECT_TRUE(PumpPendingMessages());
    EXPECT_EQ(own.Only({kWmUser + 7, 4024, 5024}), (std::vector<Seen>{{kWmUser + 7, 21, 0}, {4024, 1, 2}, {5024, 30, 40}}));
    EXPECT_FALSE(PostWindowMessage(0x7777, 4024));
    EXPECT_EQ(SendWindowMessage(0x7777, kWmUser + 7, 1), 0);
}

TEST_F(MessageLoopTest, RegisteredNamesGiveStableNumbers) {
    MessageId tray = RegisterMessage(L"WM_TRAYICON");
    MessageId taskbar = RegisterMessage(L"TaskbarCreated");
    EXPECT_GE(tray, kFirstRegisteredMessage);
    EXPECT_LE(tray, kLastRegisteredMessage);
    EXPECT_NE(tray, taskbar);
    EXPECT_EQ(RegisterMessage(L"wm_trayicon"), tray);  // names are compared without case
    EXPECT_EQ(RegisterMessage(L""), 0u);
    Desktop::Reset();
    EXPECT_EQ(RegisterMessage(L"TaskbarCreated"), taskbar);  // numbers outlive a reset
}

// Workers report by posting while the UI thread waits in a modal loop: every message arrives,
// each worker's in the order it posted them, and the loop ends when the window says it is done.
TEST_F(MessageLoopTest, WorkersPostIntoAModalLoop) {
    constexpr int kWorkers = 3;
    constexpr int kPerWorker = 200;
    std::vector<std::vector<WParam>> received(kWorkers);
    bool finished = false;
    OwnWindow sync;
    sync.react = [&](MessageId m, WParam w, LParam l, LResult&) {
        if (m == 5024) received[static_cast<size_t>(l)].push_back(w);
        if (m == 4024) finished = true;
        return false;
    };
    sync.Create(L"SyncWnd", {0, 0, 10, 10});

    std::atomic<int> running{kWorkers};
    std::vector<std::thread> workers;
    for (int id = 0; id < kWorkers; ++id) {
        workers.emplace_back([&, id] {
            for (int i = 0; i < kPerWorker; ++i) PostWindowMessage(sync.wnd, 5024, static_cast<WParam>(i), id);
            if (--running == 0) PostWindowMessage(sync.wnd, 4024);
        });
    }
    EXPECT_TRUE(RunModalLoop([&] { return finished; }));
    for (auto& worker : workers) worker.join();
    for (int id = 0; id < kWorkers; ++id) {
        ASSERT_EQ(received[static_cast<size_t>(id)].size(), static_cast<size_t>(kPerWorker));
        for (int i = 0; i < kPerWorker; ++i) EXPECT_EQ(received[static_cast<size_t>(id)][static_cast<size_t>(i)], static_cast<WParam>(i));
    }
}

TEST_F(MessageLoopTest, SendFromAWorkerRunsOnTheUiThread) {
    std::thread::id handledOn;
    std::atomic<bool> done{false};
    OwnWindow own;
    own.react = [&](MessageId m, WParam w, LParam, LResult& result) {
        if (m != kWmUser) return false;
        handledOn = std::this_thread::get_id();
        result = static_cast<LResult>(w + 1);
        return true;
    };
    own.Create(L"Wnd", {0, 0, 10, 10});
    LResult answer = 0;
    std::thread worker([&] {
        answer = SendWindowMessage(own.wnd, kWmUser, 41);
        done = true;
        PostWindowMessage(own.wnd, kWmNull);  // wakes the loop to see `done`
    });
    RunModalLoop([&] { return done.load(); });
    worker.join();
    EXPECT_EQ(answer, 42);
    EXPECT_EQ(handledOn, std::this_thread::get_id());
}

// A dialog opened from a window's handler runs its own loop; scripted actions play the user.
TEST_F(MessageLoopTest, NestedModalLoopsRunScriptedActions) {
    std::vector<std::string> steps;
    OwnWindow main;
    main.react = [&](MessageId m, WParam, LParam, LResult&) {
        if (m != kWmCommand) return false;
        OwnWindow dialog;
        dialog.react = [&](MessageId dm, WParam dw, LParam, LResult&) {
            if (dm == kWmUser) steps.push_back("dialog got " + std::to_string(dw));
            return false;
        };
        dialog.Create(L"LoginWnd", {0, 0, 50, 50}, kWsPopup | kWsVisible, main.wnd);
        EnableWindow(main.wnd, false);
        NativeWnd wnd = dialog.wnd;
        bool ended = RunModalLoop([wnd] { return !IsWindow(wnd); });
        EnableWindow(main.wnd, true);
        steps.push_back(ended ? "dialog closed" : "quit during dialog");
        return true;
    };
    main.Create(L"quorvinWnd", {0, 0, 10, 10});

    Desktop::WhenIdle("open the dialog", [&] { PostWindowMessage(main.wnd, kWmCommand, 3224); });
    Desktop::WhenWindowAppears(L"LoginWnd", "type", [&](NativeWnd wnd) { PostWindowMessage(wnd, kWmUser, 1); });
    Desktop::WhenWindowAppears(L"LoginWnd", "close", [&](NativeWnd wnd) { PostWindowMessage(wnd, kWmClose); });
    Desktop::WhenIdle("quit", [&] { PostQuitMessage(3); });
    EXPECT_EQ(RunMessageLoop(), 3);
    EXPECT_EQ(steps, (std::vector<std::string>{"dialog got 1", "dialog closed"}));
    EXPECT_EQ(Desktop::PendingActions(), 0u);
}

TEST_F(MessageLoopTest, QuitEndsTheModalLoopAndStaysForTheOuterLoop) {
    OwnWindow own;
    own.Create(L"Wnd", {0, 0, 10, 10});
    PostQuitMessage(7);
    EXPECT_FALSE(RunModalLoop([] { return false; }));
    EXPECT_FALSE(PumpPendingMessages());
    EXPECT_FALSE(PumpPendingMessages());  // still there after a pump
    EXPECT_EQ(RunMessageLoop(), 7);
}

}  // namespace
