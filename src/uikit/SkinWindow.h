// The base of every skinned window: one native window showing a control tree loaded from a skin file.
#pragma once

#include "platform/Types.h"
#include "uikit/ControlHost.h"
#include "uikit/SkinBuilder.h"

#include <cstdint>
#include <memory>
#include <string>

namespace uikit {

// A window class supplies its window class name, skin folder and file, the step that runs once
// the skin is loaded, the notification handler, custom messages, the default-key response, the
// final message and the program's own controls.
//
// Lifecycle: Create() loads the skin (refusing to create the window when it cannot), creates the
// native window at the skin's "size" unless a rectangle is given, and runs InitWindow() before it
// returns. Close(result) posts the close message; the window is destroyed when it arrives, and
// OnFinalMessage() is the last call the object receives from its window (it may delete itself
// there). ShowModal() disables the owner, runs a modal loop until the window is gone and returns
// the result given to Close (0 when the window went without one).
//
// Keyboard: Tab and Shift+Tab move the focus between the controls that take it, in skin order
// (ControlHost::MoveFocus). Enter and Escape go to ResponseDefaultKeyEvent first; Enter it leaves
// alone presses the default button when the window names one (the skin's <Window defaultbutton=
// "name"> or SetDefaultButton) and it is shown and enabled, unless the focus is in an edit that
// breaks lines on Enter; otherwise Enter goes to the focused control (an edit raises "return").
//
// Pop-up menus: a menu posts platform::kWmMenuChosen to its owner window with the owner control in
// lParam (the chosen entry's name in that control's user data). The window turns it into a
// "menu_msg" notification raised by that control, when the control is still in the window.
class SkinWindow : public ControlFactory {
public:
    SkinWindow();
    ~SkinWindow() override;
    SkinWindow(const SkinWindow&) = delete;
    SkinWindow& operator=(const SkinWindow&) = delete;

    // `parent` is the owner of a top-level window. An empty `rect` means: at (0, 0), the skin's size.
    platform::NativeWnd Create(platform::NativeWnd parent, const std::wstring& title, std::uint32_t style,
                               std::uint32_t exStyle, const platform::Rect& rect = platform::Rect());
    int ShowModal();
    // Posts the close message carrying the result.
    void Close(int result = 1);
    // Centres the window over its visible owner, or in the work area when it has none; the window
    // stays inside the work area.
    void CenterWindow();
    void ShowWindow(bool show = true, bool activate = true);
    bool MoveWindow(int x, int y, int width, int height);
    bool SetTimer(std::uintptr_t id, std::uint32_t elapseMs);
    bool KillTimer(std::uintptr_t id);
    bool PostMessage(platform::MessageId message, platform::WParam wParam = 0, platform::LParam lParam = 0);
    platform::LResult SendMessage(platform::MessageId message, platform::WParam wParam = 0, platform::LParam lParam = 0);

    platform::NativeWnd GetHWND() const { return m_wnd; }
    bool IsModal() const { return m_modal; }
    // The button that Enter presses (by name; empty for none).
    void SetDefaultButton(const std::wstring& name) { m_defaultButton = name; }
    const std::wstring& DefaultButton() const { return m_defaultButton; }
    ControlHost& Host() { return m_host; }
    // The canvas the window measures text with and paints into.
    Canvas* WindowCanvas() const { return m_canvas.get(); }
    Control* FindControl(const std::wstring& name) const { return m_host.FindControl(name); }
    template <class T>
    T* Find(const std::wstring& name) const { return m_host.Find<T>(name); }
    // Why the last Create failed to load the skin (empty when it did not fail for that reason).
    const std::wstring& SkinError() const { return m_skinError; }
    // Full path of the skin file: resource root + skin folder + skin file.
    std::wstring SkinPath() const;
    // The directory that skin folders are relative to (ends in a separator); the program's
    // directory unless set. Tests point it at the source tree.
    static void SetResourceRoot(const std::wstring& directory);
    static std::wstring ResourceRoot();

    // The window's message handler. The default asks HandleCustomMessage first, then feeds
    // mouse, keyboard and size messages to the controls; override to see every message.
    virtual platform::LResult HandleMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam);

    // Skin folder of every window unless a window class says otherwise.
    static constexpr const wchar_t* kDefaultSkinFolder = L"skins\\default";
    // The skinned window object behind a native window, or null.
    static SkinWindow* FromHandle(platform::NativeWnd wnd);

protected:
    virtual std::wstring GetWindowClassName() const = 0;
    virtual std::wstring GetSkinFolder() const { return kDefaultSkinFolder; }
    virtual std::wstring GetSkinFile() const = 0;
    // Builds the control tree when the window is created; the default reads SkinPath(). A window
    // whose skin does not come from its own file (a menu written inline) builds it here.
    virtual SkinResult BuildSkin(SkinBuilder& builder) { return builder.BuildFromFile(SkinPath()); }
    virtual void InitWindow() {}
    virtual void Notify(Notification& notification) { (void)notification; }
    // Set `handled` to keep the message from the default handling.
    virtual platform::LResult HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                  platform::LParam lParam, bool& handled);
    // Enter and Escape pressed in the window, before any control sees them. True when handled:
    // the default closes the window with 2 on Escape and leaves Enter to the controls.
    virtual bool ResponseDefaultKeyEvent(int key);
    virtual void OnFinalMessage(platform::NativeWnd wnd) { (void)wnd; }
    // The program's own controls for skin elements; null leaves the element to the built-in kinds.
    std::unique_ptr<Control> CreateControl(const std::wstring& elementName) override {
        (void)elementName;
        return nullptr;
    }

private:
    struct Life;
    platform::LResult Dispatch(platform::NativeWnd wnd, platform::MessageId message, platform::WParam wParam,
                               platform::LParam lParam);
    void AttachTree(platform::NativeWnd wnd);
    void KeyDown(int key);
    // Raises "menu_msg" on the control `lParam` names, when that control is in this window.
    void MenuChosen(platform::LParam lParam);
    // Presses the default button; false when there is none to press.
    bool PressDefaultButton();
    static unsigned HeldModifiers();

    platform::NativeWnd m_wnd = platform::kNoWindow;
    std::unique_ptr<Canvas> m_canvas;
    ControlHost m_host;
    SkinResult m_skin;
    std::wstring m_skinError;
    std::wstring m_defaultButton;
    std::shared_ptr<Life> m_life;
    bool m_modal = false;
};

}  // namespace uikit
