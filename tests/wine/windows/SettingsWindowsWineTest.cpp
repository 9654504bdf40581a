// The settings and shortcut replies windows in real windows under Wine, with the skins of the source
// tree and a small knowledge base: every text fits its control, nothing lies outside the window, and
// a picture of each is saved to QV_RESULTS (or beside the test) for people to look at.
#include "windows/WindowWorld.h"

#include "store/FaqRepository.h"
#include "text/Encoding.h"
#include "ui/CSettingWnd.h"
#include "ui/CShortCutWnd.h"
#include "uikit/Tree.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

class SettingsWindowsWineTest : public qvtest::WindowWorld {
protected:
    void SetUp() override {
        BringUp(L"alice@acme", false);
        FaqRepository& repository = m_app.m_repository;
        CategoryValues category;
        category.name = L"售后服务";
        const int afterSales = repository.AddCategory(category)->id;
        category.type = kPublicType;
        category.name = L"公司介绍";
        const int company = repository.AddCategory(category)->id;
        const wchar_t* const replies[] = {L"退货请在订单页点申请售后，我们会在一个工作日内处理。", L"七天无理由退货，请保持包装完好。",
                                          L"发票随货寄出。", L"亲，您好，客服小周为您服务，请问有什么可以帮您？"};
        std::vector<int> ids;
        for (const wchar_t* text : replies) {
            AnswerValues answer;
            answer.parentId = afterSales;
            answer.name = text;
            ids.push_back(repository.AddAnswer(answer)->id);
        }
        AnswerValues address;
        address.parentId = company;
        address.type = kPublicType;
        address.name = L"公司地址：上海市浦东新区一号。";
        repository.AddAnswer(address);
        repository.SetShortcutAnswers({ids[0], ids[2]});
    }

    void Look(uikit::SkinWindow& window, const std::wstring& picture) { qvtest::LookAt(window, picture); }

};

TEST_F(SettingsWindowsWineTest, SettingsWindowShowsEveryControlUnclipped) {
    CSettingWnd window(m_app);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", CSettingWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(window.SkinError());
    window.CenterWindow();
    Look(window, L"settings.png");
    window.Close(2);
    qvtest::Pump(200);
}

TEST_F(SettingsWindowsWineTest, ShortcutRepliesWindowShowsTheOpenTreeUnclipped) {
    CShortCutWnd window(m_app);
    ASSERT_NE(window.Create(platform::kNoWindow, L"", CShortCutWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(window.SkinError());
    window.CenterWindow();
    for (uikit::TreeNode* node : window.Tree()->AllNodes()) node->SetExpanded(true);
    Look(window, L"shortcut-replies.png");
    window.Close(2);
    qvtest::Pump(200);
}

}  // namespace
