// The category editor: a new category, or a new name and kind for an existing one, saved on the
// server first and then in the local knowledge base.
#pragma once

#include "platform/Types.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <string>

class CAppContext;
struct FaqInfo;

namespace uikit {
class Button;
class Combo;
class Edit;
}  // namespace uikit

namespace ui {

// Window class "AddFaqCateWnd", skin "AddFaqCateWnd.xml". The opener sets the mode before Create,
// runs it modally (RunModal) and reads Category() after a result of 1; 2 means cancelled.
class CAddFaqCateWnd : public uikit::SkinWindow {
public:
    // Popup, visible, clip siblings and children, caption, system menu.
    static constexpr std::uint32_t kWindowStyle = 0x96C80000u;

    explicit CAddFaqCateWnd(CAppContext& app);

    // Edit mode for `category` (its id, name and kind); new mode unless called.
    void SetEditCategory(const FaqInfo& category);
    bool IsNewMode() const { return m_newMode; }

    // Creates the window over `owner`, centres it and runs it; the result (1 saved, 2 cancelled).
    int RunModal(platform::NativeWnd owner);

    // After a result of 1: the new or changed category; null when nothing was written.
    FaqInfo* Category() const;

protected:
    std::wstring GetWindowClassName() const override { return L"AddFaqCateWnd"; }
    std::wstring GetSkinFile() const override { return L"AddFaqCateWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;

private:
    void Save();
    void SaveNew(const std::wstring& name, int type);
    void SaveChanged(const std::wstring& name, int type);
    int ChosenType() const;

    CAppContext& m_app;
    bool m_newMode = true;
    int m_cateId = 0;
    std::wstring m_name;
    int m_type = 2;
    // The category written (new mode) or changed (edit mode); 0 until then.
    int m_savedId = 0;

    uikit::Combo* m_typeCombo = nullptr;
    uikit::Edit* m_nameEdit = nullptr;
    uikit::Button* m_saveBtn = nullptr;
    uikit::Button* m_cancelBtn = nullptr;
};

}  // namespace ui
