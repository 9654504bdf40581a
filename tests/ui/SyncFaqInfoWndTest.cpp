// The synchronisation window as the agent meets it, against the reference server on loopback: the
// first upload after an administrator's first login, a colleague's normal run, the knowledge-base
// window's runs, and runs that go wrong.
#include "UiWorld.h"

#include "app/DataLayer.h"
#include "net/LocalFiles.h"
#include "net/ServerApi.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Window.h"
#include "store/SQLiteStatement.h"
#include "support/UiDriver.h"
#include "text/Md5.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CLoginWnd.h"
#include "ui/CSyncFaqInfoWnd.h"
#include "ui/SyncHttpWnd.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/models/SyncWindows.h"
#include "ui/widgets/CTagUIContainer.h"
#include "uikit/Button.h"
#include "uikit/Canvas.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/Progress.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

namespace {

using platform::NativeWnd;
using platform::headless::MessageBoxLog;
using qvtest::ReferenceAccount;
using qvtest::ReferenceServer;
using qvtest::UiDriver;
using ui::CFaqSortWnd;
using ui::FaqWndMode;

class SeamsCleared {
public:
    SeamsCleared() { ui::Seams() = ui::WindowSeams(); }
    ~SeamsCleared() { ui::Seams() = ui::WindowSeams(); }
};

// The program's synchronisation seam, counting the runs it is asked for.
std::vector<ui::SyncKind>& UseSyncWindow(CAppContext& app) {
    static std::vector<ui::SyncKind> runs;
    runs.clear();
    ui::Seams().runSync = [&app](NativeWnd owner, ui::SyncKind kind) {
        runs.push_back(kind);
        return RunSyncWindow(app, owner, kind);
    };
    return runs;
}

// What the agent will do in the login window (scripted actions run in the order scripted).
void ScriptLogIn(const ReferenceAccount& account) {
    UiDriver::WhenWindowAppears(L"LoginWnd", "log in as " + account.Login(), [&account](UiDriver& login) {
        login.Type(L"username", FromUtf8(account.Login()));
        login.Type(L"password", FromUtf8(account.password));
        login.Click(L"loginbtn");
    });
}

void LogIn(CAppContext& app, const ReferenceAccount& account) {
    ScriptLogIn(account);
    ASSERT_TRUE(ShowLoginWindow(app, platform::kNoWindow, false));
}

// Rows written on this machine before anybody logged in.
FaqInfo* AddLocalCategory(CAppContext& app, const std::wstring& name, int type) {
    CategoryValues values;
    values.type = type;
    values.name = name;
    return app.m_repository.AddCategory(values);
}
FaqInfo* AddLocalAnswer(CAppContext& app, const FaqInfo& category, const std::wstring& text) {
    AnswerValues values;
    values.parentId = category.id;
    values.type = category.type;
    values.showOrder = app.m_repository.NextShowOrder(FaqKind::Answer, category.type);
    values.name = text;
    return app.m_repository.AddAnswer(values);
}

// The server's list of that type for the logged-in agent, as the program would download it.
std::string ServerList(CAppContext& app, int type) {
    return net::PostFields(app.m_session.Url(L"/answer/list"),
                           app.m_session.ComposeFields("&type=" + std::to_string(type) + "&lastChangeDate="));
}

bool Contains(const std::string& text, const std::wstring& part) { return text.find(ToUtf8(part)) != std::string::npos; }

int Count(const std::string& text, const std::string& part) {
    int n = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::vector<std::wstring> BoxTexts() {
    std::vector<std::wstring> texts;
    for (const auto& box : MessageBoxLog()) texts.push_back(box.text);
    return texts;
}

// Every local row: id -> (name, type, server id).
std::map<int, std::tuple<std::wstring, int, int>> LocalRows(CAppContext& app) {
    std::map<int, std::tuple<std::wstring, int, int>> rows;
    for (const auto& [id, node] : app.m_repository.Categories()) rows[id] = {node->name, node->type, node->serverId};
    for (const auto& [id, node] : app.m_repository.Answers()) rows[-id] = {node->name, node->type, node->serverId};
    return rows;
}

TEST(SyncTroubleTextTest, SaysWhatWentWrongAndWhatWillHappenNext) {
    net::SyncResult fine;
    fine.privateUpToDate = fine.publicUpToDate = true;
    fine.uploaded = 3;
    net::SyncResult dropped = fine;
    dropped.publicUpToDate = false;
    net::SyncResult notStored = fine;
    notStored.privateUpToDate = false;
    notStored.privateNotStored = true;
    net::SyncResult heldBack = fine;
    heldBack.uploadsNotStored = true;
    heldBack.uploadFailures = 4;
    net::SyncResult refused = fine;
    refused.uploadFailures = 2;
    net::SyncResult images = fine;
    images.imagesNotMatching = 3;
    net::SyncResult both = dropped;
    both.imagesNotMatching = 1;

    struct Case {
        const char* what;
        net::SyncResult result;
        bool wentThrough;
        std::wstring text;
    };
    const Case cases[] = {
        {"everything", fine, true, L""},
        {"a list did not arrive", dropped, false, L"知识库同步失败\n未能从服务器下载知识库，请检查网络后重新同步"},
        {"a list not stored", notStored, false,
         L"知识库同步失败\n本地数据文件无法写入，请检查数据文件是否完整或被其他程序占用"},
        {"uploads held back", heldBack, false,
         L"知识库同步失败\n本地数据文件无法写入，请检查数据文件是否完整或被其他程序占用"},
        {"rows refused", refused, false, L"知识库同步完成\n有2条本地数据未能上传到服务器，下次同步时将重新上传"},
        {"images", images, true,
         L"知识库同步完成\n有3张图片与服务器的校验值不一致，未能保存，下次同步时将重新下载"},
        {"download and images", both, false,
         L"知识库同步失败\n未能从服务器下载知识库，请检查网络后重新同步\n"
         L"有1张图片与服务器的校验值不一致，未能保存，下次同步时将重新下载"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ui::SyncTroubleText(c.result), c.text) << c.what;
        EXPECT_EQ(ui::SyncWentThrough(c.result), c.wentThrough) << c.what;
    }
}

// An administrator's first login on a machine that kept its knowledge base locally, against a
// company that has nothing on the server yet: the categories are listed, the agent chooses, and
// the rows go up as chosen.
TEST(SyncFaqInfoWndTest, FirstLoginAsksPrivateOrPublicAndUploadsTheLocalRows) {
    for (const bool makePublic : {false, true}) {
        SCOPED_TRACE(makePublic ? "public" : "private");
        SeamsCleared seams;
        uitest::UiWorld::Options options;
        options.server.sample = false;
        // The first upload waits a moment on the server, so that the window can be seen at work.
        options.server.faults = {"/category/add=delay:800*1"};
        uitest::UiWorld world(options);
        CAppContext& app = world.App();
        FaqInfo* mine = AddLocalCategory(app, L"我的话术", kPrivateType);
        AddLocalAnswer(app, *mine, L"您好，在的");
        FaqInfo* shared = AddLocalCategory(app, L"门店信息", kPublicType);
        AddLocalAnswer(app, *shared, L"营业时间九点到六点");
        FaqInfo* second = AddLocalCategory(app, L"售后话术", kPrivateType);
        AddLocalAnswer(app, *second, L"请提供订单号");
        std::vector<ui::SyncKind>& runs = UseSyncWindow(app);

        ScriptLogIn(ReferenceServer::kAdmin);
        UiDriver::WhenWindowAppears(L"SyncFaqInfoWnd", "look at the list, choose, upload", [&](UiDriver& d) {
            auto& list = d.Get<uikit::List>(L"faq_cate_list");
            std::vector<std::wstring> names;
            for (int i = 0; list.ElementAt(i); ++i) {
                uikit::ListElement* row = list.ElementAt(i);
                EXPECT_EQ(row->FixedHeight(), 30);
                auto* label = dynamic_cast<uikit::Label*>(row->ItemAt(0));
                ASSERT_NE(label, nullptr);
                EXPECT_EQ(label->Name(), L"catevalue");
                EXPECT_EQ(label->FixedHeight(), 30);
                EXPECT_EQ(label->Font(), 1);
                EXPECT_TRUE(label->TextStyleFlags() & uikit::kTextCenter);
                EXPECT_TRUE(label->TextStyleFlags() & uikit::kTextEndEllipsis);
                names.push_back(label->Text());
            }
            EXPECT_EQ(names, (std::vector<std::wstring>{L"我的话术", L"售后话术", L"门店信息"}));  // private first
            EXPECT_EQ(list.CurSel(), 0);
            EXPECT_EQ(d.Control(L"catetip").Text(), ui::kPrivateCateTip);
            EXPECT_FALSE(d.Control(L"progress").IsVisible());
            d.SetOption(L"publicCate", true);
            EXPECT_EQ(d.Control(L"catetip").Text(), ui::kPublicCateTip);
            if (!makePublic) {
                d.SetOption(L"privateCate", true);
                EXPECT_EQ(d.Control(L"catetip").Text(), ui::kPrivateCateTip);
            }
            d.PressKey(uikit::kKeyEscape);  // no way out but the upload
            platform::PostWindowMessage(d.Window(), platform::kWmClose, 0, 0);
            UiDriver::RunPosted();
            d.Click(L"uploadbtn");
        });
        bool watched = false;
        UiDriver::WhenWindowAppears(L"SyncFaqInfoWnd", "watch the upload", [&watched](UiDriver& d) {
            watched = true;
            for (const wchar_t* name : {L"privateCate", L"publicCate", L"uploadbtn"}) {
                EXPECT_FALSE(d.Control(name).IsEnabled()) << ToUtf8(name);
            }
            EXPECT_FALSE(d.Control(L"catetip").IsVisible());
            EXPECT_TRUE(d.Control(L"progress").IsVisible());
        });
        ASSERT_TRUE(ShowLoginWindow(app, platform::kNoWindow, false));
        EXPECT_EQ(runs, std::vector<ui::SyncKind>{ui::SyncKind::FirstUpload});
        EXPECT_TRUE(watched);
        EXPECT_TRUE(BoxTexts().empty()) << ToUtf8(BoxTexts().front());

        // Every local row is on the server now, of the kind chosen (a public one stays public).
        const std::string publicList = ServerList(app, kPublicType);
        const std::string privateList = ServerList(app, kPrivateType);
        for (const auto& [id, row] : LocalRows(app)) {
            const auto& [name, type, serverId] = row;
            EXPECT_GT(serverId, 0) << ToUtf8(name);
            const bool wasPublic = name == L"门店信息" || name == L"营业时间九点到六点";
            const bool nowPublic = makePublic || wasPublic;
            EXPECT_EQ(type, nowPublic ? kPublicType : kPrivateType) << ToUtf8(name);
            EXPECT_EQ(Contains(publicList, name), nowPublic) << ToUtf8(name);
            EXPECT_EQ(Contains(privateList, name), !nowPublic) << ToUtf8(name);
        }
        EXPECT_EQ(LocalRows(app).size(), 6u);
    }
}

// The first upload into a faq.db that takes no writes: the rows stay as they were (neither made
// public nor sent), and the agent is told instead of seeing a run that went through.
TEST(SyncFaqInfoWndTest, FirstUploadIntoAFileThatTakesNoWritesKeepsTheRowsAndSaysSo) {
    SeamsCleared seams;
    uitest::UiWorld::Options options;
    options.server.sample = false;
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    FaqInfo* mine = AddLocalCategory(app, L"我的话术", kPrivateType);
    AddLocalAnswer(app, *mine, L"您好，在的");
    const auto before = LocalRows(app);
    std::vector<ui::SyncKind>& runs = UseSyncWindow(app);

    ScriptLogIn(ReferenceServer::kAdmin);
    UiDriver::WhenWindowAppears(L"SyncFaqInfoWnd", "upload as public into a read-only file", [&app](UiDriver& d) {
        app.m_database->SetBusyTimeout(50);
        ASSERT_EQ(sqlite3_exec(app.m_database->Handle(), "PRAGMA query_only = 1", nullptr, nullptr, nullptr), SQLITE_OK);
        d.SetOption(L"publicCate", true);
        d.Click(L"uploadbtn");
    });
    ASSERT_TRUE(ShowLoginWindow(app, platform::kNoWindow, false));
    EXPECT_EQ(runs, std::vector<ui::SyncKind>{ui::SyncKind::FirstUpload});
    EXPECT_EQ(LocalRows(app), before);
    EXPECT_EQ(Count(world.Server().Trace(), "/add"), 0);
    EXPECT_EQ(BoxTexts(),
              std::vector<std::wstring>{L"知识库同步失败\n本地数据文件无法写入，请检查数据文件是否完整或被其他程序占用"});
}

// A window whose step messages are kept, to see what the bar was given.
class RecordingSyncWnd : public CSyncFaqInfoWnd {
public:
    using CSyncFaqInfoWnd::CSyncFaqInfoWnd;
    int total = -1;
    int done = -1;
    int barMax = -1;
    int barValue = -1;

protected:
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override {
        const platform::LResult result = CSyncFaqInfoWnd::HandleCustomMessage(message, wParam, lParam, handled);
        if (message == platform::kWmSyncStep) {
            done = static_cast<int>(wParam);
            total = static_cast<int>(lParam);
            const auto* bar = Find<uikit::Progress>(L"progress");
            barMax = bar ? bar->Max() : -1;
            barValue = bar ? bar->Value() : -1;
        }
        return result;
    }
};

// A colleague (no administrator) with rows of both kinds made on this machine: only her private
// ones count as steps and go up; the public ones wait for an administrator.
TEST(SyncFaqInfoWndTest, NonAdministratorsPublicLocalRowsAreNeitherCountedNorUploaded) {
    SeamsCleared seams;
    uitest::UiWorld world;
    CAppContext& app = world.App();
    FaqInfo* mine = AddLocalCategory(app, L"我的话术", kPrivateType);
    AddLocalAnswer(app, *mine, L"您好，在的");
    FaqInfo* shared = AddLocalCategory(app, L"门店信息", kPublicType);
    AddLocalAnswer(app, *shared, L"营业时间九点到六点");
    LogIn(app, ReferenceServer::kAlice);  // no synchronisation seam: the login runs nothing
    ASSERT_FALSE(app.m_login.admin);

    RecordingSyncWnd wnd(app, false);
    ASSERT_NE(wnd.Create(platform::kNoWindow, L"", platform::kWsPopup | platform::kWsVisible, 0), platform::kNoWindow);
    EXPECT_EQ(wnd.ShowModal(), 1);

    const std::string trace = world.Server().Trace();
    const int lists = Count(trace, "/answer/list");
    EXPECT_GE(lists, 1);  // the company's public knowledge at least
    EXPECT_EQ(wnd.total, lists + 2);
    EXPECT_EQ(wnd.done, wnd.total);
    EXPECT_EQ(wnd.barMax, wnd.total);
    EXPECT_EQ(wnd.barValue, wnd.total);
    EXPECT_EQ(Count(trace, "/category/add"), 1);
    EXPECT_EQ(Count(trace, "/answer/add"), 1);
    EXPECT_FALSE(Contains(ServerList(app, kPublicType), L"门店信息"));
    for (const auto& [id, row] : LocalRows(app)) {
        const auto& [name, type, serverId] = row;
        if (name == L"门店信息" || name == L"营业时间九点到六点") {
            EXPECT_LE(serverId, 0) << ToUtf8(name);
        } else if (name == L"我的话术" || name == L"您好，在的") {
            EXPECT_GT(serverId, 0) << ToUtf8(name);
        }
    }
    EXPECT_TRUE(ui::SyncWentThrough(wnd.Result()));
}

// With no local data and nothing on the server for the agent, a login opens no window.
TEST(SyncFaqInfoWndTest, NothingHereAndNothingThereOpensNoWindow) {
    SeamsCleared seams;
    uitest::UiWorld::Options options;
    options.server.sample = false;
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    std::vector<ui::SyncKind>& runs = UseSyncWindow(app);
    LogIn(app, ReferenceServer::kAdmin);
    EXPECT_TRUE(runs.empty());
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_EQ(Count(world.Server().Trace(), "/answer/list"), 0);
}

// The knowledge-base window's two commands: a plain run downloads although everything is up to
// date; "同步知识库并清空本地" empties the local knowledge base, then downloads. Both end with the
// completion message, and every knowledge-base window lists the first category anew.
TEST(SyncFaqInfoWndTest, KnowledgeBaseWindowSynchronisesAndClearsThenDownloads) {
    SeamsCleared seams;
    uitest::UiWorld world;
    CAppContext& app = world.App();
    std::vector<ui::SyncKind>& runs = UseSyncWindow(app);
    LogIn(app, ReferenceServer::kAdmin);
    ASSERT_EQ(runs, std::vector<ui::SyncKind>{ui::SyncKind::Normal});
    ASSERT_TRUE(BoxTexts().empty());
    const std::size_t serverRows = app.m_repository.Categories().size() + app.m_repository.Answers().size();
    ASSERT_GT(serverRows, 0u);

    CFaqSortWnd manage(app, FaqWndMode::Manage);
    ASSERT_NE(manage.Create(platform::kNoWindow, L"", CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
    CFaqSortWnd panel(app, FaqWndMode::Docked);
    ASSERT_NE(panel.Create(platform::kNoWindow, CFaqSortWnd::kDockedTitle, CFaqSortWnd::kWindowStyle, 0),
              platform::kNoWindow);
    UiDriver driver(manage);
    auto command = [&driver](std::uint32_t id) {
        UiDriver::AnswerNextMenu(id);
        driver.Click(L"faqeditbtn");
        UiDriver::RunPosted();
    };

    // Up to date, and still both lists are asked for.
    const int listsBefore = Count(world.Server().Trace(), "/answer/list");
    command(ui::kCmdFaqSync);
    EXPECT_EQ(runs.back(), ui::SyncKind::ForceDownload);
    EXPECT_EQ(Count(world.Server().Trace(), "/answer/list"), listsBefore + 2);
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"知识库同步完成"});

    // A row written here and never uploaded is gone after the clearing run; the server's are back.
    app.m_login.loggedIn = false;  // written as while logged out: it stays local
    FaqInfo* local = AddLocalCategory(app, L"只在本机", kPrivateType);
    app.m_login.loggedIn = true;
    ASSERT_NE(local, nullptr);
    command(ui::kCmdFaqSyncClear);
    EXPECT_EQ(runs.back(), ui::SyncKind::ClearAndDownload);
    EXPECT_EQ(app.m_repository.FindCategoryByName(L"只在本机", kPrivateType), nullptr);
    EXPECT_EQ(app.m_repository.Categories().size() + app.m_repository.Answers().size(), serverRows);
    for (const auto& [id, row] : LocalRows(app)) EXPECT_GT(std::get<2>(row), 0) << ToUtf8(std::get<0>(row));
    EXPECT_EQ(BoxTexts(), (std::vector<std::wstring>{L"知识库同步完成", L"知识库同步完成"}));
    for (CFaqSortWnd* wnd : {&manage, &panel}) {
        const std::vector<ui::TagItem> tags = wnd->Find<ui::CTagUIContainer>(L"tagContainer")->Tags();
        ASSERT_FALSE(tags.empty());
        EXPECT_EQ(wnd->CurrentCategory(), tags[0].categoryId);
        EXPECT_EQ(wnd->ListedCount(), static_cast<int>(app.m_repository.FindCategory(tags[0].categoryId)->children.size()));
    }
}

// While the worker writes the knowledge base, the docked windows take no input and the chat poll
// rests; afterwards both are as they were.
TEST(SyncFaqInfoWndTest, OtherWindowsRestWhileTheKnowledgeBaseIsWritten) {
    SeamsCleared seams;
    uitest::UiWorld::Options options;
    options.server.faults = {"/answer/list=delay:800*1"};
    uitest::UiWorld world(options);
    CAppContext& app = world.App();
    CFaqSortWnd panel(app, FaqWndMode::Docked);
    ASSERT_NE(panel.Create(platform::kNoWindow, CFaqSortWnd::kDockedTitle, CFaqSortWnd::kWindowStyle, 0),
              platform::kNoWindow);
    app.m_chat.faqWnd = panel.GetHWND();
    bool seen = false;
    UiDriver::WhenWindowAppears(L"SyncFaqInfoWnd", "look at the other windows", [&](UiDriver&) {
        seen = true;
        EXPECT_FALSE(platform::IsWindowEnabled(panel.GetHWND()));
        EXPECT_FALSE(app.m_chat.deliveryIdle);
    });
    RunSyncWindow(app, platform::kNoWindow, ui::SyncKind::ForceDownload);
    EXPECT_TRUE(seen);
    EXPECT_TRUE(platform::IsWindowEnabled(panel.GetHWND()));
    EXPECT_TRUE(app.m_chat.deliveryIdle);
}

// A context of the program started afresh on the same machine, against the server restarted with
// fault rules (the server keeps its data).
std::unique_ptr<CAppContext> RestartAgainst(uitest::UiWorld& world, const std::vector<std::string>& faults) {
    world.ReleaseApp();
    world.Server().Stop();
    world.Server().SetFaults(faults);
    world.Server().Start();
    setenv("QUORVIN_SERVER_URL", world.Server().BaseUrl().c_str(), 1);
    auto app = std::make_unique<CAppContext>();
    app->m_programDir = FromUtf8(world.Dir().Path());
    g_app = app.get();
    InitializeDataLayer(*app);
    return app;
}

// A list that breaks off on its way leaves every local row as it was, moves no download mark and
// is reported instead of the completion message.
TEST(SyncFaqInfoWndTest, ListThatBreaksOffLeavesEveryLocalRowAndSaysSo) {
    for (const char* fault : {"drop", "badxml", "500"}) {
        SCOPED_TRACE(fault);
        SeamsCleared seams;
        uitest::UiWorld world;
        {
            CAppContext& first = world.App();
            UseSyncWindow(first);
            LogIn(first, ReferenceServer::kAdmin);
            ASSERT_FALSE(first.m_repository.Answers().empty());
            ASSERT_FALSE(first.m_publicUpdateDate.empty());
        }
        std::unique_ptr<CAppContext> app = RestartAgainst(world, {std::string("/answer/list=") + fault});
        const auto before = LocalRows(*app);
        std::vector<ui::SyncKind>& runs = UseSyncWindow(*app);
        LogIn(*app, ReferenceServer::kAdmin);
        CFaqSortWnd manage(*app, FaqWndMode::Manage);
        ASSERT_NE(manage.Create(platform::kNoWindow, L"", CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
        app->m_publicUpdateDate.clear();  // as if the server had changed since: a mark that must not move
        platform::headless::ResetMessageBoxes();

        UiDriver::AnswerNextMenu(ui::kCmdFaqSync);
        UiDriver(manage).Click(L"faqeditbtn");
        UiDriver::RunPosted();
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(LocalRows(*app), before);
        EXPECT_TRUE(app->m_publicUpdateDate.empty());
        EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{L"知识库同步失败\n未能从服务器下载知识库，请检查网络后重新同步"});
        ui::Seams() = ui::WindowSeams();
        g_app = nullptr;
    }
}

// An image whose bytes do not match the checksum the server lists is not kept, and the agent is
// told how many, in the message that ends the run.
TEST(SyncFaqInfoWndTest, ImagesThatDoNotMatchTheirChecksumAreCounted) {
    SeamsCleared seams;
    uitest::UiWorld world;
    CAppContext& app = world.App();
    UseSyncWindow(app);
    LogIn(app, ReferenceServer::kAdmin);
    const FaqInfo* answer = nullptr;
    for (const auto& [id, node] : app.m_repository.Answers()) {
        if (node->serverId > 0 && node->type == kPublicType) answer = node;
    }
    ASSERT_NE(answer, nullptr);

    // The picture goes up through the single-request window; the answer then names it with a
    // checksum of other bytes.
    world.Dir().Write("picture.png", std::string(2048, 'p'));
    SyncHttpWnd upload;
    upload.SetAddress(app.m_session.Url(L"/img"));
    net::SplitQueryInto(app.m_session.CommonQuery(), upload.Parameters());
    upload.SetFile("image", net::PathFromUtf8(world.Dir().Path() + "/picture.png"));
    ASSERT_EQ(upload.Run(platform::kNoWindow), 1);
    const std::string image = net::ParseUploadReply(upload.Reply());
    ASSERT_FALSE(image.empty()) << upload.Reply();
    const std::string change = net::PostFields(
        app.m_session.Url(L"/answer/update"),
        app.m_session.ComposeFields("&answerId=" + std::to_string(answer->serverId) + "&categoryId=" +
                                        std::to_string(app.m_repository.FindCategory(answer->parentId)->serverId) +
                                        "&showorder=-1&type=1&img=" + image + "&imgmd5=" + Md5Hex("other bytes"),
                                    {{"answer", answer->name}, {"question", answer->question}}));
    ASSERT_NE(change.find("<return>1</return>"), std::string::npos) << change;

    CFaqSortWnd manage(app, FaqWndMode::Manage);
    ASSERT_NE(manage.Create(platform::kNoWindow, L"", CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
    UiDriver::AnswerNextMenu(ui::kCmdFaqSync);
    UiDriver(manage).Click(L"faqeditbtn");
    UiDriver::RunPosted();
    EXPECT_EQ(BoxTexts(), std::vector<std::wstring>{
                              L"知识库同步完成\n有1张图片与服务器的校验值不一致，未能保存，下次同步时将重新下载"});
}

}  // namespace
