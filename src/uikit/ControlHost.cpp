// The controls of one window: input routing, focus, hover and notifications.
#include "uikit/ControlHost.h"

#include "uikit/Container.h"
#include "uikit/Edit.h"
#include "uikit/VirtualList.h"

#include <algorithm>

namespace uikit {

// Marks the host as handling an event, so that controls removed meanwhile outlive the handling.
class ControlHost::Busy {
public:
    // Each entry point that handles input holds one Busy for its whole duration. Entry points can
    // nest, and m_busy counts how many are open.
    explicit Busy(ControlHost& host) : m_host(host) { ++m_host.m_busy; }
    ~Busy() {
        // Only the outermost Busy empties the graveyard, so controls discarded during nested
        // handling live until every handler on the stack has returned.
        if (--m_host.m_busy == 0) m_host.m_graveyard.clear();
    }
    Busy(const Busy&) = delete;
    Busy& operator=(const Busy&) = delete;

private:
    ControlHost& m_host;
};

ControlHost::ControlHost() = default;

ControlHost::~ControlHost() {
    // Raw pointers are dropped before the tree is destroyed, so nothing in the host refers to
    // controls while their destructors run and call Forget.
    m_hoverChain.clear();
    m_focus = nullptr;
    m_captured = nullptr;
    m_root.reset();
    m_graveyard.clear();
}

void ControlHost::SetRoot(std::unique_ptr<Control> root) {
    if (m_root) {
        // The old root is detached before it goes to Discard, which keeps it alive while a handler
        // is still running.
        m_root->Detach();
        Discard(std::move(m_root));
    }
    m_root = std::move(root);
    if (m_root) m_root->Attach(this, nullptr);
    m_layoutDirty = true;
}

Control* ControlHost::FindControl(const std::wstring& name) const {
    // An empty name returns null, so unnamed controls are never found by name.
    if (!m_root || name.empty()) return nullptr;
    return m_root->FindControl(name);
}

void ControlHost::SetClientSize(Size size) {
    if (size == m_clientSize) return;
    m_clientSize = size;
    m_layoutDirty = true;
}

void ControlHost::EnsureLayout() {
    // Laying out may change sizes that ask for another pass (a container that fits its content).
    for (int pass = 0; pass < 4 && m_layoutDirty; ++pass) {
        // The flag is cleared before SetPos, so the layout can mark it again. After four passes,
        // any request still left waits for the next call.
        m_layoutDirty = false;
        if (m_root) m_root->SetPos({0, 0, m_clientSize.cx, m_clientSize.cy});
    }
}

Control* ControlHost::ControlAt(Point pt) {
    EnsureLayout();
    return m_root ? m_root->HitTest(pt) : nullptr;
}

void ControlHost::UpdateHover(Point pt) {
    m_pointer = pt;
    m_pointerInside = true;
    std::vector<Control*> chain;
    // The chain runs from the root down to the innermost control under the point, such as [root,
    // panel, button]; Hot() is its last element.
    for (Control* c = ControlAt(pt); c; c = c->Parent()) chain.push_back(c);
    std::reverse(chain.begin(), chain.end());
    std::vector<Control*> old = m_hoverChain;
    m_hoverChain = chain;
    // Leave from the innermost outwards, then enter from the outermost inwards.
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        // Controls found in both chains get no event. Moving from button A to button B in the same
        // panel sends MouseLeave to A and MouseEnter to B only; root and panel receive nothing.
        if (std::find(chain.begin(), chain.end(), *it) != chain.end()) continue;
        Event leave;
        leave.type = EventType::MouseLeave;
        leave.target = *it;
        leave.pt = pt;
        (*it)->Dispatch(leave);
    }
    for (Control* c : chain) {
        if (std::find(old.begin(), old.end(), c) != old.end()) continue;
        // A leave or enter handler may change m_hoverChain, either through Forget on a removed
        // control or by rerunning hover. A control no longer in the chain gets no MouseEnter.
        if (std::find(m_hoverChain.begin(), m_hoverChain.end(), c) == m_hoverChain.end()) continue;
        Event enter;
        enter.type = EventType::MouseEnter;
        enter.target = c;
        enter.pt = pt;
        c->Dispatch(enter);
    }
}

void ControlHost::DispatchMouse(EventType type, Control* target, Point pt, unsigned modifiers, int delta) {
    if (!target) return;
    Event event;
    event.type = type;
    event.target = target;
    event.pt = pt;
    event.modifiers = modifiers;
    event.wheelDelta = delta;
    target->Dispatch(event);
}

void ControlHost::MouseMove(Point pt, unsigned modifiers) {
    Busy busy(*this);
    UpdateHover(pt);
    // While a button is held, the captured control receives moves even when the pointer is outside
    // it.
    Control* target = m_captured ? m_captured : Hot();
    DispatchMouse(EventType::MouseMove, target, pt, modifiers);
}

void ControlHost::RefreshHover() {
    if (!m_pointerInside) return;
    Busy busy(*this);
    UpdateHover(m_pointer);
}

void ControlHost::MouseLeaveWindow() {
    Busy busy(*this);
    m_pointerInside = false;
    std::vector<Control*> old;
    // The chain is emptied before the leave events, so Hot() is null inside their handlers. These
    // events carry no point.
    old.swap(m_hoverChain);
    for (auto it = old.rbegin(); it != old.rend(); ++it) {
        Event leave;
        leave.type = EventType::MouseLeave;
        leave.target = *it;
        (*it)->Dispatch(leave);
    }
}

void ControlHost::ButtonDown(Point pt, unsigned modifiers) {
    Busy busy(*this);
    UpdateHover(pt);
    Control* target = Hot();
    if (!target) return;
    // The innermost control that takes the focus gets it; clicking elsewhere keeps it.
    for (Control* c = target; c; c = c->Parent()) {
        if (c->WantsFocus() && c->IsEnabledInTree()) {
            SetFocus(c);
            break;
        }
    }
    // Focus handlers may have removed the target, which Forget drops from the hover chain. Such a
    // target is neither captured nor sent the press.
    if (std::find(m_hoverChain.begin(), m_hoverChain.end(), target) == m_hoverChain.end()) return;
    m_captured = target;
    DispatchMouse(EventType::ButtonDown, target, pt, modifiers);
}

void ControlHost::ButtonUp(Point pt, unsigned modifiers) {
    Busy busy(*this);
    // The release goes to the control that took the press, wherever the pointer now is. Capture is
    // released before dispatch, so handlers see none.
    Control* target = m_captured ? m_captured : ControlAt(pt);
    m_captured = nullptr;
    DispatchMouse(EventType::ButtonUp, target, pt, modifiers);
}

void ControlHost::DoubleClick(Point pt, unsigned modifiers) {
    Busy busy(*this);
    UpdateHover(pt);
    Control* target = Hot();
    // A double click captures like a press, so the following release reaches the same control.
    m_captured = target;
    DispatchMouse(EventType::DoubleClick, target, pt, modifiers);
}

void ControlHost::RightButtonDown(Point pt, unsigned modifiers) {
    Busy busy(*this);
    UpdateHover(pt);
    DispatchMouse(EventType::RightButtonDown, Hot(), pt, modifiers);
}

void ControlHost::RightButtonUp(Point pt, unsigned modifiers) {
    Busy busy(*this);
    // The release goes to whatever control is under the point, which may not be the one that got
    // the press.
    DispatchMouse(EventType::RightButtonUp, ControlAt(pt), pt, modifiers);
}

void ControlHost::Wheel(Point pt, int delta, unsigned modifiers) {
    Busy busy(*this);
    DispatchMouse(EventType::Wheel, ControlAt(pt), pt, modifiers, delta);
}

bool ControlHost::DispatchKey(EventType type, int key, wchar_t ch, unsigned modifiers) {
    Busy busy(*this);
    EnsureLayout();
    // With no focus, or a focus inside a disabled subtree, the key is reported as not taken.
    // Otherwise true is returned whether or not any handler acted on it.
    if (!m_focus || !m_focus->IsEnabledInTree()) return false;
    Event event;
    event.type = type;
    event.target = m_focus;
    event.key = key;
    event.ch = ch;
    event.modifiers = modifiers;
    m_focus->Dispatch(event);
    return true;
}

bool ControlHost::KeyDown(int key, unsigned modifiers) { return DispatchKey(EventType::KeyDown, key, 0, modifiers); }
bool ControlHost::KeyUp(int key, unsigned modifiers) { return DispatchKey(EventType::KeyUp, key, 0, modifiers); }
bool ControlHost::Char(wchar_t ch) { return DispatchKey(EventType::Char, 0, ch, 0); }

void ControlHost::SetFocus(Control* control) {
    // Refocusing the current control sends no events and does not call the hook.
    if (control == m_focus) return;
    Busy busy(*this);
    Control* old = m_focus;
    m_focus = control;
    if (old) {
        Event kill;
        kill.type = EventType::KillFocus;
        kill.target = old;
        old->Dispatch(kill);
    }
    // A KillFocus handler may itself move the focus, so SetFocus is sent only if the focus is
    // still the requested control.
    if (control && m_focus == control) {
        Event set;
        set.type = EventType::SetFocus;
        set.target = control;
        control->Dispatch(set);
    }
    if (m_focusHook) m_focusHook();
}

bool ControlHost::MoveFocus(bool forward) {
    EnsureLayout();
    std::vector<Control*> order;
    ForEachControl([&](Control& c) {
        if (c.WantsFocus() && c.IsShown() && c.IsEnabledInTree() && !c.GetRect().IsEmpty()) order.push_back(&c);
    });
    if (order.empty()) return false;
    // With three candidates and the focus at index 2, forward gives (2+1)%3 = 0 and backward gives
    // (2+3-1)%3 = 1. Adding order.size() keeps the backward step from underflowing at index 0. A
    // focus not in the list starts at the first or last candidate.
    auto at = std::find(order.begin(), order.end(), m_focus);
    size_t next = 0;
    if (at == order.end()) next = forward ? 0 : order.size() - 1;
    else if (forward) next = (static_cast<size_t>(at - order.begin()) + 1) % order.size();
    else next = (static_cast<size_t>(at - order.begin()) + order.size() - 1) % order.size();
    SetFocus(order[next]);
    return true;
}

void ControlHost::SendNotify(Notification& notification) {
    Busy busy(*this);
    Control* sender = notification.sender;
    if (sender) {
        // Copied: a handler may add handlers, or remove the sender (which then stays alive
        // in the graveyard until this dispatch ends).
        std::vector<NotifyHandler> handlers = sender->NotifyHandlers();
        for (auto& handler : handlers) handler(notification);
    }
    // The window listener runs after the sender's handlers, even if they removed the sender.
    if (m_listener) m_listener(notification);
}

void ControlHost::AddFont(int id, const FontSpec& font, bool isDefault) {
    m_fonts[id] = font;
    // A font marked default also becomes the fallback for every unknown id, replacing any earlier
    // default.
    if (isDefault) m_defaultFont = font;
}

FontSpec ControlHost::Font(int id) const {
    auto it = m_fonts.find(id);
    return it == m_fonts.end() ? m_defaultFont : it->second;
}

Size ControlHost::MeasureText(const std::wstring& text, int font) const { return m_canvas->MeasureText(text, Font(font)); }

void ControlHost::Paint(Canvas& canvas) {
    EnsureLayout();
    if (m_root && m_root->IsVisible()) m_root->Paint(canvas);
}

void ControlHost::SetDefaultAttributes(const std::wstring& className, const std::wstring& list) {
    m_defaults[className] = list;
}

const std::wstring* ControlHost::DefaultAttributes(const std::wstring& className) const {
    auto it = m_defaults.find(className);
    return it == m_defaults.end() ? nullptr : &it->second;
}

void ControlHost::SetClipboard(std::function<std::wstring()> read, std::function<void(const std::wstring&)> write) {
    m_clipboardRead = std::move(read);
    m_clipboardWrite = std::move(write);
}

namespace {

void Visit(Control& control, const std::function<void(Control&)>& visit) {
    visit(control);
    // Only containers are descended into, through Count and ItemAt; any other control is a leaf.
    // Each control is visited before its children.
    auto* container = dynamic_cast<Container*>(&control);
    if (!container) return;
    for (int i = 0; i < container->Count(); ++i) Visit(*container->ItemAt(i), visit);
}

int Depth(const Control& control) {
    int depth = 0;
    for (const Control* c = control.Parent(); c; c = c->Parent()) ++depth;
    return depth;
}

// The text on one line: control characters escaped, at most 60 characters.
std::wstring OneLine(const std::wstring& text) {
    constexpr size_t kMax = 60;
    std::wstring out;
    // The limit counts input characters, so escapes can make the output longer than 60. Control
    // characters below 0x20 other than newline, carriage return and tab become '?'. A tab followed
    // by "ok" becomes \tok.
    for (size_t i = 0; i < text.size() && i < kMax; ++i) {
        wchar_t ch = text[i];
        if (ch == L'\n') out += L"\\n";
        else if (ch == L'\r') out += L"\\r";
        else if (ch == L'\t') out += L"\\t";
        else if (ch == L'"') out += L"\\\"";
        else if (ch < 0x20) out += L'?';
        else out += ch;
    }
    // "..." is added only to texts longer than the limit; a text of exactly 60 characters is shown
    // whole.
    if (text.size() > kMax) out += L"...";
    return out;
}

std::wstring DumpLine(const Control& control, const Control* focus) {
    const Rect& r = control.GetRect();
    // Two spaces per ancestor, so a control three levels deep starts with six spaces.
    std::wstring line(static_cast<size_t>(Depth(control)) * 2, L' ');
    line += control.ClassName() + L" \"" + control.Name() + L"\" [" + std::to_wstring(r.left) + L"," +
            std::to_wstring(r.top) + L"," + std::to_wstring(r.right) + L"," + std::to_wstring(r.bottom) + L"]";
    if (!control.IsVisible()) line += L" hidden";
    if (!control.IsEnabled()) line += L" disabled";
    if (&control == focus) line += L" focused";
    if (auto* rows = dynamic_cast<const VirtualList*>(&control)) {
        line += L" rows=" + std::to_wstring(rows->RowCount()) + L" sel=" + std::to_wstring(rows->CurSel()) +
                L" top=" + std::to_wstring(rows->TopRow());
    }
    std::wstring text = control.Text();
    auto* edit = dynamic_cast<const Edit*>(&control);
    // A password edit shows one asterisk per character, so the dump keeps the length but never the
    // text.
    if (edit && edit->IsPassword()) text.assign(text.size(), L'*');
    if (!text.empty()) line += L" text=\"" + OneLine(text) + L"\"";
    return line + L"\n";
}

}  // namespace

void ControlHost::ForEachControl(const std::function<void(Control&)>& visit) const {
    if (m_root) Visit(*m_root, visit);
}

std::wstring ControlHost::DumpTree() const {
    std::wstring dump;
    ForEachControl([&](Control& control) { dump += DumpLine(control, m_focus); });
    return dump;
}

void ControlHost::Forget(Control* control) {
    // Every occurrence is erased from the hover chain, and the layout is marked dirty because the
    // tree changed.
    m_hoverChain.erase(std::remove(m_hoverChain.begin(), m_hoverChain.end(), control), m_hoverChain.end());
    if (m_focus == control) m_focus = nullptr;
    if (m_captured == control) m_captured = nullptr;
    m_layoutDirty = true;
}

void ControlHost::Discard(std::unique_ptr<Control> control) {
    // When no event is being handled, the control is not stored; it is destroyed when the
    // parameter goes out of scope on return.
    if (m_busy > 0) m_graveyard.push_back(std::move(control));
}

}  // namespace uikit
