// Drives skinned windows on the headless desktop as a user would: finds windows and controls,
// clicks, types, presses keys, chooses items; answers message boxes and menus; moves the clock.
#pragma once

#include "platform/MessageBox.h"
#include "platform/Types.h"
#include "uikit/Control.h"
#include "uikit/SkinWindow.h"

#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>

namespace qvtest {

// Every action goes to the window as the native messages the user's input would produce (mouse
// messages at the middle of the control, key and character messages), so the whole route through
// the window's handler and the controls is exercised. An action on a control that the user could
// not reach (missing, hidden, covered, outside the window) throws std::logic_error naming it, with
// the window's control tree (DumpTree) in the message so that the failure shows what was on screen.
class UiDriver {
public:
    explicit UiDriver(platform::NativeWnd window);
    explicit UiDriver(uikit::SkinWindow& window) : UiDriver(window.GetHWND()) {}

    // The top-most visible skinned window of that class; kNoWindow when there is none.
    static platform::NativeWnd FindWindow(const std::wstring& className);
    // A driver for that window; throws std::logic_error when there is none.
    static UiDriver ForWindow(const std::wstring& className);

    platform::NativeWnd Window() const { return m_window; }
    // The window's control tree as uikit::ControlHost::DumpTree writes it, in UTF-8.
    std::string DumpTree() const;
    uikit::SkinWindow& Skin() const;
    // Throws std::logic_error when the window has no control of that name.
    uikit::Control& Control(const std::wstring& name) const;
    template <class T>
    T& Get(const std::wstring& name) const;

    void Click(const std::wstring& name) { Click(Control(name)); }
    void Click(uikit::Control& control);
    void DoubleClick(const std::wstring& name) { DoubleClick(Control(name)); }
    void DoubleClick(uikit::Control& control);
    void RightClick(const std::wstring& name) { RightClick(Control(name)); }
    void RightClick(uikit::Control& control);
    // Moves the pointer over the control; MoveAway takes it out of the window.
    void Hover(const std::wstring& name) { Hover(Control(name)); }
    void Hover(uikit::Control& control);
    void MoveAway();
    // Turns the mouse wheel over the control: positive notches away from the user (up).
    void Wheel(const std::wstring& name, int notches);
    // Clicks the link of a rich label (its index among the label's links).
    void ClickLink(const std::wstring& label, int link = 0);

    // Clicks the control (which gives an edit the focus) and types the text character by character.
    void Type(const std::wstring& name, const std::wstring& text);
    // Types into whatever control has the focus.
    void TypeText(const std::wstring& text);
    // A key pressed and released, with modifier keys (uikit::kModCtrl, kModShift, kModAlt) held.
    void PressKey(int virtualKey, unsigned modifiers = 0);

    // Chooses row `index` of a list, virtual list or tree view (scrolled into view, then clicked), or item
    // `index` of a combo (opened by a click, then chosen with the arrow keys and Enter).
    void SelectItem(const std::wstring& name, int index);
    // Clicks an option or check box unless it already has the wanted state.
    void SetOption(const std::wstring& name, bool selected);

    // The next message box answers this (otherwise Ok, or the negative button).
    static void AnswerNextMessageBox(platform::MsgResult answer);
    // The next open-file dialog picks this file (empty: cancelled) with filter pair `filterIndex`
    // (from 1) selected; an unscripted dialog is cancelled.
    static void AnswerNextOpenFile(const std::wstring& path, int filterIndex = 1);
    // The next pop-up menu answers this command (0 = dismissed), or the item with this text.
    static void AnswerNextMenu(std::uint32_t command);
    static void AnswerNextMenuItem(const std::wstring& text);
    // Moves the virtual clock, firing the timers that fall due.
    static void AdvanceClock(std::uint32_t ms);
    // Runs every posted message and due timer.
    static void RunPosted();
    // When a visible, enabled window of that class exists and the running loop is idle, `action` gets a
    // driver for it (the way to act inside modal windows).
    static void WhenWindowAppears(const std::wstring& className, const std::string& description,
                                  const std::function<void(UiDriver&)>& action);

private:
    // The control's middle in client coordinates, after checking that a click there reaches it.
    uikit::Point Reach(uikit::Control& control) const;
    void Mouse(platform::MessageId message, uikit::Point pt, platform::WParam wParam = 0) const;
    std::wstring Describe(const uikit::Control& control) const;
    // Throws std::logic_error with `what` and the window's control tree.
    [[noreturn]] void Fail(const std::string& what) const;

    platform::NativeWnd m_window;
};

template <class T>
T& UiDriver::Get(const std::wstring& name) const {
    auto* typed = dynamic_cast<T*>(&Control(name));
    if (!typed) Fail("control of another kind than asked for");
    return *typed;
}

}  // namespace qvtest
