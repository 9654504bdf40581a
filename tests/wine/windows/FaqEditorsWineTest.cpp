// The category and answer editors in real windows under Wine, with the skins of the source tree:
// every text fits, nothing lies outside the window, the answer's picture shows, a right press in the
// answer text opens the edit menu with the window's selection, and a picture of each is saved.
#include "windows/WindowWorld.h"

#include "net/AnswerImages.h"
#include "store/FaqRepository.h"
#include "text/Encoding.h"
#include "ui/CAddFaqCateWnd.h"
#include "ui/CAddFaqItemWnd.h"
#include "uikit/Edit.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

class FaqEditorsWineTest : public qvtest::WindowWorld {
protected:
    void SetUp() override {
        BringUp(L"admin@acme", true);
        CategoryValues category;
        category.type = kPublicType;
        category.name = L"公司介绍";
        m_category = m_app.m_repository.AddCategory(category);
        category.name = L"物流查询";
        m_app.m_repository.AddCategory(category);
        AnswerValues answer;
        answer.parentId = m_category->id;
        answer.type = kPublicType;
        answer.name = L"我们的标志如图。公司在上海市浦东新区。";
        answer.question = L"公司在哪，标志";
        answer.image = L"logo.png";
        m_answer = m_app.m_repository.AddAnswer(answer);
        SaveLogo(m_app.m_images->CachePath(answer.image).wstring());
    }

    // A small picture in the knowledge base's picture cache.
    static void SaveLogo(const std::wstring& path) {
        std::filesystem::create_directories(std::filesystem::path(path).parent_path());
        Gdiplus::Bitmap logo(120, 80, PixelFormat32bppARGB);
        Gdiplus::Graphics graphics(&logo);
        graphics.Clear(Gdiplus::Color(255, 243, 248, 251));
        Gdiplus::SolidBrush blue(Gdiplus::Color(255, 6, 100, 176));
        Gdiplus::SolidBrush orange(Gdiplus::Color(255, 222, 126, 23));
        graphics.FillRectangle(&blue, 10, 40, 100, 30);
        graphics.FillEllipse(&orange, 20, 8, 24, 24);
        ASSERT_TRUE(qvtest::SaveGdiplusImage(logo, path, L"image/png"));
    }

    struct ChildSearch {
        const wchar_t* prefix;
        HWND found;
    };
    static BOOL CALLBACK MatchChild(HWND child, LPARAM data) {
        auto* search = reinterpret_cast<ChildSearch*>(data);
        wchar_t name[64] = {};
        GetClassNameW(child, name, 64);
        if (std::wstring(name).rfind(search->prefix, 0) != 0) return TRUE;
        search->found = child;
        return FALSE;
    }
    static HWND ChildOfClass(HWND parent, const wchar_t* prefix) {
        ChildSearch search{prefix, nullptr};
        EnumChildWindows(parent, &MatchChild, reinterpret_cast<LPARAM>(&search));
        return search.found;
    }

    FaqInfo* m_category = nullptr;
    FaqInfo* m_answer = nullptr;
};

TEST_F(FaqEditorsWineTest, CategoryEditor) {
    ui::CAddFaqCateWnd editor(m_app);
    editor.SetEditCategory(*m_category);
    ASSERT_NE(editor.Create(platform::kNoWindow, L"", ui::CAddFaqCateWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(editor.SkinError());
    editor.CenterWindow();
    qvtest::LookAt(editor, L"faq-category-editor.png");
    EXPECT_EQ(editor.FindControl(L"faqcateedit")->Text(), L"公司介绍");
}

TEST_F(FaqEditorsWineTest, AnswerEditorWithItsPictureAndEditMenu) {
    ui::CAddFaqItemWnd editor(m_app);
    editor.SetEditAnswer(*m_answer);
    ASSERT_NE(editor.Create(platform::kNoWindow, L"", ui::CAddFaqItemWnd::kWindowStyle, 0), platform::kNoWindow)
        << ToUtf8(editor.SkinError());
    editor.CenterWindow();
    qvtest::LookAt(editor, L"faq-answer-editor.png");
    EXPECT_TRUE(editor.FindControl(L"faqimage")->IsVisible());
    EXPECT_EQ(editor.FindControl(L"imagebtn")->Text(), L"移除回复中的图片");

    // The agent selects the first two characters in the text window and presses the right button.
    const HWND wnd = reinterpret_cast<HWND>(editor.GetHWND());
    const HWND text = ChildOfClass(wnd, L"RichEdit");
    ASSERT_NE(text, nullptr);
    SendMessageW(text, EM_SETSEL, 0, 2);
    SendMessageW(text, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    HWND menu = nullptr;
    ASSERT_TRUE(qvtest::PumpUntil(5000, [&menu] { return (menu = FindWindowW(L"MenuWnd", nullptr)) != nullptr; }));
    EXPECT_EQ(editor.Find<uikit::RichEdit>(L"faqansweredit")->SelectedText(), L"我们");
    uikit::SkinWindow* skin = uikit::SkinWindow::FromHandle(reinterpret_cast<platform::NativeWnd>(menu));
    ASSERT_NE(skin, nullptr);
    EXPECT_TRUE(skin->FindControl(L"Menu_Copy")->IsEnabled());
    EXPECT_FALSE(skin->FindControl(L"Menu_SaveAs")->IsEnabled());
    qvtest::Pump(400);
    EXPECT_TRUE(qvtest::SavePicture(menu, qvtest::ResultsDir() + L"faq-answer-edit-menu.png"));
    SendMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(qvtest::PumpUntil(5000, [] { return FindWindowW(L"MenuWnd", nullptr) == nullptr; }));

    // "Select all" from the menu shows in the text window, so the next right press, and the copy
    // after it, take the whole text.
    editor.Find<uikit::RichEdit>(L"faqansweredit")->SelectAll();
    qvtest::Pump(300);
    DWORD start = 1;
    DWORD end = 0;
    SendMessageW(text, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 0u);
    EXPECT_EQ(end, static_cast<DWORD>(GetWindowTextLengthW(text)));
    SendMessageW(text, WM_RBUTTONDOWN, MK_RBUTTON, MAKELPARAM(10, 10));
    ASSERT_TRUE(qvtest::PumpUntil(5000, [&menu] { return (menu = FindWindowW(L"MenuWnd", nullptr)) != nullptr; }));
    EXPECT_EQ(editor.Find<uikit::RichEdit>(L"faqansweredit")->SelectedText(), L"我们的标志如图。公司在上海市浦东新区。");
    SendMessageW(menu, WM_KEYDOWN, VK_ESCAPE, 0);
    EXPECT_TRUE(qvtest::PumpUntil(5000, [] { return FindWindowW(L"MenuWnd", nullptr) == nullptr; }));
}

}  // namespace
