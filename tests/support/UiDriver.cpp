// Drives skinned windows on the headless desktop as a user would.
#include "support/UiDriver.h"

#include "platform/CodePage.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/Window.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "uikit/Button.h"
#include "uikit/Combo.h"
#include "uikit/Label.h"
#include "uikit/List.h"
#include "uikit/VirtualList.h"

#include <stdexcept>

namespace qvtest {
namespace {

// Exception messages are std::string, so wide names are turned into UTF-8 first.
std::string Narrow(const std::wstring& text) { return platform::WideToNarrow(platform::kCodePageUtf8, text); }

// Walks up the parent chain from `inner`; true when `outer` is `inner` itself or one of its
// ancestors, false for a null `inner`.
bool IsInside(const uikit::Control* inner, const uikit::Control* outer) {
    for (const uikit::Control* c = inner; c; c = c->Parent()) {
        if (c == outer) return true;
    }
    return false;
}

}  // namespace

// Only a skinned window is accepted; if that window closes later, Skin reports it.
UiDriver::UiDriver(platform::NativeWnd window) : m_window(window) {
    if (!uikit::SkinWindow::FromHandle(window)) throw std::logic_error("not a skinned window");
}

// Returns the first match in TopLevelWindows order that is visible and has a SkinWindow.
platform::NativeWnd UiDriver::FindWindow(const std::wstring& className) {
    for (platform::NativeWnd wnd : platform::TopLevelWindows()) {
        if (platform::WindowClassName(wnd) != className || !platform::IsWindowVisible(wnd)) continue;
        if (uikit::SkinWindow::FromHandle(wnd)) return wnd;
    }
    return platform::kNoWindow;
}

UiDriver UiDriver::ForWindow(const std::wstring& className) {
    platform::NativeWnd wnd = FindWindow(className);
    if (wnd == platform::kNoWindow) throw std::logic_error("no visible window of class " + Narrow(className));
    return UiDriver(wnd);
}

// Looked up on every call rather than kept, so a closed window throws instead of leaving a
// dangling reference.
uikit::SkinWindow& UiDriver::Skin() const {
    uikit::SkinWindow* skin = uikit::SkinWindow::FromHandle(m_window);
    if (!skin) throw std::logic_error("the window is gone");
    return *skin;
}

uikit::Control& UiDriver::Control(const std::wstring& name) const {
    uikit::Control* control = Skin().FindControl(name);
    if (!control) {
        Fail("no control \"" + Narrow(name) + "\" in window " + Narrow(platform::WindowClassName(m_window)));
    }
    return *control;
}

std::string UiDriver::DumpTree() const { return Narrow(Skin().Host().DumpTree()); }

// Without the window there is no tree to show, so only the reason is given.
void UiDriver::Fail(const std::string& what) const {
    uikit::SkinWindow* skin = uikit::SkinWindow::FromHandle(m_window);
    if (!skin) throw std::logic_error(what + " (the window is gone)");
    throw std::logic_error(what + "\ncontrols of window " + Narrow(platform::WindowClassName(m_window)) + ":\n" +
                           Narrow(skin->Host().DumpTree()));
}

// An unnamed control, such as a list row, is named by its class.
std::wstring UiDriver::Describe(const uikit::Control& control) const {
    std::wstring name = control.Name().empty() ? control.ClassName() : control.Name();
    return L"\"" + name + L"\" in window " + platform::WindowClassName(m_window);
}

// Layout runs first so the rectangles are current; the hit test at the centre must land on the
// control or a child of it, so a covering sibling or pop-up fails here.
uikit::Point UiDriver::Reach(uikit::Control& control) const {
    uikit::ControlHost& host = Skin().Host();
    host.EnsureLayout();
    if (control.Host() != &host) Fail("control not in this window: " + Narrow(Describe(control)));
    if (!control.IsShown()) Fail("control is hidden: " + Narrow(Describe(control)));
    uikit::Point pt = control.GetRect().Center();
    if (!IsInside(host.ControlAt(pt), &control)) {
        Fail("control cannot be reached by the pointer: " + Narrow(Describe(control)));
    }
    return pt;
}

// lParam packs client coordinates, x in the low half and y in the high half.
void UiDriver::Mouse(platform::MessageId message, uikit::Point pt, platform::WParam wParam) const {
    platform::SendWindowMessage(m_window, message, wParam, platform::MakeLParam(pt.x, pt.y));
}

void UiDriver::Hover(uikit::Control& control) { Mouse(platform::kWmMouseMove, Reach(control)); }

void UiDriver::MoveAway() { platform::SendWindowMessage(m_window, platform::kWmMouseLeave); }

// The move comes first so hover state is set as a real pointer would set it.
void UiDriver::Click(uikit::Control& control) {
    uikit::Point pt = Reach(control);
    Mouse(platform::kWmMouseMove, pt);
    Mouse(platform::kWmLButtonDown, pt);
    Mouse(platform::kWmLButtonUp, pt);
}

// Follows the message order of a real double click: down, up, double-click, up. It stops after the
// first click if that click closed the window.
void UiDriver::DoubleClick(uikit::Control& control) {
    uikit::Point pt = Reach(control);
    Mouse(platform::kWmMouseMove, pt);
    Mouse(platform::kWmLButtonDown, pt);
    Mouse(platform::kWmLButtonUp, pt);
    if (!platform::IsWindow(m_window)) return;
    Mouse(platform::kWmLButtonDblClk, pt);
    Mouse(platform::kWmLButtonUp, pt);
}

void UiDriver::RightClick(uikit::Control& control) {
    uikit::Point pt = Reach(control);
    Mouse(platform::kWmMouseMove, pt);
    Mouse(platform::kWmRButtonDown, pt);
    Mouse(platform::kWmRButtonUp, pt);
}

// Unlike other mouse messages, the wheel message carries screen coordinates, and the delta sits in
// the high word of wParam at 120 per notch: -1 notch gives -120, stored as 0xFF88.
void UiDriver::Wheel(const std::wstring& name, int notches) {
    uikit::Point pt = Reach(Control(name));
    Mouse(platform::kWmMouseMove, pt);
    uikit::Point screen = platform::ClientToScreen(m_window, pt);
    auto delta = static_cast<std::uint16_t>(static_cast<std::int16_t>(notches * 120));
    platform::SendWindowMessage(m_window, platform::kWmMouseWheel, static_cast<platform::WParam>(delta) << 16,
                                platform::MakeLParam(screen.x, screen.y));
}

void UiDriver::ClickLink(const std::wstring& label, int link) {
    auto& rich = Get<uikit::RichLabel>(label);
    // Only the label as a whole is checked for reachability; the link's own centre is clicked
    // without a hit test.
    Reach(rich);
    for (const auto& [rect, index] : rich.LinkRects()) {
        if (index != link) continue;
        uikit::Point pt = rect.Center();
        Mouse(platform::kWmMouseMove, pt);
        Mouse(platform::kWmLButtonDown, pt);
        Mouse(platform::kWmLButtonUp, pt);
        return;
    }
    Fail("no such link in " + Narrow(Describe(rich)));
}

void UiDriver::Type(const std::wstring& name, const std::wstring& text) {
    uikit::Control& control = Control(name);
    Click(control);
    // Checked because characters go to the focused control, and without focus the text would land
    // elsewhere.
    if (!control.IsFocused()) Fail("control did not take the focus: " + Narrow(Describe(control)));
    TypeText(text);
}

void UiDriver::TypeText(const std::wstring& text) {
    // One character message per wchar_t, so a surrogate pair is sent as two messages.
    for (wchar_t ch : text) platform::SendWindowMessage(m_window, platform::kWmChar, static_cast<platform::WParam>(ch));
}

// Sets the high bit of each modifier in the keyboard state so the handler sees it held, then
// restores the saved state. The key-up is skipped when the key-down closed the window.
void UiDriver::PressKey(int virtualKey, unsigned modifiers) {
    platform::KeyboardState saved{};
    platform::GetKeyboardState(saved);
    platform::KeyboardState held = saved;
    if (modifiers & uikit::kModCtrl) held[platform::kVkControl] |= 0x80;
    if (modifiers & uikit::kModShift) held[platform::kVkShift] |= 0x80;
    if (modifiers & uikit::kModAlt) held[platform::kVkMenu] |= 0x80;
    platform::SetKeyboardState(held);
    platform::SendWindowMessage(m_window, platform::kWmKeyDown, static_cast<platform::WParam>(virtualKey));
    if (platform::IsWindow(m_window)) platform::SendWindowMessage(m_window, platform::kWmKeyUp, static_cast<platform::WParam>(virtualKey));
    platform::SetKeyboardState(saved);
}

void UiDriver::SelectItem(const std::wstring& name, int index) {
    uikit::Control& control = Control(name);
    // Rows of a virtual list exist only for the visible range, so the row is scrolled in and laid
    // out before RowAt is asked for it.
    if (auto* rows = dynamic_cast<uikit::VirtualList*>(&control)) {
        if (index < 0 || index >= rows->RowCount()) {
            Fail("no row " + std::to_string(index) + " in " + Narrow(Describe(control)));
        }
        rows->EnsureVisible(index);
        Skin().Host().EnsureLayout();
        uikit::ListElement* row = rows->RowAt(index);
        if (!row) Fail("row " + std::to_string(index) + " was not made in " + Narrow(Describe(control)));
        Click(*row);
        return;
    }
    if (auto* list = dynamic_cast<uikit::List*>(&control)) {
        // An index out of range relies on ElementAt returning null.
        uikit::ListElement* row = list->ElementAt(index);
        if (!row) Fail("no row " + std::to_string(index) + " in " + Narrow(Describe(control)));
        list->EnsureVisible(index);
        Click(*row);
        return;
    }
    auto* combo = dynamic_cast<uikit::Combo*>(&control);
    if (!combo) Fail("neither a list nor a combo: " + Narrow(Describe(control)));
    if (index < 0 || index >= combo->Count()) {
        Fail("no item " + std::to_string(index) + " in " + Narrow(Describe(control)));
    }
    Click(*combo);
    // Starting at item 0 and aiming for item 2, this sends two Down presses. If a press leaves the
    // selection where it was, the loop fails instead of spinning forever.
    while (combo->CurSel() != index && platform::IsWindow(m_window)) {
        int before = combo->CurSel();
        PressKey(combo->CurSel() < index ? uikit::kKeyDown : uikit::kKeyUp);
        if (combo->CurSel() == before) Fail("the combo does not move: " + Narrow(Describe(control)));
    }
    // Enter is sent only while the list is still open, to close it on the chosen item.
    if (platform::IsWindow(m_window) && combo->IsDropped()) PressKey(uikit::kKeyReturn);
}

void UiDriver::SetOption(const std::wstring& name, bool selected) {
    auto& option = Get<uikit::Option>(name);
    // No click when the option already has the wanted state, so the call can be repeated safely.
    if (option.IsSelected() != selected) Click(option);
}

void UiDriver::AnswerNextMessageBox(platform::MsgResult answer) { platform::headless::ScriptMessageBoxAnswer(answer); }

void UiDriver::AnswerNextOpenFile(const std::wstring& path, int filterIndex) {
    platform::headless::ScriptOpenFileAnswer(path, filterIndex);
}

void UiDriver::AnswerNextMenu(std::uint32_t command) { platform::headless::HeadlessDesktop::ScriptMenuCommand(command); }

void UiDriver::AnswerNextMenuItem(const std::wstring& text) { platform::headless::HeadlessDesktop::ScriptMenuItem(text); }

void UiDriver::AdvanceClock(std::uint32_t ms) { platform::headless::HeadlessDesktop::AdvanceClock(ms); }

void UiDriver::RunPosted() { platform::headless::HeadlessDesktop::RunPosted(); }

// Each time, `action` gets a fresh driver built from the handle; that construction throws if the
// window is not skinned.
void UiDriver::WhenWindowAppears(const std::wstring& className, const std::string& description,
                                 const std::function<void(UiDriver&)>& action) {
    platform::headless::HeadlessDesktop::WhenWindowAppears(className, description, [action](platform::NativeWnd wnd) {
        UiDriver driver(wnd);
        action(driver);
    });
}

}  // namespace qvtest
