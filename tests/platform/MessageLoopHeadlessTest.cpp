// Headless message loops: the quit message keeps its place among the posted messages, and a loop
// that has nothing left to do fails with its reason instead of hanging.
#include "platform/MessageLoop.h"

#include "platform/Message.h"
#include "TestDesktop.h"

namespace {

using namespace platform;
using platformtest::Desktop;
using platformtest::DesktopTest;
using platformtest::OwnWindow;

using MessageLoopHeadlessTest = DesktopTest;

TEST_F(MessageLoopHeadlessTest, QuitKeepsItsPlaceAmongPostedMessages) {
    OwnWindow own;
    own.Create(L"Wnd", {0, 0, 10, 10});
    PostQuitMessage(7);
    PostWindowMessage(own.wnd, kWmUser);
    EXPECT_FALSE(RunModalLoop([] { return false; }));
    EXPECT_FALSE(PumpPendingMessages());
    EXPECT_EQ(RunMessageLoop(), 7);
    EXPECT_TRUE(own.Only({kWmUser}).empty());  // after the quit: never handled
}

TEST_F(MessageLoopHeadlessTest, LoopWithNothingLeftToDoFailsWithItsReason) {
    Desktop::SetIdleGrace(std::chrono::milliseconds(20));
    OwnWindow dialog;
    dialog.Create(L"LoginWnd", {0, 0, 10, 10});
    Desktop::WhenWindowAppears(L"SettingsWnd", "click ok in settings", [](NativeWnd) {});
    try {
        RunModalLoop([] { return false; });
        FAIL() << "the loop returned";
    } catch (const platform::headless::ModalLoopStalled& stalled) {
        std::string text = stalled.what();
        EXPECT_NE(text.find("click ok in settings"), std::string::npos) << text;
        EXPECT_NE(text.find("SettingsWnd"), std::string::npos) << text;
        EXPECT_NE(text.find("LoginWnd"), std::string::npos) << text;
    }
}

}  // namespace
