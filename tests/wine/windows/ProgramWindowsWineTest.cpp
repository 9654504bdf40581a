// The program's windows in real windows under Wine, with the skins of the source tree and a knowledge
// base of realistic Chinese categories and answers: every text fits its control, nothing lies outside
// its window, no two texts lie over each other, and a picture of each window is saved to QV_RESULTS
// (or beside the test) for people to look at. The synchronisation windows have their own test.
#include "windows/WindowWorld.h"

#include "platform/Window.h"
#include "store/FaqRepository.h"
#include "text/Encoding.h"
#include "ui/CFaqSortWnd.h"
#include "ui/CLoginWnd.h"
#include "ui/CMenuWnd.h"
#include "ui/CMiniChatDialog.h"
#include "ui/CRegisterWebWnd.h"
#include "ui/CSearchListWnd.h"
#include "uikit/SkinWindow.h"
#include "uikit/VirtualList.h"

#include <windows.h>
#include <objidl.h>
#include <gdiplus.h>

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

using qvtest::Pump;

constexpr std::uint32_t kDialogStyle = platform::kWsPopup | platform::kWsVisible | platform::kWsClipSiblings |
                                       platform::kWsClipChildren | platform::kWsCaption | platform::kWsSysMenu;

// Categories and answers as an agent's knowledge base holds them: short and long category names,
// one-line answers, answers with a question, and long answers of several sentences.
struct SeedCategory {
    int type;
    const wchar_t* name;
    std::vector<std::pair<const wchar_t*, const wchar_t*>> answers;  // question, answer
};

const std::vector<SeedCategory>& Seeds() {
    static const std::vector<SeedCategory> seeds = {
        {kPrivateType,
         L"售后服务",
         {{L"怎么退货", L"亲，退货请在订单详情页点击“申请售后”，选择退货原因并上传商品照片，我们会在一个工作日内审核，审核通过后请按页面上的地址寄回，收到商品后三天内原路退款。"},
          {L"", L"七天无理由退货，请保持商品包装和配件完好，赠品需一并退回。"},
          {L"退款多久到账", L"退款会在我们收到退货后三个工作日内原路退回，银行卡一般需要一到三天到账，请您耐心等待。"},
          {L"", L"亲，您好，客服小周为您服务，请问有什么可以帮您？"},
          {L"", L"质量问题退换货运费由我们承担，请您先垫付运费，退货时在备注里写明运费金额即可。"},
          {L"", L"发票随货寄出，如需电子发票请告诉我您的邮箱。"},
          {L"换货流程", L"换货请先申请售后，选择“换货”，写明要换的颜色和尺码。"},
          {L"", L"好的，已为您登记，稍后会有专员联系您。"}}},
        {kPrivateType,
         L"物流配送",
         {{L"", L"我们默认发顺丰快递，江浙沪一般次日达，其他地区两到三天。"},
          {L"什么时候发货", L"下午四点前付款的订单当天发货，之后的订单次日发货，节假日顺延。"}}},
        {kPrivateType, L"商品咨询", {{L"", L"这款是纯棉面料，可以机洗，建议三十度以下水温，不要漂白。"}}},
        {kPrivateType, L"优惠活动与会员积分", {{L"", L"会员每消费一元积一分，一百积分可抵一元，积分在确认收货后到账。"}}},
        {kPrivateType, L"投诉处理", {{L"", L"非常抱歉给您带来不好的体验，我马上为您反馈给主管处理。"}}},
        {kPublicType, L"公司介绍", {{L"公司地址", L"公司地址：上海市浦东新区张江高科技园区碧波路六百九十号五号楼三层。"}}},
        {kPublicType, L"常见问题", {{L"", L"营业时间为每天早上九点到晚上十点，节假日照常服务。"}}},
    };
    return seeds;
}

class ProgramWindowsWineTest : public qvtest::WindowWorld {
protected:
    void SetUp() override {
        BringUp(L"zhouxiaoyu@acme", false);
        FaqRepository& repository = m_app.m_repository;
        for (const SeedCategory& seed : Seeds()) {
            CategoryValues category;
            category.type = seed.type;
            category.name = seed.name;
            const int categoryId = repository.AddCategory(category)->id;
            for (const auto& [question, text] : seed.answers) {
                AnswerValues answer;
                answer.parentId = categoryId;
                answer.type = seed.type;
                answer.question = question;
                answer.name = text;
                repository.AddAnswer(answer);
            }
        }
    }

};

TEST_F(ProgramWindowsWineTest, LoginWindowWithSavedAccount) {
    m_app.m_login.loggedIn = false;
    m_app.m_savePassword = true;
    CLoginWnd window(m_app);
    window.SetAutoLoginAllowed(false);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", kDialogStyle, 0), platform::kNoWindow) << ToUtf8(window.SkinError());
    window.CenterWindow();
    qvtest::LookAt(window, L"login.png");
    window.Close(0);
    Pump(100);
}

TEST_F(ProgramWindowsWineTest, BarAndItsSearchListWithAnswersFound) {
    CMiniChatDialog bar(m_app);
    const std::uint32_t style = platform::kWsPopup | platform::kWsVisible | platform::kWsCaption | platform::kWsSysMenu |
                                platform::kWsThickFrame | platform::kWsMinimizeBox | platform::kWsMaximizeBox;
    ASSERT_NE(bar.Create(platform::kNoWindow, L"ChatDialog", style, 0), platform::kNoWindow) << ToUtf8(bar.SkinError());
    bar.CenterWindow();
    bar.ShowSearch(L"退货");
    bar.PlaceSearchList(false);
    CSearchListWnd& list = bar.SearchList();
    ASSERT_GT(list.ResultCount(), 2);
    list.MoveSelection(uikit::kKeyDown);
    qvtest::LookAt(bar, L"bar.png");
    qvtest::LookAt(list, L"searchlist.png");
    bar.Close(0);
    Pump(100);
}

// The docked panel and the management window, each with its first category open and a row selected.
TEST_F(ProgramWindowsWineTest, KnowledgeBaseWindowsWithASelectedRow) {
    for (const auto& [mode, picture] : {std::pair{ui::FaqWndMode::Docked, L"faq-panel.png"},
                                        std::pair{ui::FaqWndMode::Manage, L"faq-manage.png"}}) {
        ui::CFaqSortWnd window(m_app, mode);
        const wchar_t* title = mode == ui::FaqWndMode::Docked ? ui::CFaqSortWnd::kDockedTitle : L"";
        ASSERT_NE(window.Create(platform::kNoWindow, title, ui::CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow)
            << ToUtf8(window.SkinError());
        if (mode == ui::FaqWndMode::Docked) window.SetExpanded(true);
        window.RebuildTags(true);
        window.CenterWindow();
        auto* rows = window.Find<uikit::VirtualList>(L"faq_listtree");
        ASSERT_NE(rows, nullptr);
        ASSERT_GT(rows->RowCount(), 2);
        rows->SelectItem(0, false);
        qvtest::LookAt(window, picture);
        window.Close(0);
        Pump(100);
    }
}

TEST_F(ProgramWindowsWineTest, EditMenuOverTheManagementWindow) {
    ui::CFaqSortWnd owner(m_app, ui::FaqWndMode::Manage);
    ASSERT_NE(owner.Create(platform::kNoWindow, L"", ui::CFaqSortWnd::kWindowStyle, 0), platform::kNoWindow);
    owner.CenterWindow();
    RECT rect;
    GetWindowRect(reinterpret_cast<HWND>(owner.GetHWND()), &rect);
    auto* menu = new CMenuWnd();
    if (!menu->Init(nullptr, L"SendEditMenu.xml", CMenuWnd::kSourceFile, owner.Host().Root(), rect.left + 40,
                    rect.top + 80)) {
        delete menu;
        FAIL() << "SendEditMenu.xml";
    }
    menu->EnableElement(L"Menu_SaveAs", false);
    qvtest::LookAt(*menu, L"edit-menu.png");
    menu->Close(0);
    Pump(100);
    owner.Close(0);
    Pump(100);
}

// Without a browser engine (the Windows test run switches Wine's off) the window shows where the
// page went; a long caption and a long address.
TEST_F(ProgramWindowsWineTest, WebPageWindowWithALongCaption) {
    CRegisterWebWnd window(m_app);
    window.SetUrl(L"http://127.0.0.1:9/help/faq/knowledge-base/first-upload-of-the-local-categories.html?from=quorvin");
    window.SetCaption(L"知识库使用帮助：首次上传本地分类与常见问题解答");
    ASSERT_NE(window.Create(platform::kNoWindow, L"", CRegisterWebWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(window.SkinError());
    window.CenterWindow();
    qvtest::LookAt(window, L"web-page.png");
    window.Close(0);
    Pump(100);
}

}  // namespace
