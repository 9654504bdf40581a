// Skinned pop-up menus: the menu window, its list and entries, the builder that makes them from a
// skin, and the program-wide broadcaster through which the open menus close together.
#pragma once

#include "platform/Types.h"
#include "uikit/List.h"
#include "uikit/Observer.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// What the open menus tell each other.
struct ContextMenuParam {
    // Every menu closes: after a choice (`name` = the chosen entry) or a focus loss (no name).
    static constexpr std::uint32_t kCloseAll = 1;
    // The sub-menus of `wnd` close (every menu that `wnd` owns, directly or further up).
    static constexpr std::uint32_t kCloseSubMenus = 2;

    std::uint32_t kind = kCloseAll;
    std::wstring name;
    platform::NativeWnd wnd = platform::kNoWindow;  // the menu window that broadcast
};

using ContextMenuObserver = uikit::ObserverImpl<ContextMenuParam>;
// The one broadcaster every open menu listens to (UI thread only).
ContextMenuObserver& MenuObserver();

// An entry of a menu ("MenuElement"). Attributes beyond a list element's: "checked" ("true" and
// nothing else ticks it), "checkimg" (drawn while ticked) and "arrowimg" (drawn at the right end of
// an entry that opens a sub-menu). "MenuElement" children form the entry's sub-menu: they stay
// hidden in the entry and are lent to the sub-menu window while it is open.
class CMenuElementUI : public uikit::ListElement {
public:
    std::wstring ClassName() const override { return L"MenuElement"; }

    bool IsChecked() const { return m_checked; }
    void SetChecked(bool checked);
    // True when the entry has sub-menu entries (also while they are lent to an open sub-menu).
    bool HasSubMenu() const;
    bool IsSubMenuOpen() const { return m_lent > 0; }

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;
    bool AddChild(std::unique_ptr<uikit::Control> child) override;

protected:
    void PaintStatusImage(uikit::Canvas& canvas) override;

private:
    friend class CMenuWnd;
    // Hands the sub-menu entries out, shown; TakeBack hides them in the entry again.
    std::vector<std::unique_ptr<uikit::Control>> Lend();
    void TakeBack(std::vector<std::unique_ptr<uikit::Control>> entries);

    bool m_checked = false;
    int m_lent = 0;
};

// The list of a menu ("Menu"): a list without header or scroll bar, as tall as its entries.
class CMenuUI : public uikit::List {
public:
    CMenuUI();
    std::wstring ClassName() const override { return L"MenuUI"; }

    // The room the shown entries need, with the list's inset, measured with the window's canvas.
    uikit::Size ContentSize() const;
};

// Makes the menu's own controls from skin elements: "Menu" and "MenuElement".
class CMenuBuilderCallback : public uikit::ControlFactory {
public:
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override;
};

// A pop-up menu window ("MenuWnd"). Open it on the heap and let it go:
//
//   auto* menu = new CMenuWnd();
//   if (!menu->Init(nullptr, L"SendEditMenu.xml", L"xml", editControl, screenX, screenY)) delete menu;
//   else menu->EnableElement(L"Menu_SaveAs", false);
//
// Choosing an entry without sub-menu closes every menu; the owner control's user data becomes the
// entry's name and its window receives platform::kWmMenuChosen, which every skinned window turns
// into a "menu_msg" notification from that control. Escape closes one menu; the focus leaving the
// chain of menus closes them all, without a choice. The window deletes itself when it is destroyed.
class CMenuWnd : public uikit::SkinWindow, public uikit::ReceiverImpl<ContextMenuParam> {
public:
    // Skin sources: a file in the skin folder, or the skin's XML text itself.
    static constexpr const wchar_t* kSourceFile = L"xml";
    static constexpr const wchar_t* kSourceText = L"text";

    CMenuWnd() = default;

    // Opens the menu: a top-level menu (no parent) at the screen point, kept inside the work area;
    // a sub-menu beside `parent`, an entry of an open menu. False when no window was made (unknown
    // source type, unreadable skin, no "Menu" in it): the object is then still the caller's.
    bool Init(CMenuElementUI* parent, const std::wstring& xml, const std::wstring& type, uikit::Control* owner, int x,
              int y);

    CMenuUI* Menu();
    // Entries of this menu and of its sub-menus not yet opened, by name.
    CMenuElementUI* FindElement(const std::wstring& name) const;
    // False when there is no such entry.
    bool EnableElement(const std::wstring& name, bool enable);

    void Receive(const ContextMenuParam& param) override;

protected:
    std::wstring GetWindowClassName() const override { return L"MenuWnd"; }
    std::wstring GetSkinFile() const override;
    uikit::SkinResult BuildSkin(uikit::SkinBuilder& builder) override;
    void InitWindow() override;
    void Notify(uikit::Notification& notification) override;
    platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam,
                                          bool& handled) override;
    bool ResponseDefaultKeyEvent(int key) override;
    void OnFinalMessage(platform::NativeWnd wnd) override;
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override {
        return m_builder.CreateControl(elementName);
    }

private:
    // Opens the entry's sub-menu, or reports the entry as chosen.
    void ActivateEntry(CMenuElementUI& entry);
    void OpenSubMenu(CMenuElementUI& entry);
    // The owner control hears of the choice, when it is still in its window.
    void ReportChoice(const std::wstring& name);
    void PlaceWindow();
    // True when `wnd` is a menu window of the same chain as this one.
    bool InChain(platform::NativeWnd wnd) const;
    bool OwnedBy(platform::NativeWnd wnd) const;
    void GiveBackEntries();
    void CloseMenu();

    CMenuBuilderCallback m_builder;
    CMenuElementUI* m_parent = nullptr;
    std::wstring m_xml;
    std::wstring m_type;
    uikit::Control* m_owner = nullptr;        // told of the choice (top-level menu only)
    platform::NativeWnd m_ownerWnd = platform::kNoWindow;  // the owner control's window
    platform::NativeWnd m_topMenu = platform::kNoWindow;   // the top-level menu of the chain
    platform::Point m_point;
    bool m_open = false;     // Init succeeded: the window deletes the object at its end
    bool m_closing = false;
};
