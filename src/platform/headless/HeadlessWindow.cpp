// Headless windows: a simulated window tree with z-order, foreground, focus and handlers.
#include "platform/Window.h"

#include "platform/Message.h"
#include "platform/headless/DesktopState.h"

#include <algorithm>
#include <cwctype>

namespace platform {
namespace headless {

// Created on first use. The thread making that first call becomes the UI thread that OnUiThread
// compares against.
DesktopState& Desktop() {
    static DesktopState* state = [] {
        auto* created = new DesktopState;  // never destroyed: worker threads may post during exit
        created->uiThread = std::this_thread::get_id();
        return created;
    }();
    return *state;
}

bool OnUiThread() { return Desktop().uiThread == std::this_thread::get_id(); }

// The pointer is into the windows map. A handler run by Deliver may destroy the window, so the
// code below looks the window up again after each Deliver.
WindowData* FindWindowData(NativeWnd wnd) {
    auto& windows = Desktop().windows;
    auto it = windows.find(wnd);
    return it == windows.end() ? nullptr : &it->second;
}

// Nearest first: the parent if set, otherwise the owner, stopping at the first handle with no
// entry. Stored in `live` so other threads can see the hierarchy.
std::vector<NativeWnd> AncestorsOf(NativeWnd wnd) {
    std::vector<NativeWnd> result;
    const WindowData* data = FindWindowData(wnd);
    while (data) {
        NativeWnd up = data->parent ? data->parent : data->owner;
        if (!up) break;
        result.push_back(up);
        data = FindWindowData(up);
    }
    return result;
}

// Unknown windows get 0. Windows without a handler fall back to DefaultWindowProc.
LResult Deliver(NativeWnd wnd, MessageId message, WParam wParam, LParam lParam) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return 0;
    // A copy: the handler may destroy its own window while it runs.
    WindowProc proc = data->proc;
    if (!proc) return DefaultWindowProc(wnd, message, wParam, lParam);
    return proc(wnd, message, wParam, lParam);
}

}  // namespace headless

using headless::Deliver;
using headless::Desktop;
using headless::FindWindowData;
using headless::WindowData;

namespace {

// The wParam values of kWmActivate: 0 for the window losing activation, 1 for the one gaining it.
constexpr WParam kWaInactive = 0;
constexpr WParam kWaActive = 1;

// A window counts as a child only with kWsChild and a parent. Top-level windows keep `parent`
// empty and use `owner` instead.
bool IsChildData(const WindowData& data) { return (data.style & kWsChild) != 0 && data.parent != kNoWindow; }

bool IsTopmost(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data && (data->exStyle & kWsExTopmost) != 0;
}

// The z-order list the window sits in, front being top: `topLevel` for top-level windows,
// otherwise the parent's children. Null when the parent entry is gone.
std::vector<NativeWnd>* SiblingList(const WindowData& data) {
    if (!IsChildData(data)) return &Desktop().topLevel;
    WindowData* parent = FindWindowData(data.parent);
    return parent ? &parent->children : nullptr;
}

void Unlink(std::vector<NativeWnd>& list, NativeWnd wnd) {
    list.erase(std::remove(list.begin(), list.end(), wnd), list.end());
}

// Top of its band: topmost windows stay above all others.
void PlaceTop(NativeWnd wnd) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return;
    auto* list = SiblingList(*data);
    if (!list) return;
    Unlink(*list, wnd);
    auto at = list->begin();
    // A non-topmost top-level window goes just below the last topmost one. For example,
    // PlaceTop(B) on [T(topmost), A, B] gives [T, B, A]. Children and topmost windows go to the
    // very front.
    if (!IsChildData(*data) && !(data->exStyle & kWsExTopmost)) {
        at = std::find_if(list->begin(), list->end(), [](NativeWnd w) { return !IsTopmost(w); });
    }
    list->insert(at, wnd);
}

// Follows parent links of child windows only, never owners. An unknown handle comes back
// unchanged.
NativeWnd RootOf(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    while (data && IsChildData(*data)) {
        wnd = data->parent;
        data = FindWindowData(wnd);
    }
    return wnd;
}

// True for the window itself or any descendant through parent links. False when `wnd` is unknown.
bool IsWithin(NativeWnd wnd, NativeWnd ancestor) {
    const WindowData* data = FindWindowData(wnd);
    while (data) {
        if (wnd == ancestor) return true;
        if (!IsChildData(*data)) return false;
        wnd = data->parent;
        data = FindWindowData(wnd);
    }
    return false;
}

// Child rects are relative to their parent, so the screen origin sums the offsets up the chain.
// For example, a parent at (100,50) and a child at left 10, top 20 give (110,70).
Point Origin(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return {};
    Point origin{data->rect.left, data->rect.top};
    if (IsChildData(*data)) {
        Point up = Origin(data->parent);
        origin.x += up.x;
        origin.y += up.y;
    }
    return origin;
}

void RecordSimple(headless::EventKind kind, NativeWnd wnd) {
    headless::DesktopEvent event;
    event.kind = kind;
    event.window = wnd;
    headless::Record(std::move(event));
}

// When asked to, records the request even if focus does not change. The old window gets
// kWmKillFocus only if it still exists; each message's wParam names the other window.
void ChangeFocus(NativeWnd wnd, bool record) {
    auto& state = Desktop();
    NativeWnd old = state.focus;
    if (record) RecordSimple(headless::EventKind::Focus, wnd);
    if (old == wnd) return;
    state.focus = wnd;
    if (old && FindWindowData(old)) Deliver(old, kWmKillFocus, wnd, 0);
    if (wnd) Deliver(wnd, kWmSetFocus, old, 0);
}

// Makes a top-level window the active, foreground window.
void Activate(NativeWnd root, bool record) {
    // The window is raised even when it is already foreground. Focus moves to it only if the
    // current focus lies outside it, so a focused child keeps focus.
    auto& state = Desktop();
    PlaceTop(root);
    NativeWnd old = state.foreground;
    if (record) RecordSimple(headless::EventKind::Foreground, root);
    if (old != root) {
        state.foreground = root;
        if (old && FindWindowData(old)) Deliver(old, kWmActivate, kWaInactive, static_cast<LParam>(root));
        Deliver(root, kWmActivate, kWaActive, static_cast<LParam>(old));
    }
    if (!state.focus || !IsWithin(state.focus, root)) ChangeFocus(root, false);
}

// When the foreground window hides or goes, its owner or else the topmost visible window follows.
void ActivateNext(NativeWnd leaving) {
    // The owner qualifies only if visible and enabled. Otherwise the first visible, enabled
    // top-level window in z-order wins. With none, foreground and focus are cleared.
    auto& state = Desktop();
    NativeWnd next = kNoWindow;
    const WindowData* data = FindWindowData(leaving);
    if (data && data->owner && IsWindowVisible(data->owner) && IsWindowEnabled(data->owner)) next = data->owner;
    if (!next) {
        for (NativeWnd candidate : state.topLevel) {
            if (candidate != leaving && IsWindowVisible(candidate) && IsWindowEnabled(candidate)) {
                next = candidate;
                break;
            }
        }
    }
    if (next) {
        Activate(next, false);
        return;
    }
    state.foreground = kNoWindow;
    ChangeFocus(kNoWindow, false);
}

// Does nothing when the visibility is unchanged, so kWmShowWindow is sent only on a real change.
// Hiding hands activation on, or pulls the focus out to the foreground window.
void SetVisible(NativeWnd wnd, bool visible) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return;
    bool was = (data->style & kWsVisible) != 0;
    if (was == visible) return;
    if (visible) {
        data->style |= kWsVisible;
    } else {
        data->style &= ~kWsVisible;
    }
    Deliver(wnd, kWmShowWindow, visible ? 1 : 0, 0);
    if (visible) return;
    auto& state = Desktop();
    if (state.foreground == wnd) {
        ActivateNext(wnd);
    } else if (state.focus && IsWithin(state.focus, wnd)) {
        ChangeFocus(state.foreground, false);
    }
}

// Only top-level windows that are neither kWsExNoActivate nor disabled can become foreground.
bool CanActivate(const WindowData& data) {
    return !IsChildData(data) && !(data.exStyle & kWsExNoActivate) && !(data.style & kWsDisabled);
}

// Compares character by character with towlower, so case folding follows the current C locale.
bool EqualNoCase(const std::wstring& a, const std::wstring& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](wchar_t x, wchar_t y) {
               return std::towlower(static_cast<wint_t>(x)) == std::towlower(static_cast<wint_t>(y));
           });
}

// Descends into the first visible child, in list order, whose screen rect holds `pt`. It repeats
// until no child contains the point.
NativeWnd DeepestAt(NativeWnd wnd, Point pt) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return kNoWindow;
    for (NativeWnd child : data->children) {
        if (IsWindowVisible(child) && WindowRect(child).Contains(pt)) return DeepestAt(child, pt);
    }
    return wnd;
}

}  // namespace

NativeWnd CreateNativeWindow(const WindowSpec& spec) {
    auto& state = Desktop();
    bool child = (spec.style & kWsChild) != 0;
    // A given parent must exist, and a child must have one. Either failure returns kNoWindow
    // before any state changes.
    if (spec.parent && !FindWindowData(spec.parent)) return kNoWindow;
    if (child && !spec.parent) return kNoWindow;
    // Handles step by 4 from `nextHandle` and are never reused.
    NativeWnd handle = state.nextHandle;
    state.nextHandle += 4;
    WindowData data;
    data.handle = handle;
    data.className = spec.className;
    data.title = spec.title;
    data.rect = spec.rect;
    data.style = spec.style;
    data.exStyle = spec.exStyle;
    data.proc = spec.proc;
    if (child) {
        data.parent = spec.parent;
    } else {
        // An owned window is owned by the top-level window of whatever it was given.
        data.owner = spec.parent ? RootOf(spec.parent) : kNoWindow;
    }
    state.windows[handle] = std::move(data);
    if (child) {
        // A new child goes to the back of its parent's list, the bottom of its siblings. A
        // top-level window is raised to the top of its band.
        FindWindowData(spec.parent)->children.push_back(handle);
    } else {
        PlaceTop(handle);
    }
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        // Kept under `queueLock` so IsWindow can be answered off the UI thread without touching
        // `windows`.
        state.live[handle] = headless::AncestorsOf(handle);
    }
    // A kWmCreate result of -1 aborts creation: the window goes through full destruction,
    // including kWmDestroy, and kNoWindow is returned.
    if (Deliver(handle, kWmCreate, 0, 0) == -1) {
        DestroyNativeWindow(handle);
        return kNoWindow;
    }
    const WindowData* created = FindWindowData(handle);
    // The kWmCreate handler may already have destroyed the window.
    if (!created) return kNoWindow;
    // kWmSize carries the initial width and height packed by MakeLParam.
    Deliver(handle, kWmSize, 0, MakeLParam(spec.rect.Width(), spec.rect.Height()));
    created = FindWindowData(handle);
    // Only a visible window that can be activated becomes foreground on creation. That activation
    // is not recorded as an event.
    if (created && (created->style & kWsVisible) && CanActivate(*created)) Activate(handle, false);
    return FindWindowData(handle) ? handle : kNoWindow;
}

bool DestroyNativeWindow(NativeWnd wnd) {
    auto& state = Desktop();
    WindowData* data = FindWindowData(wnd);
    // The `destroying` flag makes a nested call for the same window from its handlers return false
    // instead of running twice.
    if (!data || data->destroying) return false;
    data->destroying = true;
    std::vector<NativeWnd> owned;
    for (NativeWnd top : state.topLevel) {
        const WindowData* other = FindWindowData(top);
        if (other && other->owner == wnd) owned.push_back(top);
    }
    // Owned windows go first, each through the full sequence below.
    for (NativeWnd top : owned) DestroyNativeWindow(top);
    // As on Windows, the window is hidden and gives up the foreground and the focus before it
    // hears kWmDestroy, so nothing reaches it after kWmNcDestroy.
    FindWindowData(wnd)->style &= ~kWsVisible;
    if (state.foreground == wnd) ActivateNext(wnd);
    // Cleared again in case activation handlers run by ActivateNext handed the foreground back to
    // this window.
    if (state.foreground == wnd) state.foreground = kNoWindow;
    if (state.focus && IsWithin(state.focus, wnd)) ChangeFocus(state.foreground, false);
    Deliver(wnd, kWmDestroy, 0, 0);
    // A copy, because each child's destruction unlinks it from this vector. Children therefore
    // receive kWmNcDestroy before their parent does.
    std::vector<NativeWnd> children = FindWindowData(wnd)->children;
    for (NativeWnd child : children) DestroyNativeWindow(child);
    Deliver(wnd, kWmNcDestroy, 0, 0);

    data = FindWindowData(wnd);
    // The entry still exists here: `destroying` blocks re-entry, and only the erase below removes
    // it.
    if (auto* list = SiblingList(*data)) Unlink(*list, wnd);
    state.timers.erase(std::remove_if(state.timers.begin(), state.timers.end(),
                                      [wnd](const headless::TimerData& t) { return t.wnd == wnd; }),
                       state.timers.end());
    {
        std::lock_guard<std::mutex> guard(state.queueLock);
        state.live.erase(wnd);
    }
    if (state.clipboardOwner == wnd) state.clipboardOwner = kNoWindow;
    // The handlers of kWmDestroy may have moved the foreground or focus back into the window.
    if (state.foreground == wnd) state.foreground = kNoWindow;
    // Computed before the erase, because IsWithin needs this window's entry to walk the parent
    // chain.
    bool lostFocus = state.focus && IsWithin(state.focus, wnd);
    state.windows.erase(wnd);
    if (lostFocus) state.focus = state.foreground;
    return true;
}

// Only kWmClose has an effect, destroying the window. Every message returns 0.
LResult DefaultWindowProc(NativeWnd wnd, MessageId message, WParam, LParam) {
    if (message == kWmClose) DestroyNativeWindow(wnd);
    return 0;
}

bool IsWindow(NativeWnd wnd) {
    // The UI thread reads the window map directly. Other threads use `live`, which
    // CreateNativeWindow and DestroyNativeWindow update under the same lock.
    if (headless::OnUiThread()) return FindWindowData(wnd) != nullptr;
    auto& state = Desktop();
    std::lock_guard<std::mutex> guard(state.queueLock);
    return state.live.count(wnd) != 0;
}

std::wstring WindowClassName(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->className : std::wstring();
}

std::wstring WindowTitle(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->title : std::wstring();
}

// The title changes without any message being sent.
bool SetWindowTitle(NativeWnd wnd, const std::wstring& title) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    data->title = title;
    return true;
}

std::uint32_t WindowStyle(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->style : 0;
}

std::uint32_t WindowExStyle(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->exStyle : 0;
}

// Writes the style as given, with no messages and no visibility, foreground or z-order side
// effects.
bool SetWindowStyle(NativeWnd wnd, std::uint32_t style) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    data->style = style;
    return true;
}

bool SetWindowExStyle(NativeWnd wnd, std::uint32_t exStyle) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    bool topmostChanged = ((data->exStyle ^ exStyle) & kWsExTopmost) != 0;
    data->exStyle = exStyle;
    // Toggling topmost moves a top-level window to the top of its new band.
    if (topmostChanged && !IsChildData(*data)) PlaceTop(wnd);
    return true;
}

Rect WindowRect(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return {};
    Point origin = Origin(wnd);
    return {origin.x, origin.y, origin.x + data->rect.Width(), origin.y + data->rect.Height()};
}

// The client area is the whole window rect moved to (0,0), since there is no non-client area.
Rect ClientRect(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return {};
    return {0, 0, data->rect.Width(), data->rect.Height()};
}

Point ClientToScreen(NativeWnd wnd, Point pt) {
    Point origin = Origin(wnd);
    return {pt.x + origin.x, pt.y + origin.y};
}

Point ScreenToClient(NativeWnd wnd, Point pt) {
    Point origin = Origin(wnd);
    return {pt.x - origin.x, pt.y - origin.y};
}

// A child reports its parent and a popup reports its owner. Other top-level windows report none.
NativeWnd ParentWindow(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return kNoWindow;
    if (IsChildData(*data)) return data->parent;
    return (data->style & kWsPopup) ? data->owner : kNoWindow;
}

NativeWnd OwnerWindow(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->owner : kNoWindow;
}

std::vector<NativeWnd> ChildWindows(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data ? data->children : std::vector<NativeWnd>();
}

// Searches direct children after `after`, or from the first child when `after` is empty. An
// `after` that is not a child gives kNoWindow.
NativeWnd FindChildWindow(NativeWnd parent, NativeWnd after, const std::wstring& className) {
    const WindowData* data = FindWindowData(parent);
    if (!data) return kNoWindow;
    auto it = data->children.begin();
    if (after) {
        it = std::find(data->children.begin(), data->children.end(), after);
        if (it == data->children.end()) return kNoWindow;
        ++it;
    }
    for (; it != data->children.end(); ++it) {
        if (EqualNoCase(WindowClassName(*it), className)) return *it;
    }
    return kNoWindow;
}

std::vector<NativeWnd> TopLevelWindows() { return Desktop().topLevel; }

// Class names match without regard to case; a given title must match exactly. The search runs in
// z-order from the top.
NativeWnd FindTopLevelWindow(const std::wstring& className, const std::wstring* title) {
    for (NativeWnd wnd : Desktop().topLevel) {
        const WindowData* data = FindWindowData(wnd);
        if (!EqualNoCase(data->className, className)) continue;
        if (title && data->title != *title) continue;
        return wnd;
    }
    return kNoWindow;
}

// Takes the first visible top-level window in z-order containing `pt`, then its deepest visible
// child there. Disabled windows are not skipped.
NativeWnd WindowFromPoint(Point pt) {
    for (NativeWnd wnd : Desktop().topLevel) {
        if (IsWindowVisible(wnd) && WindowRect(wnd).Contains(pt)) return DeepestAt(wnd, pt);
    }
    return kNoWindow;
}

// Visible only when the window and every parent up to its top-level window carry kWsVisible.
// Owners are not consulted.
bool IsWindowVisible(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    while (data) {
        if (!(data->style & kWsVisible)) return false;
        if (!IsChildData(*data)) return true;
        data = FindWindowData(data->parent);
    }
    return false;
}

// Returns the visibility before the call. Minimize shows without activating, ShowMaximized acts
// like ShowNormal, and the activating commands raise only windows that CanActivate allows.
bool ShowNativeWindow(NativeWnd wnd, ShowCommand command) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    bool wasVisible = (data->style & kWsVisible) != 0;
    switch (command) {
    case ShowCommand::Hide:
        SetVisible(wnd, false);
        break;
    case ShowCommand::ShowMinimized:
    case ShowCommand::Minimize:
        data->style |= kWsMinimize;
        SetVisible(wnd, true);
        break;
    case ShowCommand::ShowNoActivate:
    case ShowCommand::ShowNa:
        SetVisible(wnd, true);
        break;
    case ShowCommand::ShowNormal:
    case ShowCommand::ShowMaximized:
    case ShowCommand::Restore:
        data->style &= ~kWsMinimize;
        SetVisible(wnd, true);
        data = FindWindowData(wnd);
        if (data && CanActivate(*data)) Activate(wnd, false);
        break;
    case ShowCommand::Show:
        SetVisible(wnd, true);
        data = FindWindowData(wnd);
        if (data && CanActivate(*data)) Activate(wnd, false);
        break;
    }
    return wasVisible;
}

bool IsWindowEnabled(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    return data && !(data->style & kWsDisabled);
}

// Returns the previous disabled state and sends kWmEnable only on a real change. Disabling the
// foreground window leaves it foreground.
bool EnableWindow(NativeWnd wnd, bool enable) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    bool wasDisabled = (data->style & kWsDisabled) != 0;
    if (wasDisabled == !enable) return wasDisabled;
    if (enable) {
        data->style &= ~kWsDisabled;
    } else {
        data->style |= kWsDisabled;
    }
    Deliver(wnd, kWmEnable, enable ? 1 : 0, 0);
    return wasDisabled;
}

// Unless kSwpNoZOrder is set, `insertAfter` must be a special value or a sibling in the same list.
// Otherwise the call fails before anything changes.
bool SetWindowPos(NativeWnd wnd, NativeWnd insertAfter, int x, int y, int cx, int cy, std::uint32_t flags) {
    WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    bool special = insertAfter == kInsertTop || insertAfter == kInsertBottom || insertAfter == kInsertTopmost ||
                   insertAfter == kInsertNoTopmost;
    if (!(flags & kSwpNoZOrder) && !special) {
        WindowData* after = FindWindowData(insertAfter);
        if (!after || SiblingList(*after) != SiblingList(*data)) return false;
    }

    Rect old = data->rect;
    // Offset keeps the size, then the size is applied from the new corner. For example,
    // (0,0,100,50) with x 10, y 20, cx 200, cy 80 becomes (10,20,210,100).
    if (!(flags & kSwpNoMove)) data->rect = data->rect.Offset(x - old.left, y - old.top);
    if (!(flags & kSwpNoSize)) {
        data->rect.right = data->rect.left + cx;
        data->rect.bottom = data->rect.top + cy;
    }
    Rect now = data->rect;
    // kWmMove is sent before kWmSize, each only when its part actually changed.
    if (now.left != old.left || now.top != old.top) Deliver(wnd, kWmMove, 0, MakeLParam(now.left, now.top));
    if (now.Width() != old.Width() || now.Height() != old.Height()) {
        Deliver(wnd, kWmSize, 0, MakeLParam(now.Width(), now.Height()));
    }

    data = FindWindowData(wnd);
    if (!data) return false;
    // Placing a window after itself leaves the z-order alone.
    if (!(flags & kSwpNoZOrder) && insertAfter != wnd) {
        bool child = IsChildData(*data);
        if (insertAfter == kInsertTopmost) {
            if (!child) data->exStyle |= kWsExTopmost;
            PlaceTop(wnd);
        } else if (insertAfter == kInsertNoTopmost) {
            if (!child) data->exStyle &= ~kWsExTopmost;
            PlaceTop(wnd);
        } else if (insertAfter == kInsertTop) {
            PlaceTop(wnd);
        } else if (insertAfter == kInsertBottom) {
            // Sending a window to the bottom also drops it out of the topmost band.
            data->exStyle &= ~kWsExTopmost;
            auto* list = SiblingList(*data);
            Unlink(*list, wnd);
            list->push_back(wnd);
        } else {
            // Directly behind `insertAfter`, sharing its topmost band.
            if (!child) {
                if (IsTopmost(insertAfter)) {
                    data->exStyle |= kWsExTopmost;
                } else {
                    data->exStyle &= ~kWsExTopmost;
                }
            }
            auto* list = SiblingList(*data);
            Unlink(*list, wnd);
            // Inserted just after `insertAfter` in the list, which is directly beneath it.
            list->insert(std::find(list->begin(), list->end(), insertAfter) + 1, wnd);
        }
    }
    // Show is applied before hide, so passing both flags leaves the window hidden.
    if (flags & kSwpShowWindow) SetVisible(wnd, true);
    if (flags & kSwpHideWindow) SetVisible(wnd, false);
    data = FindWindowData(wnd);
    // Activates unless kSwpNoActivate is set, which is why MoveWindow never changes the
    // foreground.
    if (data && !(flags & kSwpNoActivate) && (data->style & kWsVisible) && CanActivate(*data)) {
        Activate(wnd, false);
    }
    return true;
}

bool MoveWindow(NativeWnd wnd, const Rect& rect) {
    // kNoWindow as `insertAfter` is ignored, because kSwpNoZOrder skips both the sibling check and
    // the reordering.
    return SetWindowPos(wnd, kNoWindow, rect.left, rect.top, rect.Width(), rect.Height(),
                        kSwpNoZOrder | kSwpNoActivate);
}

bool BringWindowToTop(NativeWnd wnd) {
    const WindowData* data = FindWindowData(wnd);
    if (!data) return false;
    // The request is recorded even when the window ends up only raised.
    RecordSimple(headless::EventKind::BringToTop, wnd);
    // A disabled window comes to the top without being activated.
    if (CanActivate(*data) && (data->style & kWsVisible)) {
        Activate(wnd, false);
    } else {
        PlaceTop(wnd);
    }
    return true;
}

NativeWnd GetForegroundWindow() { return Desktop().foreground; }

bool SetForegroundWindow(NativeWnd wnd) {
    if (!FindWindowData(wnd)) return false;
    // Acts on the top-level window of `wnd` and records the event. Focus moves to that window only
    // if it was outside it.
    Activate(RootOf(wnd), true);
    return true;
}

NativeWnd GetFocus() { return Desktop().focus; }

// Returns the previous focus. An empty handle clears focus; an unknown one returns kNoWindow and
// changes nothing. A window in an inactive top-level window first activates it without recording,
// then the focus change is recorded.
NativeWnd SetFocus(NativeWnd wnd) {
    auto& state = Desktop();
    NativeWnd old = state.focus;
    if (wnd && !FindWindowData(wnd)) return kNoWindow;
    if (wnd) {
        NativeWnd root = RootOf(wnd);
        if (root != state.foreground) Activate(root, false);
    }
    ChangeFocus(wnd, true);
    return old;
}

}  // namespace platform
