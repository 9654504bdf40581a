// The knowledge-base tree belongs to the UI thread: replies to queued changes are applied there,
// and a synchronisation has it only while the UI thread waits for the synchronisation to end. Run
// under ThreadSanitizer, this is where a write from another thread would show.
#include "NetFixture.h"

#include "platform/MessageLoop.h"
#include "platform/UiMailbox.h"
#include "platform/Window.h"

#include <thread>

namespace nettest {
namespace {

using qvtest::ReferenceServer;

// What a window shows of the knowledge base: every category and answer, read from the tree.
std::size_t ReadTree(const FaqRepository& repository) {
    std::size_t characters = 0;
    for (const auto& [id, category] : repository.Categories()) {
        characters += category->name.size();
        for (const auto& answer : category->children) {
            characters += answer->name.size() + answer->question.size() + static_cast<std::size_t>(answer->serverId > 0);
        }
    }
    return characters + repository.Answers().size();
}

class TreeOwnershipTest : public NetTest {
protected:
    ReferenceServer m_server{ReferenceServer::Options{{}, "2026-01-01 08:00:00", false}};
};

TEST_F(TreeOwnershipTest, QueuedRepliesAndASyncNeverWriteTheTreeBesideTheUiThread) {
    // Alice's own rows, uploaded; a public category of the administrator for her next download.
    ClientMachine alice(m_server.BaseUrl());
    ASSERT_EQ(alice.Login(ReferenceServer::kAlice).reply.login, 1);
    const int cateId = alice.AddLocalCategory(L"售后")->id;
    for (const wchar_t* text : {L"亲，七天无理由退货。", L"运费我们出", L"请提供订单号"}) {
        alice.AddLocalAnswer(*alice.repository.FindCategory(cateId), text);
    }
    ASSERT_EQ(alice.Sync().uploaded, 4);
    // The run reloaded the tree: nodes are found again by id.
    const FaqInfo* category = alice.repository.FindCategory(cateId);
    ASSERT_NE(category, nullptr);
    ASSERT_EQ(category->children.size(), 3u);
    ClientMachine admin(m_server.BaseUrl(), L"FFEEDDCCBBAA");
    ASSERT_EQ(admin.Login(ReferenceServer::kAdmin).reply.login, 1);
    ASSERT_EQ(admin.edits.AddCategory(*admin.AddLocalCategory(L"公共", kPublicType)).result, 1);

    platform::UiMailbox uiTasks;
    uiTasks.Open();
    const std::thread::id uiThread = std::this_thread::get_id();
    int applied = 0;
    net::RequestWorker worker(alice.queue, uiTasks);
    const net::ReplyHandler apply = [&](const std::string& reply, int argB, int argA) {
        EXPECT_EQ(std::this_thread::get_id(), uiThread);
        alice.edits.HandleChangeReply(reply, argB, argA);
        ++applied;
    };
    worker.SetHandler(net::kCategoryOrderTask, apply);
    worker.SetHandler(net::kAnswerOrderTask, apply);
    ASSERT_TRUE(alice.edits.QueueCategoryOrder(*category));
    for (const auto& answer : category->children) {
        ASSERT_TRUE(alice.edits.QueueAnswerOrder(*answer));
    }
    worker.Start();

    // The synchronisation window: it starts the run once the first reply is in and ends with it.
    bool syncRunning = false;
    bool syncDone = false;
    net::SyncResult result;
    std::thread sync;
    platform::WindowSpec spec;
    spec.className = L"SyncFaqInfoWnd";
    spec.style = platform::kWsPopup;
    spec.proc = [&](platform::NativeWnd wnd, platform::MessageId message, platform::WParam wParam,
                    platform::LParam lParam) -> platform::LResult {
        if (message == net::kWmSyncDone) {
            sync.join();
            syncRunning = false;
            syncDone = true;
            return 0;
        }
        return platform::DefaultWindowProc(wnd, message, wParam, lParam);
    };
    const platform::NativeWnd syncWindow = platform::CreateNativeWindow(spec);
    net::SyncOptions options;
    options.force = true;
    const net::SyncJob job{alice.Session(), alice.repository, alice.edits, &alice.images, options, {}};

    std::size_t reads = 0;
    ASSERT_TRUE(platform::RunModalLoop([&] {
        if (syncRunning) {
            return false;  // the worker has the tree; the UI thread only waits
        }
        reads += ReadTree(alice.repository) > 0;
        if (applied >= 1 && !syncDone && !sync.joinable()) {
            syncRunning = true;
            sync = std::thread(net::SyncWorker, std::cref(job), std::ref(result), syncWindow, std::ref(uiTasks));
        }
        return syncDone && applied == 4;
    }));
    worker.Stop();

    EXPECT_GT(reads, 1u);
    EXPECT_TRUE(result.publicUpToDate);
    EXPECT_TRUE(result.privateUpToDate);
    EXPECT_NE(alice.repository.FindCategoryByName(L"公共", kPublicType), nullptr);
    const FaqInfo* reloaded = alice.repository.FindCategory(cateId);
    ASSERT_NE(reloaded, nullptr);
    EXPECT_EQ(reloaded->children.size(), 3u);
    EXPECT_EQ(CountLines(m_server.Trace(), "POST /answer/showorder"), 3);
}

}  // namespace
}  // namespace nettest
