// The shortcut replies window: the whole knowledge base as a tree with a check box per answer; the
// ticked answers become the shortcut replies of the bar's common-reply menu, here and on the server.
#pragma once

#include "platform/Types.h"
#include "uikit/SkinWindow.h"

#include <string>
#include <vector>

class CAppContext;
struct FaqInfo;

namespace uikit {
class Button;
class CheckBox;
class TreeNode;
class TreeView;
}  // namespace uikit

class CShortCutWnd : public uikit::SkinWindow {
public:
    // The style the window is created with.
    static constexpr std::uint32_t kWindowStyle = 0x90CF0000u;
    // User data of the tree's rows.
    static constexpr const wchar_t* kCategoryData = L"cate";
    static constexpr const wchar_t* kAnswerData = L"faq";

    explicit CShortCutWnd(CAppContext& app);

    uikit::TreeView* Tree() const { return m_tree; }
    // The answer row of that FaqId (null when the tree has none).
    uikit::TreeNode* AnswerNode(int faqId) const;
    // Stores the ticked answers and tells the server, when anything changed; closes with 1.
    void Confirm();

    platform::LResult HandleMessage(platform::MessageId message, platform::WParam wParam,
                                    platform::LParam lParam) override;

protected:
    std::wstring GetWindowClassName() const override { return L"ShortCutWnd"; }
    std::wstring GetSkinFile() const override { return L"ShortCutWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;

private:
    void FillTree();
    void AddRoot(const FaqInfo& root, bool publicRoot);
    void ApplyFilter();
    void Store(const std::vector<int>& faqIds);
    bool IsAnswerNode(const uikit::TreeNode& node) const;

    CAppContext& m_app;
    uikit::TreeView* m_tree = nullptr;
    uikit::CheckBox* m_onlyTicked = nullptr;
    uikit::Button* m_ok = nullptr;
    uikit::Button* m_cancel = nullptr;
    uikit::Button* m_close = nullptr;
};

// Shows the shortcut replies window modally over `owner`; its result (1 confirmed, 2 cancelled, 0
// when it could not be shown).
int ShowShortcutRepliesWindow(CAppContext& app, platform::NativeWnd owner);
