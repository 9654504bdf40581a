// The category and answer editors on the headless desktop against the reference server: their
// messages, the administrator rule, saving on the server first with the local row taken back when
// the server refuses, the picture road, and the change broadcasts once the knowledge-base window's
// commands open them.
#include "UiWorld.h"

#include "net/AnswerImages.h"
#include "net/ServerApi.h"
#include "platform/Clipboard.h"
#include "platform/MessageBox.h"
#include "store/FaqInfo.h"
#include "support/UiDriver.h"
#include "text/Md5.h"
#include "ui/CAddFaqCateWnd.h"
#include "ui/CAddFaqItemWnd.h"
#include "ui/CFaqSortWnd.h"
#include "ui/FaqEditors.h"
#include "ui/UiIds.h"
#include "ui/WindowSeams.h"
#include "ui/widgets/CTagUIContainer.h"
#include "uikit/AnimatedImage.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Edit.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace {

using platform::MsgIcon;
using platform::NativeWnd;
using platform::headless::MessageBoxLog;
using qvtest::ReferenceAccount;
using qvtest::ReferenceServer;
using qvtest::UiDriver;
using ui::CAddFaqCateWnd;
using ui::CAddFaqItemWnd;
using ui::CFaqSortWnd;
using ui::FaqWndMode;

// Each test gets its own UiWorld, the headless desktop plus the reference server, built from the
// fault rules given. Subclasses pass rules that hold for every request of the test.
class FaqEditorsTest : public ::testing::Test {
protected:
    // `faults`: the reference server's fault rules for the whole test.
    explicit FaqEditorsTest(std::vector<std::string> faults = {}) : m_world(WorldWith(std::move(faults))) {}
    // Only the server's fault rules are set; every other option keeps its default.
    static uitest::UiWorld::Options WorldWith(std::vector<std::string> faults) {
        uitest::UiWorld::Options options;
        options.server.faults = std::move(faults);
        return options;
    }

    // The window seams are global. Resetting them to a default-constructed WindowSeams removes any
    // hooks a test installed, such as the knowledge-base command routing, so they cannot leak into
    // the next test.
    void TearDown() override { ui::Seams() = ui::WindowSeams(); }

    CAppContext& App() { return m_world.App(); }
    FaqRepository& Repo() { return App().m_repository; }

    // The session of an agent the server knows, as a login leaves it; `admin` is the flag the login
    // reply gave (the server judges for itself).
    void SignIn(const ReferenceAccount& account, bool admin) {
        // The login fields are written directly, converted from the account's UTF-8 strings, and
        // no login request is sent. The stored password is what later server calls authenticate
        // with.
        App().m_login.loggedIn = true;
        App().m_login.admin = admin;
        App().m_login.userName = FromUtf8(account.Login());
        App().m_login.userId = FromUtf8(account.user);
        App().m_login.companyId = FromUtf8(account.company);
        App().m_session.SetStoredPassword(net::StorePassword(FromUtf8(account.password)));
    }

    // The row is created in the repository only. Nothing is sent, so its serverId stays 0 until an
    // editor uploads it.
    FaqInfo* LocalCategory(const std::wstring& name, int type = kPrivateType) {
        CategoryValues values;
        values.type = type;
        values.name = name;
        return Repo().AddCategory(values);
    }

    // A category on the server as well (answers are added only to categories the server has).
    FaqInfo* UploadedCategory(const std::wstring& name, int type = kPrivateType) {
        // A failed upload is reported through EXPECT_TRUE but does not stop the test. The pointer
        // is returned anyway and may be null.
        FaqInfo* category = LocalCategory(name, type);
        EXPECT_TRUE(category && App().m_edits->AddCategory(*category).uploaded);
        return category;
    }

    // The answer takes its parent and kind from the category. Its show order is the next free one
    // for answers of that kind, so it lands at the end of the list.
    FaqInfo* LocalAnswer(const FaqInfo& category, const std::wstring& text) {
        AnswerValues values;
        values.parentId = category.id;
        values.type = category.type;
        values.showOrder = Repo().NextShowOrder(FaqKind::Answer, category.type);
        values.name = text;
        return Repo().AddAnswer(values);
    }

    // The requests of the server's trace whose line holds `text`.
    int Requests(const std::string& text) {
        const std::string trace = m_world.Server().Trace();
        int count = 0;
        for (std::size_t at = trace.find(text); at != std::string::npos; at = trace.find(text, at + 1)) ++count;
        return count;
    }
    // Path constants are wide strings; they are converted to UTF-8 so they can be searched for in
    // the server's trace.
    static std::string PathOf(const wchar_t* path) { return ToUtf8(path); }

    // The last message box, as the agent saw it.
    static platform::headless::MessageBoxCall LastBox() {
        // With no box shown, a default MessageBoxCall is returned. A check against it then fails
        // on its value instead of reading past an empty log.
        const auto log = MessageBoxLog();
        return log.empty() ? platform::headless::MessageBoxCall() : log.back();
    }

    // A picture file the agent may choose.
    std::wstring PictureFile(const std::string& name, const std::string& bytes) {
        // The file goes into the world's own directory. The temporary ofstream closes at the end
        // of the statement, so all bytes are written before the path is returned.
        const std::filesystem::path file = std::filesystem::path(m_world.Dir().Path()) / name;
        std::ofstream(file, std::ios::binary) << bytes;
        return file.wstring();
    }

    uitest::UiWorld m_world;
};

// --- the category editor --------------------------------------------------------------------------

TEST_F(FaqEditorsTest, CategoryEditorRefusesWhatItMustAndStaysOpen) {
    // A private "报价" is seeded so that the duplicate case, typed with a leading blank, trims to an
    // existing name.
    LocalCategory(L"报价");
    struct Case {
        const char* what;
        bool loggedIn;
        std::wstring typed;
        std::wstring message;
        MsgIcon icon;
        bool owned;
    };
    // owned records whether the message box had an owner window. Only the blank-name refusal is
    // expected to have one.
    const Case cases[] = {
        {"logged out", false, L"新的", L"您需要登录后才可以使用管理功能", MsgIcon::Error, false},
        {"blank name", true, L"   ", L"请输入分类名称", MsgIcon::Error, true},
        {"duplicate name", true, L" 报价", L"该分类名称已经存在,请输入其他分类名称", MsgIcon::Error, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with an empty box log, so the single box counted below belongs to that
        // case alone.
        platform::headless::ResetMessageBoxes();
        App().m_login.loggedIn = c.loggedIn;
        const std::size_t before = Repo().Categories().size();
        CAddFaqCateWnd editor(App());
        // A refused save leaves the dialog open, so the second script finds it again and cancels.
        // Cancelling makes RunModal return 2; a save returns 1.
        UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "type and save", [&c](UiDriver& ui) {
            ui.Type(L"faqcateedit", c.typed);
            ui.Click(L"saveFaqCatebtn");
        });
        UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "still open: cancel", [](UiDriver& ui) {
            ui.Click(L"cancelFaqCatebtn");
        });
        EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().caption, L"Quorvin");
        EXPECT_EQ(LastBox().icon, c.icon);
        EXPECT_EQ(LastBox().owner != platform::kNoWindow, c.owned);
        EXPECT_EQ(Repo().Categories().size(), before);
        // After a refusal the editor reports no category, and the repository's size is unchanged.
        EXPECT_EQ(editor.Category(), nullptr);
    }
    // No refusal reaches the server: no request path contains "/category/".
    EXPECT_EQ(Requests("/category/"), 0);
}

TEST_F(FaqEditorsTest, OnlyAnAdministratorMayChooseTheKindOfACategory) {
    FaqInfo* own = LocalCategory(L"报价");
    FaqInfo* shared = LocalCategory(L"公司", kPublicType);
    struct Case {
        const char* what;
        bool admin;
        FaqInfo* category;  // null: a new category
        int selected;       // the combo's item: 0 private, 1 public
        bool typeEnabled;
        bool nameEnabled;
    };
    // The combo's item 0 carries tag 2 (private) and item 1 tag 1 (public). The expected text of
    // item 1 includes a leading space.
    const Case cases[] = {
        {"agent, new", false, nullptr, 0, false, true},
        {"agent, own private", false, own, 0, false, true},
        {"agent, public: looked at only", false, shared, 1, false, false},
        {"administrator, public", true, shared, 1, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        App().m_login.loggedIn = true;
        App().m_login.admin = c.admin;
        CAddFaqCateWnd editor(App());
        // Calling SetEditCategory before RunModal opens the editor on that category. Without it
        // the editor opens for a new one.
        if (c.category) editor.SetEditCategory(*c.category);
        UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "look, then cancel", [&c](UiDriver& ui) {
            auto& combo = ui.Get<uikit::Combo>(L"typecombo");
            ASSERT_EQ(combo.Count(), 2);
            EXPECT_EQ(combo.ItemAt(0)->Text(), L"个人分类");
            EXPECT_EQ(combo.ItemAt(0)->Tag(), 2);
            EXPECT_EQ(combo.ItemAt(1)->Text(), L" 公共分类");
            EXPECT_EQ(combo.ItemAt(1)->Tag(), 1);
            EXPECT_EQ(combo.CurSel(), c.selected);
            EXPECT_EQ(combo.IsEnabled(), c.typeEnabled);
            EXPECT_EQ(ui.Control(L"faqcateedit").IsEnabled(), c.nameEnabled);
            if (c.category) {
                EXPECT_EQ(ui.Control(L"faqcateedit").Text(), c.category->name);
            }
            ui.Click(L"cancelFaqCatebtn");
        });
        EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
    }
    // Only opening and cancelling took place, so no message box may appear in any case.
    EXPECT_TRUE(MessageBoxLog().empty());
}

TEST_F(FaqEditorsTest, NewAndChangedCategoriesGoToTheServerFirst) {
    // The administrator is signed in, so the public category and the later change of kind are both
    // allowed, both locally and by the server.
    SignIn(ReferenceServer::kAdmin, true);
    FaqInfo* neverUploaded = LocalCategory(L"本地分类");
    ASSERT_EQ(neverUploaded->serverId, 0);
    // Later steps find the row again by its local id rather than through the pointer.
    const int neverUploadedId = neverUploaded->id;

    // A new public category, named with capitals: kept in lower case, here and on the server.
    CAddFaqCateWnd added(App());
    // " VIP 客户 " is trimmed and lowered to "vip 客户". Item 1 of the combo picks public.
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "new public category", [](UiDriver& ui) {
        ui.Type(L"faqcateedit", L" VIP 客户 ");
        ui.SelectItem(L"typecombo", 1);
        ui.Click(L"saveFaqCatebtn");
    });
    ASSERT_EQ(added.RunModal(platform::kNoWindow), 1);
    const FaqInfo* vip = added.Category();
    ASSERT_NE(vip, nullptr);
    EXPECT_EQ(vip->name, L"vip 客户");
    EXPECT_EQ(vip->type, kPublicType);
    // A serverId above 0 shows the server accepted the category before the editor kept it.
    EXPECT_GT(vip->serverId, 0);
    EXPECT_EQ(Requests(PathOf(net::kAddCategoryPath)), 1);

    // Editing the category that never reached the server adds it there.
    CAddFaqCateWnd edited(App());
    // Editing a row whose serverId is 0 sends an add, not an update. The add count rises from 1 to
    // 2 and the update count stays at 0.
    edited.SetEditCategory(*neverUploaded);
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "rename", [](UiDriver& ui) {
        auto& name = ui.Get<uikit::Edit>(L"faqcateedit");
        // The name field is cleared first, so the typed text becomes the whole name whatever the
        // field's selection or caret.
        name.SetText(std::wstring());
        ui.Type(L"faqcateedit", L"已上传");
        ui.Click(L"saveFaqCatebtn");
    });
    ASSERT_EQ(edited.RunModal(platform::kNoWindow), 1);
    const FaqInfo* renamed = Repo().FindCategory(neverUploadedId);
    ASSERT_NE(renamed, nullptr);
    EXPECT_EQ(renamed->name, L"已上传");
    EXPECT_GT(renamed->serverId, 0);
    EXPECT_EQ(Requests(PathOf(net::kAddCategoryPath)), 2);
    EXPECT_EQ(Requests(PathOf(net::kUpdateCategoryPath)), 0);

    // Renaming an uploaded category updates it and keeps its place in the list: the order sent is
    // its own.
    const int order = renamed->showOrder;
    CAddFaqCateWnd again(App());
    again.SetEditCategory(*renamed);
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "rename again", [](UiDriver& ui) {
        ui.Get<uikit::Edit>(L"faqcateedit").SetText(std::wstring());
        ui.Type(L"faqcateedit", L"改名");
        ui.Click(L"saveFaqCatebtn");
    });
    ASSERT_EQ(again.RunModal(platform::kNoWindow), 1);
    EXPECT_EQ(Repo().FindCategory(neverUploadedId)->name, L"改名");
    EXPECT_EQ(Repo().FindCategory(neverUploadedId)->showOrder, order);
    EXPECT_EQ(Requests(PathOf(net::kUpdateCategoryPath)), 1);
    // The update request's line is cut out of the trace, up to its newline. Matching
    // "&showorder=N&" with both ampersands keeps an order of 3 from matching a sent 30.
    const std::string trace = m_world.Server().Trace();
    const std::size_t update = trace.find(PathOf(net::kUpdateCategoryPath));
    ASSERT_NE(update, std::string::npos);
    const std::string line = trace.substr(update, trace.find('\n', update) - update);
    EXPECT_NE(line.find("&showorder=" + std::to_string(order) + "&"), std::string::npos) << line;

    // A new kind moves it to the end of the other list.
    CAddFaqCateWnd moved(App());
    // The row is looked up again by id, so the editor gets the current record after the rename.
    moved.SetEditCategory(*Repo().FindCategory(neverUploadedId));
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "make it public", [](UiDriver& ui) {
        ui.SelectItem(L"typecombo", 1);
        ui.Click(L"saveFaqCatebtn");
    });
    ASSERT_EQ(moved.RunModal(platform::kNoWindow), 1);
    const FaqInfo* nowPublic = Repo().FindCategory(neverUploadedId);
    EXPECT_EQ(nowPublic->type, kPublicType);
    // A change of kind appends the row to the public list. It is the last child of the public
    // root, with a show order above that of "vip 客户", which was public first.
    EXPECT_EQ(Repo().PublicRoot().children.back().get(), nowPublic);
    EXPECT_GT(nowPublic->showOrder, vip->showOrder);
    EXPECT_TRUE(MessageBoxLog().empty()) << ToUtf8(LastBox().text);
}

// The server drops the first category add and the first picture upload.
class FaqEditorsFaultTest : public FaqEditorsTest {
protected:
    // These faults last for the whole test. Each rule with "*1" affects one request only, so later
    // requests of the same kind go through.
    FaqEditorsFaultTest() : FaqEditorsTest({"/category/add=drop*1", "/img=500*1"}) {}
};

TEST_F(FaqEditorsFaultTest, ACategoryTheServerDoesNotTakeIsNotKept) {
    struct Case {
        const char* what;
        const ReferenceAccount* account;
        std::wstring message;
    };
    // The case order matters. The first case uses up the single dropped add. In the second case
    // the add reaches the server, which refuses it for kBob. Both refusals use the Information
    // icon, unlike the editor's own checks, which use Error.
    const Case cases[] = {
        {"server unreachable", &ReferenceServer::kAdmin, L"添加知识库发生错误"},
        // The agent's login said administrator; the server knows better and says why.
        {"refused with the server's reason", &ReferenceServer::kBob, L"只有管理员才能修改公共知识库。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::headless::ResetMessageBoxes();
        // Both accounts sign in with the administrator flag set, so the editor sends the public
        // add and only the server's answer decides.
        SignIn(*c.account, true);
        const std::size_t before = Repo().Categories().size();
        CAddFaqCateWnd editor(App());
        UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "new public category", [](UiDriver& ui) {
            ui.Type(L"faqcateedit", L"公告");
            ui.SelectItem(L"typecombo", 1);
            ui.Click(L"saveFaqCatebtn");
        });
        // After the refusal the dialog stays open with the typed name kept. Nothing is added to
        // the repository under the public kind.
        UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "the name is still there", [](UiDriver& ui) {
            EXPECT_EQ(ui.Control(L"faqcateedit").Text(), L"公告");
            ui.Click(L"cancelFaqCatebtn");
        });
        EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
        EXPECT_EQ(Repo().Categories().size(), before);
        EXPECT_EQ(Repo().FindCategoryByName(L"公告", kPublicType), nullptr);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().icon, MsgIcon::Information);
    }
}

// --- the answer editor ----------------------------------------------------------------------------

TEST_F(FaqEditorsTest, AnswerEditorRefusesWithoutACategoryOrText) {
    SignIn(ReferenceServer::kAlice, false);
    struct Case {
        const char* what;
        bool withCategory;
        std::wstring typed;
        std::wstring message;
    };
    const Case cases[] = {
        {"no category at all", false, L"您好", L"请创建分组后再添加知识库"},
        {"blank text", true, L"   ", L"请输入回复内容"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::headless::ResetMessageBoxes();
        // Without a category the editor is given -1 as the category id, which triggers the "create
        // a group first" refusal before the text is looked at.
        const FaqInfo* category = c.withCategory ? LocalCategory(L"常用") : nullptr;
        CAddFaqItemWnd editor(App());
        editor.SetCategory(category ? category->id : -1, kPrivateType);
        UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "type and save", [&c](UiDriver& ui) {
            ui.Type(L"faqansweredit", c.typed);
            ui.Click(L"saveFaqItembtn");
        });
        // The typed text must survive the refusal. The second script checks it before cancelling.
        UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "still open: cancel", [&c](UiDriver& ui) {
            EXPECT_EQ(ui.Control(L"faqansweredit").Text(), c.typed);
            ui.Click(L"cancelFaqItembtn");
        });
        EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(LastBox().text, c.message);
        EXPECT_EQ(LastBox().icon, MsgIcon::Error);
        EXPECT_TRUE(Repo().Answers().empty());
    }
    // Neither refusal sends anything under "/answer/".
    EXPECT_EQ(Requests("/answer/"), 0);
}

TEST_F(FaqEditorsTest, ANewAnswerTheServerDoesNotTakeIsRemovedAgain) {
    FaqInfo* own = LocalCategory(L"常用");
    FaqInfo* shared = LocalCategory(L"公司", kPublicType);
    struct Case {
        const char* what;
        const ReferenceAccount* account;  // null: logged out
        FaqInfo* category;
        std::wstring message;
    };
    // Both cases save to the server first, and a failure takes the new local row back out. The
    // repository and the category's children are then both empty again.
    const Case cases[] = {
        {"logged out", nullptr, own, L"添加知识库发生错误"},
        // The category never reached the server.
        {"refused with the server's reason", &ReferenceServer::kBob, shared, L"参数 categoryId 无效"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::headless::ResetMessageBoxes();
        // The login is reset for every case, so the logged-out case does not inherit the session
        // the previous case signed in.
        App().m_login = LoginState();
        if (c.account) SignIn(*c.account, true);
        CAddFaqItemWnd editor(App());
        // The public "公司" was created only locally. The server does not know its id and refuses
        // the answer with its own reason.
        editor.SetCategory(c.category->id, c.category->type);
        UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "type and save", [](UiDriver& ui) {
            ui.Type(L"faqansweredit", L"周末也发货");
            ui.Type(L"faqquestionedit", L"周末发货吗");
            ui.Click(L"saveFaqItembtn");
        });
        UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "what was typed is still there", [](UiDriver& ui) {
            EXPECT_EQ(ui.Control(L"faqansweredit").Text(), L"周末也发货");
            ui.Click(L"cancelFaqItembtn");
        });
        EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
        EXPECT_TRUE(Repo().Answers().empty());
        EXPECT_TRUE(c.category->children.empty());
        ASSERT_EQ(MessageBoxLog().size(), 1u);
        EXPECT_EQ(LastBox().text, c.message) << m_world.Server().Trace();
        EXPECT_EQ(LastBox().icon, MsgIcon::Information);
    }
}

// No one is signed in here, so the update cannot succeed.
TEST_F(FaqEditorsTest, AChangedAnswerIsKeptAsItWasWhenTheServerIsNotReached) {
    FaqInfo* category = LocalCategory(L"常用");
    FaqInfo* answer = LocalAnswer(*category, L"您好");
    CAddFaqItemWnd editor(App());
    editor.SetEditAnswer(*answer);
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "change and save logged out", [](UiDriver& ui) {
        EXPECT_EQ(ui.Control(L"faqansweredit").Text(), L"您好");
        // Typing appends to the text already in the field, giving "您好，欢迎". The failed update must
        // leave the stored text "您好".
        ui.Type(L"faqansweredit", L"，欢迎");
        ui.Click(L"saveFaqItembtn");
    });
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "still open: cancel", [](UiDriver& ui) {
        ui.Click(L"cancelFaqItembtn");
    });
    EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
    ASSERT_EQ(MessageBoxLog().size(), 1u);
    EXPECT_EQ(LastBox().text, L"修改知识库发生错误");
    EXPECT_EQ(Repo().FindAnswer(answer->id)->name, L"您好");
}

TEST_F(FaqEditorsTest, APublicAnswerIsOnlyLookedAtWithoutAnAdministrator) {
    // kBob signs in without the administrator flag, so public answers are read-only for him.
    SignIn(ReferenceServer::kBob, false);
    FaqInfo* shared = LocalCategory(L"公司", kPublicType);
    LocalCategory(L"我的");
    FaqInfo* answer = LocalAnswer(*shared, L"公司地址");
    CAddFaqItemWnd editor(App());
    editor.SetEditAnswer(*answer);
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "look", [](UiDriver& ui) {
        // In view-only mode the category combo offers only categories of the answer's kind, so the
        // private "我的" is missing. Saving and adding a picture are disabled.
        auto& combo = ui.Get<uikit::Combo>(L"faqcatecombo");
        ASSERT_EQ(combo.Count(), 1);  // the public list only
        EXPECT_EQ(combo.ItemAt(0)->Text(), L"公司");
        EXPECT_FALSE(ui.Control(L"saveFaqItembtn").IsEnabled());
        EXPECT_FALSE(ui.Control(L"imagebtn").IsEnabled());
        ui.Click(L"cancelFaqItembtn");
    });
    EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
}

TEST_F(FaqEditorsTest, APictureIsUploadedCachedWithItsChecksumAndRemovedAgain) {
    SignIn(ReferenceServer::kAlice, false);
    // The category is uploaded first, because the server only takes answers for categories it
    // already has.
    FaqInfo* category = UploadedCategory(L"常用");
    // The bytes are the standard 8-byte PNG signature followed by 300 filler bytes. They are read
    // back unchanged from the cache later.
    const std::string bytes = std::string("\x89PNG\r\n\x1a\n", 8) + std::string(300, 'p');
    const std::wstring picture = PictureFile("logo.png", bytes);

    CAddFaqItemWnd editor(App());
    editor.SetCategory(category->id, kPrivateType);
    // The next file dialog is answered with this path, so clicking the picture button attaches the
    // file without a real dialog.
    UiDriver::AnswerNextOpenFile(picture);
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "add a picture and save", [&picture](UiDriver& ui) {
        EXPECT_EQ(ui.Control(L"imagebtn").Text(), L"在回复中添加图片");
        EXPECT_FALSE(ui.Control(L"faqimage").IsVisible());
        ui.Click(L"imagebtn");
        EXPECT_EQ(ui.Control(L"imagebtn").Text(), L"移除回复中的图片");
        // While a picture is attached the button's tag is 0, and after removal it is 1. The
        // button's text also switches between adding and removing.
        EXPECT_EQ(ui.Control(L"imagebtn").Tag(), 0);
        EXPECT_TRUE(ui.Control(L"faqimage").IsVisible());
        EXPECT_EQ(ui.Get<uikit::AnimatedImage>(L"faqimage").ImageFile(), picture);
        ui.Type(L"faqansweredit", L"这是我们的标志");
        ui.Click(L"saveFaqItembtn");
    });
    ASSERT_EQ(editor.RunModal(platform::kNoWindow), 1) << ToUtf8(LastBox().text) << m_world.Server().Trace();
    const auto dialogs = platform::headless::FileDialogLog();
    ASSERT_EQ(dialogs.size(), 1u);
    // The filter is the pipe-separated list of description and pattern pairs the dialog was opened
    // with.
    EXPECT_EQ(dialogs[0].filter,
              L"所有图片文件|*.bmp;*.dib;*.jpg;*.jpeg;*.gif;*.png|位图文件(*.bmp;*.dib)|*.bmp;*.dib|JPEG(*.jpg;*.jpeg)|"
              L"*.jpg;*.jpeg|GIF(*.gif)|*.gif|PNG(*.png)|*.png|");
    EXPECT_NE(dialogs[0].owner, platform::kNoWindow);

    FaqInfo* saved = editor.Answer();
    ASSERT_NE(saved, nullptr);
    EXPECT_GT(saved->serverId, 0);
    ASSERT_FALSE(saved->image.empty());
    // The answer stores the image name the server gave back, not the chosen local path, so it
    // holds no drive colon.
    EXPECT_EQ(saved->image.find(L':'), std::wstring::npos) << "the server's name, not the local path";
    // The answer's remark holds the MD5 checksum of the uploaded bytes in hex.
    EXPECT_EQ(saved->remark, FromUtf8(Md5Hex(bytes)));
    const std::filesystem::path cached = App().m_images->CachePath(saved->image);
    std::ifstream in(cached, std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()), bytes);
    // The picture is posted once, and its server name appears once in the later answer request.
    EXPECT_EQ(Requests("POST /img"), 1);
    EXPECT_EQ(Requests("img=" + ToUtf8(saved->image)), 1) << m_world.Server().Trace();

    // Removed again: asked first; a No keeps it, a Yes takes it out of the answer on saving.
    const int answerId = saved->id;
    CAddFaqItemWnd again(App());
    again.SetEditAnswer(*saved);
    // The two scripted answers are used in order. The first click gets No and the picture stays
    // (tag 0). The second gets Yes and the picture is removed (tag 1).
    UiDriver::AnswerNextMessageBox(platform::MsgResult::No);
    UiDriver::AnswerNextMessageBox(platform::MsgResult::Yes);
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "remove the picture and save", [](UiDriver& ui) {
        EXPECT_EQ(ui.Control(L"imagebtn").Text(), L"移除回复中的图片");
        EXPECT_TRUE(ui.Control(L"faqimage").IsVisible());
        ui.Click(L"imagebtn");
        EXPECT_EQ(ui.Control(L"imagebtn").Tag(), 0);
        ui.Click(L"imagebtn");
        EXPECT_EQ(ui.Control(L"imagebtn").Tag(), 1);
        EXPECT_EQ(ui.Control(L"imagebtn").Text(), L"在回复中添加图片");
        EXPECT_FALSE(ui.Control(L"faqimage").IsVisible());
        ui.Click(L"saveFaqItembtn");
    });
    ASSERT_EQ(again.RunModal(platform::kNoWindow), 1);
    const auto boxes = MessageBoxLog();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, L"确定要移除该回复的图片吗?移除后将不显示图片");
    EXPECT_EQ(boxes[0].icon, MsgIcon::Question);
    // The confirmation box is shown without an owner window, unlike the file dialog.
    EXPECT_EQ(boxes[0].owner, platform::kNoWindow);
    const FaqInfo* removed = Repo().FindAnswer(answerId);
    EXPECT_TRUE(removed->image.empty());
    EXPECT_TRUE(removed->remark.empty());
    EXPECT_EQ(Requests(PathOf(net::kUpdateAnswerPath)), 1);
    // Removing the picture sends an update with empty img and imgmd5 values, and the local image
    // and remark are emptied.
    EXPECT_EQ(Requests("&img=&imgmd5=&"), 1) << m_world.Server().Trace();
}

TEST_F(FaqEditorsFaultTest, AFailedPictureUploadKeepsTheEditorOpenAndWritesNothing) {
    // The fixture's "/img=500*1" fault makes the one picture upload fail.
    SignIn(ReferenceServer::kAlice, false);
    FaqInfo* category = LocalCategory(L"常用");
    const std::wstring picture = PictureFile("logo.png", "png bytes");
    CAddFaqItemWnd editor(App());
    editor.SetCategory(category->id, kPrivateType);
    UiDriver::AnswerNextOpenFile(picture);
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "add a picture and save", [](UiDriver& ui) {
        ui.Click(L"imagebtn");
        ui.Type(L"faqansweredit", L"标志");
        // The picture is uploaded before the answer. When the upload fails, no answer request is
        // sent and no row is added, while the picture stays shown in the open editor.
        ui.Click(L"saveFaqItembtn");
    });
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "still open: cancel", [](UiDriver& ui) {
        EXPECT_TRUE(ui.Control(L"faqimage").IsVisible());
        ui.Click(L"cancelFaqItembtn");
    });
    EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
    EXPECT_EQ(LastBox().text, L"图片上传失败");
    EXPECT_EQ(LastBox().icon, MsgIcon::Error);
    EXPECT_TRUE(Repo().Answers().empty());
    EXPECT_EQ(Requests(PathOf(net::kAddAnswerPath)), 0);
}

TEST_F(FaqEditorsTest, TheEditMenuOfTheAnswerTextCutsCopiesPastesAndSelects) {
    FaqInfo* category = LocalCategory(L"常用");
    CAddFaqItemWnd editor(App());
    editor.SetCategory(category->id, kPrivateType);
    // The clipboard is emptied first, so Paste starts out disabled.
    platform::SetClipboardText(L"");
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "edit through the menu", [](UiDriver& ui) {
        auto& answer = ui.Get<uikit::RichEdit>(L"faqansweredit");
        ui.Type(L"faqansweredit", L"您好，欢迎光临");
        // Each command as the agent gives it: a right press in the text, then the entry.
        auto choose = [&ui](const std::wstring& entry) {
            // Each command goes through the real popup: a right click opens MenuWnd, the entry is
            // clicked, and RunPosted runs the command the menu posted.
            ui.RightClick(L"faqansweredit");
            UiDriver menu = UiDriver::ForWindow(L"MenuWnd");
            menu.Click(entry);
            UiDriver::RunPosted();
        };
        ui.RightClick(L"faqansweredit");
        {
            UiDriver menu = UiDriver::ForWindow(L"MenuWnd");
            // Nothing selected and nothing to paste: only "select all" is offered.
            EXPECT_FALSE(menu.Control(L"Menu_Cut").IsEnabled());
            EXPECT_FALSE(menu.Control(L"Menu_Copy").IsEnabled());
            EXPECT_FALSE(menu.Control(L"Menu_Paste").IsEnabled());
            EXPECT_FALSE(menu.Control(L"Menu_SaveAs").IsEnabled());
            EXPECT_TRUE(menu.Control(L"Menu_SelAll").IsEnabled());
            menu.Click(L"Menu_SelAll");
            UiDriver::RunPosted();
        }
        EXPECT_EQ(answer.SelectedText(), L"您好，欢迎光临");
        choose(L"Menu_Copy");
        EXPECT_EQ(platform::GetClipboardText(), L"您好，欢迎光临");
        // The selection 0 to 3 covers "您好，". Cutting it leaves "欢迎光临" and puts the cut text on the
        // clipboard.
        answer.SetSel(0, 3);
        choose(L"Menu_Cut");
        EXPECT_EQ(answer.Text(), L"欢迎光临");
        EXPECT_EQ(platform::GetClipboardText(), L"您好，");
        // The caret is placed at 4, the end of the remaining four characters. With no selection
        // Copy is disabled and Paste is enabled, and the paste appends "您好，".
        answer.SetSel(4, 4);
        ui.RightClick(L"faqansweredit");
        {
            UiDriver menu = UiDriver::ForWindow(L"MenuWnd");
            EXPECT_FALSE(menu.Control(L"Menu_Copy").IsEnabled());
            EXPECT_TRUE(menu.Control(L"Menu_Paste").IsEnabled());
            menu.Click(L"Menu_Paste");
            UiDriver::RunPosted();
        }
        EXPECT_EQ(answer.Text(), L"欢迎光临您好，");
        ui.Click(L"cancelFaqItembtn");
    });
    EXPECT_EQ(editor.RunModal(platform::kNoWindow), 2);
    EXPECT_TRUE(Repo().Answers().empty());
}

// --- opened by the knowledge-base window ------------------------------------------------------------

TEST_F(FaqEditorsTest, EveryKnowledgeBaseWindowFollowsWhatTheEditorsSaved) {
    SignIn(ReferenceServer::kAlice, false);
    FaqInfo* category = UploadedCategory(L"常用");
    LocalAnswer(*category, L"您好");
    CAppContext& app = App();
    // The hooks route the window's edit commands and new-answer requests to the real editor
    // openers. TearDown removes them again.
    ui::Seams().knowledgeBaseCommand = [&app](CFaqSortWnd& window, std::uint32_t command) {
        ui::RunFaqEditorCommand(app, window, command);
    };
    ui::Seams().openNewAnswer = [&app](NativeWnd owner, int categoryId) {
        ui::OpenNewAnswerEditor(app, owner, categoryId);
    };
    // The docked window gets its fixed title and the manage window an empty one. EnsureLayout
    // builds the controls before they are driven or read.
    auto open = [&app](FaqWndMode mode) {
        auto wnd = std::make_unique<CFaqSortWnd>(app, mode);
        EXPECT_NE(wnd->Create(platform::kNoWindow, mode == FaqWndMode::Docked ? CFaqSortWnd::kDockedTitle : L"",
                              CFaqSortWnd::kWindowStyle, 0),
                  platform::kNoWindow);
        wnd->Host().EnsureLayout();
        return wnd;
    };
    auto panel = open(FaqWndMode::Docked);
    auto manage = open(FaqWndMode::Manage);
    UiDriver driver(*manage);
    // The menu choice is scripted before the edit button is clicked. The button's popup then
    // returns that command, and RunPosted lets the posted command open the editor.
    auto choose = [&driver](std::uint32_t command) {
        UiDriver::AnswerNextMenu(command);
        driver.Click(L"faqeditbtn");
        UiDriver::RunPosted();
    };
    // Each listed row is mapped to its answer's text, shown as "?" when the id is no longer in the
    // repository, so stale rows show up in the comparison.
    auto listed = [&app](const CFaqSortWnd& wnd) {
        std::vector<std::wstring> names;
        for (int row = 0; row < wnd.ListedCount(); ++row) {
            const FaqInfo* answer = app.m_repository.FindAnswer(wnd.ListedAnswerId(row));
            names.push_back(answer ? answer->name : L"?");
        }
        return names;
    };

    // A new answer in the current category: both windows list it.
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "new answer", [](UiDriver& ui) {
        // The new-answer editor opens with the manage window's current category, "常用", first in
        // its combo.
        EXPECT_EQ(ui.Get<uikit::Combo>(L"faqcatecombo").ItemAt(0)->Text(), L"常用");
        ui.Type(L"faqansweredit", L"稍等");
        ui.Click(L"saveFaqItembtn");
    });
    choose(ui::kCmdFaqNewAnswer);
    EXPECT_EQ(listed(*manage), (std::vector<std::wstring>{L"您好", L"稍等"}));
    // The docked panel never had the editor opened on it, yet it lists the new answer, because
    // both windows follow the saved change.
    EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{L"您好", L"稍等"}));

    // The edited answer's new text in both.
    driver.SelectItem(L"faq_listtree", 1);
    // Row 1 is "稍等". Typing appends "片刻" to it, so both windows then show "稍等片刻".
    UiDriver::WhenWindowAppears(L"AddFaqItemWnd", "edit the answer", [](UiDriver& ui) {
        ui.Type(L"faqansweredit", L"片刻");
        ui.Click(L"saveFaqItembtn");
    });
    choose(ui::kCmdFaqEditAnswer);
    EXPECT_EQ(listed(*manage), (std::vector<std::wstring>{L"您好", L"稍等片刻"}));
    EXPECT_EQ(listed(*panel), (std::vector<std::wstring>{L"您好", L"稍等片刻"}));

    // A new category becomes current where it was made; both tag bars show it.
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "new category", [](UiDriver& ui) {
        ui.Type(L"faqcateedit", L"售后");
        ui.Click(L"saveFaqCatebtn");
    });
    choose(ui::kCmdFaqNewCategory);
    const FaqInfo* afterSales = app.m_repository.FindCategoryByName(L"售后", kPrivateType);
    ASSERT_NE(afterSales, nullptr);
    // The category created from the manage window becomes current there. The tag bars of both
    // windows gain an option for its id.
    EXPECT_EQ(manage->CurrentCategory(), afterSales->id);
    for (CFaqSortWnd* wnd : {panel.get(), manage.get()}) {
        EXPECT_NE(wnd->Find<ui::CTagUIContainer>(L"tagContainer")->TagOption(afterSales->id), nullptr);
    }

    // The current category renamed: the caption follows. The name opens selected, so that typing
    // replaces it.
    UiDriver::WhenWindowAppears(L"AddFaqCateWnd", "rename it", [](UiDriver& ui) {
        EXPECT_EQ(ui.Control(L"faqcateedit").Text(), L"售后");
        ui.Type(L"faqcateedit", L"售后服务");
        ui.Click(L"saveFaqCatebtn");
    });
    choose(ui::kCmdFaqEditCategory);
    // The rename reaches the repository, and the manage window's caption shows the new name.
    EXPECT_EQ(app.m_repository.FindCategory(afterSales->id)->name, L"售后服务");
    EXPECT_NE(manage->Caption().find(L"售后服务"), std::wstring::npos) << ToUtf8(manage->Caption());
    // Every editor opened by the commands has closed, and no message box appeared along the way.
    EXPECT_EQ(UiDriver::FindWindow(L"AddFaqCateWnd"), platform::kNoWindow);
    EXPECT_TRUE(MessageBoxLog().empty()) << ToUtf8(LastBox().text);
}

}  // namespace
