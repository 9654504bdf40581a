// A client machine for network tests: program directory, faq.db, repository and the server layer,
// logging in through the real asynchronous request against the reference server.
#pragma once

#include "net/AnswerImages.h"
#include "net/CurlHttpGet.h"
#include "net/HttpTransport.h"
#include "net/KnowledgeSync.h"
#include "net/LoginProtocol.h"
#include "net/RequestQueue.h"
#include "net/ServerApi.h"
#include "net/ServerEdits.h"
#include "platform/HttpGet.h"
#include "platform/headless/HeadlessDesktop.h"
#include "store/FaqRepository.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteStatement.h"
#include "support/FaqDbFixture.h"
#include "support/ReferenceServer.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "text/Md5.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>

namespace nettest {

using platform::headless::HeadlessDesktop;

// Waits (up to 20 s) until a message of one of the two numbers has been posted to `wnd`; 0 if none.
inline platform::MessageId WaitForPosted(platform::NativeWnd wnd, platform::MessageId a, platform::MessageId b) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < deadline) {
        for (const auto& event : HeadlessDesktop::EventsOf(wnd, KindMask(platform::headless::EventKind::Posted))) {
            if (event.message == a || event.message == b) {
                return event.message;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return 0;
}

// How many lines of `text` (such as the server's request trace) start with `prefix`.
inline int CountLines(const std::string& text, const std::string& prefix) {
    std::istringstream lines(text);
    std::string line;
    int count = 0;
    while (std::getline(lines, line)) {
        count += line.rfind(prefix, 0) == 0;
    }
    return count;
}

// A login window stand-in that receives the login request's outcome.
inline platform::NativeWnd MakeLoginWindow() {
    return HeadlessDesktop::AddForeignWindow(L"LoginWnd", L"", {0, 0, 300, 200});
}

// Outcome of one login attempt as the login window sees it.
struct LoginAttempt {
    platform::MessageId message = 0;  // 1124 or 1125 (0: nothing arrived)
    net::LoginReply reply;
    net::LoginDecision decision = net::LoginDecision::None;
};

class ClientMachine {
public:
    explicit ClientMachine(const std::string& serverBase, const std::wstring& diskId = L"0A1B2C3D4E5F")
        : m_session(login, net::ClientIdentity{L"1.0.0.1", diskId, L"client-7"}, FromUtf8(serverBase)),
          images(m_session, std::filesystem::path(dir.Path())),
          edits(m_session, repository, &images, &queue) {
        repository.SetDatabase(&db);
        repository.SetServerDeleteSink(&edits);
        repository.LoadKnowledgeBase();
    }

    net::ServerSession& Session() { return m_session; }

    // The whole login road: the asynchronous GET, the reply message, parsing, and on success the
    // completion with its decision.
    LoginAttempt Login(const std::string& name, const std::string& password) {
        LoginAttempt attempt;
        const platform::NativeWnd window = MakeLoginWindow();
        const std::wstring loginName = net::ApplyAdminRule(FromUtf8(name));
        auto request = net::BeginLogin(m_session, loginName, FromUtf8(password), window, net::StartCurlHttpGet);
        if (!request) {
            return attempt;
        }
        attempt.message = WaitForPosted(window, platform::kWmHttpGetReply, platform::kWmHttpGetFailed);
        if (attempt.message != platform::kWmHttpGetReply) {
            return attempt;
        }
        attempt.reply = net::ParseLoginReply(net::LoginReplyText(request->ResponseBody()), m_session.ServerBase());
        net::ApplyLoginReply(attempt.reply, login);
        if (attempt.reply.login == 1) {
            net::LoginForm form{loginName, FromUtf8(password), true, false};
            attempt.decision = net::CompleteLogin(form, login, saved, m_session, repository);
        }
        return attempt;
    }
    LoginAttempt Login(const qvtest::ReferenceAccount& account) { return Login(account.Login(), account.password); }

    // A synchronisation run as the synchronisation window makes it, then the completion's bookkeeping.
    net::SyncResult Sync(net::SyncOptions options = {}) {
        net::SyncJob job{m_session, repository, edits, &images, options, {}};
        net::SyncResult result = net::SyncKnowledgeBase(job);
        net::AdvanceSyncTimes(result, login, saved.lastPrivateSync, saved.lastPublicSync);
        return result;
    }

    // Sends every queued request now, in order, handing replies to the change handler.
    void DrainQueue() {
        while (auto task = queue.Take()) {
            const std::string reply = net::PostFields(task->url, task->fields);
            if (!reply.empty() && (task->kind == net::kCategoryOrderTask || task->kind == net::kAnswerOrderTask)) {
                edits.HandleChangeReply(reply, task->argB, task->argA);
            }
        }
    }

    // Rows written in an earlier session of `account` that never reached the server: the login's
    // clean-up keeps only private rows that carry the user's id.
    void WriteAsEarlierSession(const qvtest::ReferenceAccount& account, const std::function<void()>& write) {
        const LoginState before = login;
        login.loggedIn = true;
        login.userId = FromUtf8(account.user);
        login.companyId = FromUtf8(account.company);
        write();
        login = before;
    }

    FaqInfo* AddLocalCategory(const std::wstring& name, int type = kPrivateType) {
        CategoryValues values;
        values.type = type;
        values.name = name;
        return repository.AddCategory(values);
    }
    FaqInfo* AddLocalAnswer(const FaqInfo& category, const std::wstring& text, const std::wstring& question = L"") {
        AnswerValues values;
        values.parentId = category.id;
        values.type = category.type;
        values.showOrder = repository.NextShowOrder(FaqKind::Answer, category.type);
        values.name = text;
        values.question = question;
        return repository.AddAnswer(values);
    }

    qvtest::TempDir dir;
    std::string dbPath = qvtest::MakeFaqDb(dir);
    sqlw::SQLiteDatabase db{dbPath};
    LoginState login;
    FaqRepository repository{login};
    net::SavedLogin saved;

private:
    net::ServerSession m_session;

public:
    net::AnswerImages images;
    net::RequestQueue queue;
    net::ServerEdits edits;
};

// Every test starts with a fresh headless desktop (the test thread is its UI thread) and the HTTP
// library set up.
class NetTest : public ::testing::Test {
protected:
    void SetUp() override { HeadlessDesktop::Reset(); }

    net::HttpLibrary m_http;
};

}  // namespace nettest
