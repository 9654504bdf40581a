// The answer editor: a new answer in a category, or a changed one, with its question, shortcut
// mark and picture; saved on the server first and then in the local knowledge base.
#pragma once

#include "platform/Types.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <string>

class CAppContext;
struct FaqInfo;

namespace uikit {
class AnimatedImage;
class Button;
class CheckBox;
class Combo;
class Edit;
class RichEdit;
}  // namespace uikit

namespace ui {

// Window class "AddFaqItemWnd", skin "AddFaqItemWnd.xml". The opener sets the inputs before Create,
// runs it modally (RunModal) and reads Answer() after a result of 1; 2 means cancelled. Enter and
// Escape do nothing here: the answer text takes line breaks.
class CAddFaqItemWnd : public uikit::SkinWindow {
public:
    // Popup, visible, clip siblings and children, caption, system menu.
    static constexpr std::uint32_t kWindowStyle = 0x96C80000u;

    explicit CAddFaqItemWnd(CAppContext& app);

    // Edit mode for `answer` (its category, shortcut mark and picture come with it); new mode unless
    // called.
    void SetEditAnswer(const FaqInfo& answer);
    // The category chosen at first (-1: none) and its kind, which decides the list of categories
    // offered (public for 1, private otherwise).
    void SetCategory(int categoryId, int categoryType);
    void SetShortcut(bool shortcut) { m_shortcut = shortcut; }
    bool IsNewMode() const { return m_answerId == 0; }

    // Creates the window over `owner`, centres it and runs it; the result (1 saved, 2 cancelled).
    int RunModal(platform::NativeWnd owner);

    // After a result of 1: the new or changed answer; null when nothing was written.
    FaqInfo* Answer() const;

protected:
    std::wstring GetWindowClassName() const override { return L"AddFaqItemWnd"; }
    std::wstring GetSkinFile() const override { return L"AddFaqItemWnd.xml"; }
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    bool ResponseDefaultKeyEvent(int key) override;

private:
    struct Entry {
        std::wstring text;
        std::wstring question;
        bool shortcut = false;
        int categoryId = 0;
    };

    void FillCategories();
    void OnImageButton();
    void RefreshImage();
    void Save();
    // The chosen picture goes to the server (logged in) or stays a local path; false when the
    // upload failed.
    bool PlaceNewImage();
    // Copies the chosen picture into the picture cache under the answer's image reference.
    void StoreNewImage();
    void SaveNew(const Entry& entry);
    void SaveChanged(const Entry& entry);
    void OpenEditMenu(platform::Point screen);
    void RunMenuCommand(const std::wstring& name);

    CAppContext& m_app;
    int m_answerId = 0;
    int m_categoryId = -1;
    int m_categoryType = 2;
    bool m_shortcut = false;
    // The picture as it will be saved: its reference (ImageUrl) and checksum (remark1), and a file
    // the agent chose that is not placed yet.
    std::wstring m_image;
    std::wstring m_imageMd5;
    std::wstring m_newImagePath;
    int m_savedId = 0;

    uikit::Combo* m_cateCombo = nullptr;
    uikit::RichEdit* m_answerEdit = nullptr;
    uikit::Edit* m_questionEdit = nullptr;
    uikit::CheckBox* m_shortcutBox = nullptr;
    uikit::Button* m_imageBtn = nullptr;
    uikit::AnimatedImage* m_imageView = nullptr;
    uikit::Button* m_saveBtn = nullptr;
    uikit::Button* m_cancelBtn = nullptr;
};

}  // namespace ui
