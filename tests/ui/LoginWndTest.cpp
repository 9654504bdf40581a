// The login window as the agent uses it, against the reference server on loopback.
#include "UiWorld.h"

#include "app/Settings.h"
#include "net/ServerApi.h"
#include "platform/MessageLoop.h"
#include "platform/Window.h"
#include "support/UiDriver.h"
#include "ui/CLoginWnd.h"
#include "ui/CSyncFaqInfoWnd.h"
#include "ui/WindowSeams.h"
#include "ui/models/LoginForm.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"

#include <gtest/gtest.h>

namespace {

using platform::headless::HeadlessDesktop;
using platform::headless::MessageBoxLog;
using qvtest::ReferenceServer;
using qvtest::UiDriver;

// Popup, visible, with caption and system menu: the window is created already shown, so tests can
// drive it at once without ShowModal.
constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

// A login window shown (not modal) with the driver that types into it.
struct LoginScreen {
    // The auto-login permission must be set before Create, because the window can start logging in
    // while it is being created, as AutomaticLoginNeedsThePermission shows; a failed Create
    // reports the skin error.
    explicit LoginScreen(CAppContext& app, bool autoLoginAllowed = false) : wnd(app) {
        wnd.SetAutoLoginAllowed(autoLoginAllowed);
        EXPECT_NE(wnd.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow) << ToUtf8(wnd.SkinError());
        wnd.CenterWindow();
    }
    // Each call wraps the same window in a new driver.
    UiDriver Driver() { return UiDriver(wnd); }
    // Lets the request's answer (or failure) arrive and be handled.
    void AwaitReply() {
        // The loop runs until its predicate, IsWaiting turning false, holds.
        platform::RunModalLoop([this] { return !wnd.IsWaiting(); });
    }
    // The form counts as enabled only when all seven controls are; one disabled control makes the
    // result false.
    bool FormEnabled() {
        for (const wchar_t* name : {L"username", L"password", L"loginbtn", L"registerbtn", L"forgetbtn", L"saveinfo",
                                    L"autologin"}) {
            if (!Driver().Control(name).IsEnabled()) return false;
        }
        return true;
    }
    std::wstring Text(const wchar_t* name) { return Driver().Control(name).Text(); }

    CLoginWnd wnd;
};

// Texts of the logged message boxes in logged order, for whole-vector comparisons.
std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> texts;
    for (const auto& box : MessageBoxLog()) texts.push_back(box.text);
    return texts;
}

TEST(LoginFormTest, InputChecksAndCheckBoxCoupling) {
    // An empty name is reported before the password is looked at; fields holding only spaces count
    // as filled.
    EXPECT_EQ(ui::CheckLoginInput(L"", L"x"), ui::LoginInputCheck::EmptyName);
    EXPECT_EQ(ui::CheckLoginInput(L"", L""), ui::LoginInputCheck::EmptyName);
    EXPECT_EQ(ui::CheckLoginInput(L"a@b", L""), ui::LoginInputCheck::EmptyPassword);
    EXPECT_EQ(ui::CheckLoginInput(L"   ", L" "), ui::LoginInputCheck::Ok);

    struct Case {
        bool save, autoLogin;  // before
        bool isSave, selected; // which box changed, to what
        bool expectSave, expectAuto;
    };
    const Case cases[] = {
        {true, true, true, false, false, false},   // forgetting the password ends automatic login
        {false, false, false, true, true, true},   // automatic login remembers the password
        {false, false, true, true, true, false},   // remembering changes nothing else
        {true, true, false, false, true, false},   // ending automatic login changes nothing else
    };
    // Each helper takes the old pair and the new state of the box that changed, and returns the
    // new states of both boxes.
    for (const Case& c : cases) {
        ui::LoginChecks checks{c.save, c.autoLogin};
        checks = c.isSave ? ui::SavePasswordChanged(checks, c.selected) : ui::AutoLoginChanged(checks, c.selected);
        EXPECT_EQ(checks.savePassword, c.expectSave);
        EXPECT_EQ(checks.autoLogin, c.expectAuto);
    }
}

// The same coupling through the real check boxes: ticking auto-login ticks save-password, and
// unticking save-password unticks auto-login.
TEST(LoginWndTest, CheckBoxesFollowEachOtherOnScreen) {
    uitest::UiWorld world;
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.SetOption(L"autologin", true);
    EXPECT_TRUE(ui.Get<uikit::CheckBox>(L"saveinfo").IsChecked());
    ui.SetOption(L"saveinfo", false);
    EXPECT_FALSE(ui.Get<uikit::CheckBox>(L"autologin").IsChecked());
}

TEST(LoginWndTest, EmptyFieldsAreRefusedWithTheirTextAndFocus) {
    uitest::UiWorld world;
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.Click(L"loginbtn");
    // With both fields empty, one click yields exactly one error box, the name prompt, and focus
    // in the name field.
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{L"请输入用户名"});
    EXPECT_EQ(MessageBoxLog()[0].icon, platform::MsgIcon::Error);
    EXPECT_EQ(MessageBoxLog()[0].caption, L"Quorvin");
    EXPECT_TRUE(ui.Control(L"username").IsFocused());

    ui.Type(L"username", L"alice@acme");
    ui.Click(L"loginbtn");
    EXPECT_EQ(BoxTexts().back(), L"请输入密码");
    EXPECT_TRUE(ui.Control(L"password").IsFocused());
    EXPECT_FALSE(screen.wnd.IsWaiting());
    EXPECT_TRUE(screen.FormEnabled());
    // Neither refusal sent a request: the server's trace holds no login path.
    EXPECT_EQ(world.Server().Trace().find("/login"), std::string::npos);
}

TEST(LoginWndTest, CompanyNameAloneLogsInAsItsAdministratorAndTheBoxShowsIt) {
    uitest::UiWorld world;
    // Resets the window seams to their empty default before the window is made.
    ui::Seams() = {};
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.Type(L"username", L"acme");
    ui.Type(L"password", FromUtf8(ReferenceServer::kAdmin.password));
    ui.PressKey(uikit::kKeyReturn);  // Enter in the password box logs in
    // The bare company name is rewritten in the box itself before the request goes out; the server
    // trace below shows it sent split into userId and companyId.
    EXPECT_EQ(screen.Text(L"username"), L"admin@acme");
    // While waiting, every form control is disabled except cancel, and the loading indicator
    // shows.
    EXPECT_TRUE(screen.wnd.IsWaiting());
    EXPECT_FALSE(screen.FormEnabled());
    EXPECT_TRUE(ui.Control(L"cancelbtn").IsEnabled());
    EXPECT_TRUE(ui.Control(L"loginloading").IsVisible());
    screen.AwaitReply();
    EXPECT_NE(world.Server().Trace().find("userId=admin&companyId=acme"), std::string::npos);
    EXPECT_TRUE(world.App().m_login.loggedIn);
    EXPECT_EQ(world.App().m_login.userName, L"admin@acme");
    // Runs the posted messages so the window's own close takes effect.
    HeadlessDesktop::RunPosted();
    EXPECT_FALSE(platform::IsWindow(screen.wnd.GetHWND()));  // closed itself with 1
}

TEST(LoginWndTest, RefusalsShowTheServersTextAndOfferItsPage) {
    struct Case {
        const char* name;
        std::string login;
        std::string password;
        platform::MsgResult answer;
        bool pageOpened;
    };
    const Case cases[] = {
        // A wrong password: the server's text in a plain box.
        {"bad password", ReferenceServer::kAlice.Login(), "wrong", platform::MsgResult::Ok, false},
        // An unknown company: the text comes with a sign-up page, offered with Yes/No.
        {"unknown company, yes", "bob@nowhere", "x", platform::MsgResult::Yes, true},
        {"unknown company, no", "bob@nowhere", "x", platform::MsgResult::No, false},
    };
    // Each case builds its own world and window, and expects exactly one box from it.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        uitest::UiWorld world;
        LoginScreen screen(world.App());
        UiDriver ui = screen.Driver();
        ui.Type(L"username", FromUtf8(c.login));
        ui.Type(L"password", FromUtf8(c.password));
        // The answer is queued before the click, because the box opens while the reply is being
        // handled.
        UiDriver::AnswerNextMessageBox(c.answer);
        ui.Click(L"loginbtn");
        screen.AwaitReply();
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        const auto box = MessageBoxLog()[0];
        EXPECT_FALSE(box.text.empty());
        // A plain refusal gets an Ok button and the sign-up offer gets Yes/No; only Yes opens the
        // page.
        EXPECT_EQ(box.buttons, c.answer == platform::MsgResult::Ok ? platform::MsgButtons::Ok : platform::MsgButtons::YesNo);
        const auto opened = platform::headless::ShellOpenLog();
        EXPECT_EQ(opened.size(), c.pageOpened ? 1u : 0u);
        if (c.pageOpened) {
            EXPECT_NE(opened[0].file.find(L"/user/showCreateCompany/"), std::wstring::npos);
        }
        EXPECT_FALSE(world.App().m_login.loggedIn);
        EXPECT_TRUE(screen.FormEnabled());
        EXPECT_TRUE(platform::IsWindow(screen.wnd.GetHWND()));
    }
}

TEST(LoginWndTest, ServerDownSaysSoAndGivesTheFormBack) {
    uitest::UiWorld world;
    // The server is stopped before the window exists, so the login request fails instead of
    // waiting.
    world.Server().Stop();
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.Type(L"username", FromUtf8(ReferenceServer::kAlice.Login()));
    ui.Type(L"password", FromUtf8(ReferenceServer::kAlice.password));
    ui.Click(L"loginbtn");
    screen.AwaitReply();
    ASSERT_EQ(BoxTexts(), std::vector<std::wstring>{L"登陆服务器超时,请检测是否联网或防火墙是否允许Quorvin开通"});
    // Unlike the boxes for empty fields, this one carries no icon.
    EXPECT_EQ(MessageBoxLog()[0].icon, platform::MsgIcon::None);
    EXPECT_TRUE(screen.FormEnabled());
    EXPECT_FALSE(ui.Control(L"loginloading").IsVisible());
}

TEST(LoginWndTest, CancelWhileWaitingGivesTheFormBackThenCloses) {
    // The reference server delays its login reply, so the window is still waiting when cancel is
    // clicked.
    ReferenceServer::Options slow{{"/login=delay:20000"}, {}, true};
    uitest::UiWorld world(uitest::UiWorld::Options{slow, {}, true});
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.Type(L"username", FromUtf8(ReferenceServer::kAlice.Login()));
    ui.Type(L"password", FromUtf8(ReferenceServer::kAlice.password));
    ui.Click(L"loginbtn");
    ASSERT_TRUE(screen.wnd.IsWaiting());
    ui.Click(L"cancelbtn");
    EXPECT_FALSE(screen.wnd.IsWaiting());
    EXPECT_TRUE(screen.FormEnabled());
    EXPECT_EQ(screen.Text(L"password"), FromUtf8(ReferenceServer::kAlice.password));  // nothing typed is lost

    // Once the window is shown modally, the hook clicks cancel again; with no request pending,
    // this ends the modal with 2 and shows no box.
    UiDriver::WhenWindowAppears(L"LoginWnd", "cancel again", [](UiDriver& d) { d.Click(L"cancelbtn"); });
    EXPECT_EQ(screen.wnd.ShowModal(), 2);
    EXPECT_FALSE(world.App().m_login.loggedIn);
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST(LoginWndTest, AutomaticLoginWithoutRememberedPasswordStopsAtThePassword) {
    uitest::UiWorld world;
    world.App().m_login.userName = L"alice@acme";
    world.App().m_password.clear();
    world.App().m_autoLogin = true;
    world.App().m_savePassword = true;
    LoginScreen screen(world.App(), true);
    // With auto-login on and no remembered password, creation itself shows the password prompt and
    // focuses that field instead of sending a request.
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"请输入密码"});
    EXPECT_TRUE(screen.Driver().Control(L"password").IsFocused());
    EXPECT_EQ(screen.Text(L"username"), L"alice@acme");
    EXPECT_FALSE(screen.wnd.IsWaiting());
}

TEST(LoginWndTest, AutomaticLoginNeedsThePermission) {
    uitest::UiWorld world;
    world.App().m_login.userName = FromUtf8(ReferenceServer::kAlice.Login());
    // The password is kept in stored form, and the window shows it recalled as plain text.
    world.App().m_password = net::StorePassword(FromUtf8(ReferenceServer::kAlice.password));
    world.App().m_autoLogin = true;
    world.App().m_savePassword = true;
    {
        // The first window lives only in this block, so it is gone before the second is created
        // over the same settings.
        LoginScreen without(world.App(), false);
        EXPECT_FALSE(without.wnd.IsWaiting());
        EXPECT_EQ(without.Text(L"password"), FromUtf8(ReferenceServer::kAlice.password));
    }
    LoginScreen with(world.App(), true);
    // With the permission, the request starts during construction.
    EXPECT_TRUE(with.wnd.IsWaiting());
    with.AwaitReply();
    EXPECT_TRUE(world.App().m_login.loggedIn);
}

TEST(LoginWndTest, SuccessRemembersTheLoginAndRunsTheSynchronisationItDecided) {
    uitest::UiWorld world;
    std::vector<ui::SyncKind> runs;
    ui::Seams() = {};
    // The seam records each synchronisation kind and then runs the real synchronisation window.
    ui::Seams().runSync = [&](platform::NativeWnd owner, ui::SyncKind kind) {
        runs.push_back(kind);
        return RunSyncWindow(world.App(), owner, kind);
    };
    LoginScreen screen(world.App());
    UiDriver ui = screen.Driver();
    ui.Type(L"username", FromUtf8(ReferenceServer::kAlice.Login()));
    ui.Type(L"password", FromUtf8(ReferenceServer::kAlice.password));
    // Ticking auto-login also ticks save-password, which the reloaded settings confirm below.
    ui.SetOption(L"autologin", true);
    // The hook clicks login once the modal loop shows the window; success ends the modal with 1.
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in", [](UiDriver& d) { d.Click(L"loginbtn"); });
    EXPECT_EQ(screen.wnd.ShowModal(), 1);
    // Cleared at once, because the seam's lambda refers to runs and world, which end with this
    // test.
    ui::Seams() = {};
    EXPECT_EQ(runs, std::vector<ui::SyncKind>{ui::SyncKind::Normal});  // the company's public answers wait
    EXPECT_EQ(screen.wnd.Decision(), net::LoginDecision::Sync);
    // The synchronisation window ran it: the public answers are here, the times advanced.
    EXPECT_FALSE(world.App().m_repository.Categories().empty());
    EXPECT_FALSE(world.App().m_publicUpdateDate.empty());

    // What conf.dat now holds comes back in a fresh context.
    CAppContext fresh;
    // A fresh context pointed at the same program directory reads back what the successful login
    // saved.
    fresh.m_programDir = world.App().m_programDir;
    LoadSettings(fresh);
    EXPECT_EQ(fresh.m_login.userName, FromUtf8(ReferenceServer::kAlice.Login()));
    EXPECT_EQ(net::RecallPassword(fresh.m_password), FromUtf8(ReferenceServer::kAlice.password));
    EXPECT_TRUE(fresh.m_autoLogin);
    EXPECT_TRUE(fresh.m_savePassword);
}

}  // namespace
