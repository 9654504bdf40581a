// Starting a login where the system cannot send it: a missing HTTP component is named to the agent,
// a refused request is left to the login window. Runs on the headless desktop and on Windows, where
// the system's XMLHTTP classes are replaced by names that do not exist.
#include "net/LoginProtocol.h"
#include "platform/HttpGet.h"
#include "platform/headless/HeadlessMessageBox.h"
#ifdef _WIN32
#include "platform/win32/Win32Overrides.h"
#else
#include "platform/headless/HeadlessDesktop.h"
#endif

#include <gtest/gtest.h>

namespace {

using platform::headless::MessageBoxLog;

class LoginStartTest : public ::testing::Test {
protected:
    void SetUp() override {
#ifndef _WIN32
        platform::headless::HeadlessDesktop::Reset();
#endif
        platform::headless::ResetMessageBoxes();
    }
    void TearDown() override {
#ifdef _WIN32
        platform::win32::OverrideXmlHttpClasses(std::nullopt);
#endif
    }

    std::unique_ptr<platform::HttpGetRequest> Begin() {
        return net::BeginLogin(m_session, L"alice@acme", L"pw", platform::kNoWindow, platform::StartHttpGet);
    }

    LoginState m_login;
    net::ServerSession m_session{m_login, {L"1.0.0.1", L"DISK", L"CLIENT"}, L"http://127.0.0.1:1"};
};

TEST_F(LoginStartTest, WithoutAnHttpComponentTheAgentIsToldToInstallOne) {
#ifdef _WIN32
    platform::win32::OverrideXmlHttpClasses(std::vector<std::wstring>{L"Nothing.XMLHTTP.1"});
#else
    platform::headless::HeadlessDesktop::SetHttpAvailable(false);
#endif
    EXPECT_EQ(Begin(), nullptr);
    const auto boxes = MessageBoxLog();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, L"请安装msxml组件");
    EXPECT_EQ(boxes[0].caption, L"Quorvin");
    EXPECT_EQ(boxes[0].icon, platform::MsgIcon::Error);
}

#ifndef _WIN32
TEST_F(LoginStartTest, ARefusedRequestIsNotMistakenForAMissingComponent) {
    platform::headless::HeadlessDesktop::SetHttpSendFails(true);
    EXPECT_EQ(Begin(), nullptr);
    EXPECT_TRUE(MessageBoxLog().empty());
}
#endif

}  // namespace
