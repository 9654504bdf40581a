// The knowledge-base window: category tags, the answers of the chosen category, a search box, the
// answer and edit menus, and a customer note page. It runs as the panel docked beside the chat
// window and as the management window opened from the tray.
#pragma once

#include "platform/Types.h"
#include "store/Search.h"
#include "ui/FaqChanges.h"
#include "ui/IDispDynImpl.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CAppContext;
struct FaqInfo;

namespace chat {
class ReplyDelivery;
}

namespace uikit {
class Button;
class Edit;
class Label;
class ListElement;
class Option;
class RichLabel;
class TabLayout;
class VirtualList;
class WebBrowser;
}  // namespace uikit

namespace ui {

class CTagUIContainer;
enum class FaqRefusal;

enum class FaqWndMode { Docked, Manage };

// Window class "FaqListWnd"; skin "FaqSortList.xml" (docked) or "ManageFaqWnd.xml" (management).
// The creator owns the object; it registers for knowledge-base changes from construction to
// destruction. Enter and Escape do nothing, and closing it never ends the program.
class CFaqSortWnd : public uikit::SkinWindow, public FaqChangeReceiver {
public:
    // Window name of the docked panel, and the style both modes are created with.
    static constexpr const wchar_t* kDockedTitle = L"FaqSort";
    static constexpr std::uint32_t kWindowStyle = 0x90CF0000u;  // popup, visible, overlapped window

    CFaqSortWnd(CAppContext& app, FaqWndMode mode);
    ~CFaqSortWnd() override;

    FaqWndMode Mode() const { return m_mode; }
    // Where chosen answers go (not owned; null: choosing an answer delivers nothing).
    void SetReplyDelivery(chat::ReplyDelivery* delivery) { m_delivery = delivery; }

    // Docked panel: places it beside the chat window, by the current chat target's client kind.
    void DockBeside(platform::NativeWnd chatWnd);
    // Expanded panel, or the collapsed tab.
    bool IsExpanded() const { return m_expanded; }
    void SetExpanded(bool expanded);

    // Lays the category tags out anew (private categories, then public ones); with `selectFirst`
    // the first becomes current. Returns the first category's id, -1 without a tag bar.
    int RebuildTags(bool selectFirst = false);
    // The tag bar's height (120 when the skin has no tag bar).
    int TagBarHeight() const;
    // The banner page from the application context (after the update check named it).
    void ReloadBanner();
    // After a login or log-out elsewhere: welcome text, sign-up hint, tags and list again.
    void Refresh();
    // The new-answer editor for a category (0: none chosen), after the permission rule.
    void NewAnswer(int categoryId);
    void OpenNewAnswerEditor() { NewAnswer(0); }

    // What the window shows, for the editing commands and for tests.
    int CurrentCategory() const;
    bool IsSearching() const { return m_searching; }
    // The answer of the selected row (the live record when it still exists), or null.
    FaqInfo* SelectedAnswer() const;
    int ListedCount() const { return static_cast<int>(m_rowIds.size()); }
    int ListedAnswerId(int row) const;
    std::wstring Caption() const;

    // A knowledge-base change (FaqChanges.h).
    void Receive(const FaqCateParam& change) override;

protected:
    std::wstring GetWindowClassName() const override { return L"FaqListWnd"; }
    std::wstring GetSkinFile() const override;
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    bool ResponseDefaultKeyEvent(int key) override;
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override;

private:
    void BindControls();
    template <class T>
    T* Bind(const wchar_t* name);
    bool OnCommand(std::uint32_t command);

    // Listing.
    void ShowCategory(int categoryId);
    void ShowCurrentCategory();
    void ShowSearch(const std::wstring& keyword);
    // Lists the search again while searching, the current category otherwise.
    void ListAgain();
    // A new listing, scrolled to the top with row `select` selected.
    void ListRows(std::vector<int> ids, std::vector<int> searchPlaces, int select);
    // The same listing after rows came or went: kept where it was scrolled to.
    void RefreshRows(int select);
    void RemoveRow(int row);
    void AppendRow(const FaqInfo& answer);
    int RowOf(int faqId) const;
    const FaqInfo* RowAnswer(int row) const;
    std::unique_ptr<uikit::ListElement> MakeRow(int row);
    // `leaving`: an answer about to be deleted, not counted any more.
    void UpdateCaption(const FaqInfo* leaving = nullptr);
    void SetSearchButtonImage(const wchar_t* image);

    // Answers.
    void Deliver(int faqId, bool send, bool noDefer);
    void CopyAnswer(int faqId);
    void ShowAnswerMenu();
    void ShowEditMenu();
    void Synchronise(bool clearLocal);

    // Editing commands that need no editor window.
    void EditAnswer();
    void DeleteAnswer();
    void DeleteCategory();
    void MoveAnswer(bool up);
    void MoveCategory(bool up);
    // A refused change: its message box; false when the change may go ahead.
    bool Refuse(FaqRefusal refusal, platform::NativeWnd adminMessageOwner);
    // The agent goes back to her conversation after a change.
    void ReturnToChat();

    // Header, tabs, pages.
    void SetWelcomeText();
    void UpdateSignUpHint();
    void OnUserInfoLink();
    void OnNoteTab();
    void ShowKnowledgeTab();
    void UpdateNotePage();
    void LoadNotePage();
    void OnImport();
    void OnRegister();
    void ApplyExpandedLook();
    void DockAgain();

    CAppContext& m_app;
    const FaqWndMode m_mode;
    chat::ReplyDelivery* m_delivery = nullptr;
    bool m_expanded = true;

    // The list: answer ids by row; while searching, each row's place in the search result as well.
    std::vector<int> m_rowIds;
    std::vector<int> m_searchPlaces;
    bool m_searching = false;
    std::unique_ptr<FaqSearch> m_search;
    // The customer the note page shows; none before it was first loaded.
    std::optional<std::wstring> m_noteCustomer;
    // The note page's script object: "doRefresh" loads the page again.
    IDispDynImpl m_noteScript;

    // Controls of the skin; each may be missing.
    uikit::Button* m_settingBtn = nullptr;
    uikit::Button* m_editBtn = nullptr;
    uikit::Button* m_refreshNoteBtn = nullptr;
    uikit::Label* m_caption = nullptr;
    uikit::Control* m_findNameLbl = nullptr;
    uikit::Control* m_actionView = nullptr;
    uikit::Edit* m_searchEdit = nullptr;
    uikit::Button* m_searchBtn = nullptr;
    uikit::Button* m_importBtn = nullptr;
    uikit::VirtualList* m_list = nullptr;
    uikit::Control* m_registerTip = nullptr;
    uikit::Button* m_registerBtn = nullptr;
    uikit::Button* m_minBtn = nullptr;
    uikit::Button* m_restoreBtn = nullptr;
    uikit::WebBrowser* m_webNote = nullptr;
    uikit::TabLayout* m_switch = nullptr;
    uikit::Option* m_faqTab = nullptr;
    uikit::Option* m_noteTab = nullptr;
    CTagUIContainer* m_tags = nullptr;
    uikit::RichLabel* m_userInfo = nullptr;
    uikit::Label* m_loginTip = nullptr;
    uikit::WebBrowser* m_adWeb = nullptr;
    // The skin's two faces of the docked panel: the whole panel and the collapsed tab.
    uikit::Control* m_panelBody = nullptr;
    uikit::Control* m_collapsedTab = nullptr;
};

}  // namespace ui
