// The base of every skinned window.
#include "uikit/SkinWindow.h"

#include "platform/Clipboard.h"
#include "platform/FileSystem.h"
#include "platform/Input.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/MessageLoop.h"
#include "platform/Screen.h"
#include "platform/Timer.h"
#include "platform/Window.h"
#include "uikit/Button.h"
#include "uikit/Edit.h"
#include "uikit/Event.h"
#include "uikit/WebBrowser.h"
#include "uikit/WindowCanvas.h"

#include <algorithm>
#include <map>

namespace uikit {

// What the native window and a running modal loop share with the object: they may outlive it
// (a window class may delete itself in OnFinalMessage while its modal loop is still on the stack).
struct SkinWindow::Life {
    // Cleared by the destructor; the window procedure then falls back to the default procedure.
    SkinWindow* owner = nullptr;
    // Set when the final destroy message arrives; it ends ShowModal's loop.
    bool destroyed = false;
    // The close code from the close message, returned by ShowModal.
    int result = 0;
};

namespace {

// Skinned windows by native handle (UI thread only).
std::map<platform::NativeWnd, SkinWindow*>& Registry() {
    // Entries are added in AttachTree and removed at the final destroy message or in the
    // destructor.
    static std::map<platform::NativeWnd, SkinWindow*> windows;
    return windows;
}

// Turns the other separator into the native one: with '\\' native, "skins/main.xml" becomes
// "skins\\main.xml".
std::wstring WithNativeSeparators(std::wstring path) {
    wchar_t sep = platform::PathSeparator();
    std::replace(path.begin(), path.end(), sep == L'/' ? L'\\' : L'/', sep);
    return path;
}

std::wstring& ResourceRootOverride() {
    static std::wstring root;
    return root;
}

Point ClientPoint(platform::LParam lParam) { return {platform::PointX(lParam), platform::PointY(lParam)}; }

}  // namespace

SkinWindow::SkinWindow() : m_life(std::make_shared<Life>()) { m_life->owner = this; }

// owner is cleared first, so any message the native destroy below delivers goes to the default
// procedure instead of an object being torn down. The focus hook captures this, so it is dropped
// too.
SkinWindow::~SkinWindow() {
    m_life->owner = nullptr;
    m_host.SetFocusHook(nullptr);
    if (m_wnd != platform::kNoWindow) Registry().erase(m_wnd);
    if (m_wnd != platform::kNoWindow && platform::IsWindow(m_wnd)) platform::DestroyNativeWindow(m_wnd);
}

SkinWindow* SkinWindow::FromHandle(platform::NativeWnd wnd) {
    auto it = Registry().find(wnd);
    return it == Registry().end() ? nullptr : it->second;
}

// The root is shared by all windows. A separator is appended when missing, and an empty directory
// brings back the program directory.
void SkinWindow::SetResourceRoot(const std::wstring& directory) {
    std::wstring root = directory;
    if (!root.empty() && root.back() != L'\\' && root.back() != L'/') root += platform::PathSeparator();
    ResourceRootOverride() = root;
}

std::wstring SkinWindow::ResourceRoot() {
    return ResourceRootOverride().empty() ? platform::ProgramDirectory() : ResourceRootOverride();
}

// The folder is joined with '\\' and then converted: root "/app/", folder "skins" and file
// "main.xml" give "/app/skins/main.xml" where '/' is native.
std::wstring SkinWindow::SkinPath() const {
    std::wstring folder = GetSkinFolder();
    if (!folder.empty() && folder.back() != L'\\' && folder.back() != L'/') folder += L'\\';
    return WithNativeSeparators(ResourceRoot() + folder + GetSkinFile());
}

// The skin is built before the native window exists. On failure no window is made, and m_skinError
// holds the reason. This window itself serves as the builder's control factory.
platform::NativeWnd SkinWindow::Create(platform::NativeWnd parent, const std::wstring& title, std::uint32_t style,
                                       std::uint32_t exStyle, const platform::Rect& rect) {
    m_skinError.clear();
    SkinBuilder builder(m_host, this);
    m_skin = BuildSkin(builder);
    if (!m_skin.Ok()) {
        m_skinError = m_skin.error;
        return platform::kNoWindow;
    }
    for (const auto& [name, value] : m_skin.windowAttributes) {
        // A default button set in code before Create wins over the skin's.
        if (name == L"defaultbutton" && m_defaultButton.empty()) m_defaultButton = value;
    }
    std::wstring path = SkinPath();
    // The resource path is the skin path up to and including its last separator. With no
    // separator, npos + 1 wraps to 0 and the path is empty.
    m_host.SetResourcePath(path.substr(0, path.find_last_of(platform::PathSeparator()) + 1));
    m_host.SetClipboard([] { return platform::GetClipboardText(); },
                        [this](const std::wstring& text) {
                            if (!platform::OpenClipboard(m_wnd)) return;
                            platform::EmptyClipboard();
                            platform::SetClipboardText(text);
                            platform::CloseClipboard();
                        });

    platform::WindowSpec spec;
    spec.className = GetWindowClassName();
    spec.title = title;
    spec.rect = rect;
    // An empty rect means the skin's size, placed at 0,0.
    if (rect.IsEmpty()) spec.rect = {0, 0, m_skin.windowSize.cx, m_skin.windowSize.cy};
    spec.parent = parent;
    // The skin draws the window's caption and frame itself: a system caption or sizing frame would
    // take room from the skin (a 32-pixel bar would lose most of its height to it).
    spec.style = style & ~(platform::kWsCaption | platform::kWsThickFrame);
    spec.exStyle = exStyle;
    // The procedure holds the shared Life, not this, so it stays valid for messages that arrive
    // after the object is gone.
    std::shared_ptr<Life> life = m_life;
    spec.proc = [life](platform::NativeWnd wnd, platform::MessageId message, platform::WParam wParam,
                       platform::LParam lParam) -> platform::LResult {
        if (!life->owner) return platform::DefaultWindowProc(wnd, message, wParam, lParam);
        return life->owner->Dispatch(wnd, message, wParam, lParam);
    };
    // Reset so that a flag or code left by an earlier window does not end a new modal loop at
    // once.
    m_life->destroyed = false;
    m_life->result = 0;
    return platform::CreateNativeWindow(spec);
}

// Runs on the create message. The skin root moves into the host, leaving m_skin.root empty.
// Notifications go through Life and are dropped once the object is gone or the window is
// destroyed. Browsers navigate only after the whole tree is attached.
void SkinWindow::AttachTree(platform::NativeWnd wnd) {
    m_wnd = wnd;
    Registry()[wnd] = this;
    m_host.SetNativeWindow(wnd);
    m_canvas = CreateWindowCanvas(wnd);
    m_host.SetCanvas(m_canvas.get());
    m_host.SetInvalidateHook([wnd] { InvalidateWindow(wnd); });
    m_host.SetFocusHook([this, wnd] { FocusNativeInput(wnd, m_host); });
    m_host.SetRoot(std::move(m_skin.root));
    platform::Rect client = platform::ClientRect(wnd);
    m_host.SetClientSize({client.Width(), client.Height()});
    m_host.SetNotifyListener([life = m_life](Notification& n) {
        if (life->owner && !life->destroyed) life->owner->Notify(n);
    });
    m_host.ForEachControl([](Control& c) {
        if (auto* browser = dynamic_cast<WebBrowser*>(&c)) browser->NavigateHomePage();
    });
}

// The final destroy message unregisters the handle and detaches every hook, the tree and the
// canvas before OnFinalMessage. The local copy of Life keeps it alive if that call deletes the
// object, and m_wnd is reset so later calls become no-ops.
platform::LResult SkinWindow::Dispatch(platform::NativeWnd wnd, platform::MessageId message, platform::WParam wParam,
                                       platform::LParam lParam) {
    if (message == platform::kWmCreate) {
        AttachTree(wnd);
        InitWindow();
        return 0;
    }
    if (message == platform::kWmNcDestroy) {
        std::shared_ptr<Life> life = m_life;
        life->destroyed = true;
        Registry().erase(wnd);
        m_wnd = platform::kNoWindow;
        m_host.SetNativeWindow(platform::kNoWindow);
        m_host.SetInvalidateHook(nullptr);
        m_host.SetFocusHook(nullptr);
        m_host.SetRoot(nullptr);
        m_host.SetCanvas(nullptr);
        m_canvas.reset();
        OnFinalMessage(wnd);  // may delete this
        return 0;
    }
    return HandleMessage(message, wParam, lParam);
}

unsigned SkinWindow::HeldModifiers() {
    platform::KeyboardState keys{};
    if (!platform::GetKeyboardState(keys)) return 0;
    return platform::ModifiersOf(keys);
}

platform::LResult SkinWindow::HandleCustomMessage(platform::MessageId, platform::WParam, platform::LParam, bool& handled) {
    handled = false;
    return 0;
}

// Escape closes with code 2; Return is left to the default button.
bool SkinWindow::ResponseDefaultKeyEvent(int key) {
    if (key != kKeyEscape) return false;
    Close(2);
    return true;
}

// Tab without Ctrl or Alt moves focus, backwards with Shift. ResponseDefaultKeyEvent may be
// overridden and may destroy the window or the object, so Life is checked before anything else is
// touched.
void SkinWindow::KeyDown(int key) {
    std::shared_ptr<Life> life = m_life;
    unsigned mods = HeldModifiers();
    if (key == kKeyTab && !(mods & (kModCtrl | kModAlt))) {
        m_host.MoveFocus(!(mods & kModShift));
        return;
    }
    if ((key == kKeyReturn || key == kKeyEscape) && ResponseDefaultKeyEvent(key)) return;
    if (!life->owner || life->destroyed) return;
    if (key == kKeyReturn && PressDefaultButton()) return;
    m_host.KeyDown(key, mods);
}

void SkinWindow::MenuChosen(platform::LParam lParam) {
    // The number came through the message queue: it is only trusted as a control of this window.
    Control* chosen = nullptr;
    // Each control's address is compared with the number; when nothing matches, nothing is
    // notified.
    m_host.ForEachControl([&](Control& c) {
        if (reinterpret_cast<platform::LParam>(&c) == lParam) chosen = &c;
    });
    if (chosen) chosen->Notify(kNotifyMenu, 0, 0, chosen->UserData());
}

// Return is left to a focused Edit that wants it. The named button must also be shown and enabled
// along its tree.
bool SkinWindow::PressDefaultButton() {
    if (m_defaultButton.empty()) return false;
    auto* edit = dynamic_cast<Edit*>(m_host.Focus());
    if (edit && edit->WantsReturn()) return false;
    auto* button = m_host.Find<Button>(m_defaultButton);
    if (!button || !button->IsShown() || !button->IsEnabledInTree()) return false;
    button->Activate();
    return true;
}

// Order: the class's own handler first, then the native-message handler given the window
// attributes, then the built-in cases below.
platform::LResult SkinWindow::HandleMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
    std::shared_ptr<Life> life = m_life;
    bool handled = false;
    platform::LResult result = HandleCustomMessage(message, wParam, lParam, handled);
    // The handler may have destroyed the window, or the object with it.
    if (handled || !life->owner || life->destroyed) return result;
    if (HandleNativeMessage(m_wnd, m_host, m_skin.windowAttributes, message, wParam, lParam, result)) return result;
    switch (message) {
    case platform::kWmSize:
        m_host.SetClientSize({platform::LowWord(static_cast<std::uintptr_t>(lParam)),
                              platform::HighWord(static_cast<std::uintptr_t>(lParam))});
        return 0;
    case platform::kWmMouseMove:
        m_host.MouseMove(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmMouseLeave:
        m_host.MouseLeaveWindow();
        return 0;
    case platform::kWmLButtonDown:
        m_host.ButtonDown(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmLButtonUp:
        m_host.ButtonUp(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmLButtonDblClk:
        m_host.DoubleClick(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmRButtonDown:
        m_host.RightButtonDown(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmRButtonUp:
        m_host.RightButtonUp(ClientPoint(lParam), HeldModifiers());
        return 0;
    case platform::kWmMouseWheel: {
        platform::Point screen{platform::PointX(lParam), platform::PointY(lParam)};
        // The wheel delta is the signed high word, so 0xFF88 gives -120, not 65416. The position
        // arrives in screen coordinates.
        int delta = static_cast<std::int16_t>(platform::HighWord(wParam));
        m_host.Wheel(platform::ScreenToClient(m_wnd, screen), delta, HeldModifiers());
        return 0;
    }
    case platform::kWmKeyDown:
        KeyDown(static_cast<int>(wParam));
        return 0;
    case platform::kWmKeyUp:
        m_host.KeyUp(static_cast<int>(wParam), HeldModifiers());
        return 0;
    case platform::kWmChar:
        m_host.Char(static_cast<wchar_t>(wParam));
        return 0;
    case platform::kWmPaint:
        if (m_canvas) PaintWindow(m_wnd, m_host, *m_canvas);
        return 0;
    case platform::kWmMenuChosen:
        MenuChosen(lParam);
        return 0;
    case platform::kWmClose:
        // The code in wParam is kept for ShowModal. Close posts it, and a close message from
        // elsewhere with wParam 0 yields 0.
        m_life->result = static_cast<int>(wParam);
        platform::DestroyNativeWindow(m_wnd);
        return 0;
    default:
        return platform::DefaultWindowProc(m_wnd, message, wParam, lParam);
    }
}

namespace {

// Gives the owner back its input when the modal loop ends, also when it ends by an exception.
class OwnerDisabled {
public:
    // Only an owner that was enabled gets disabled, so the destructor re-enables just what it
    // disabled and skips an owner that no longer exists.
    explicit OwnerDisabled(platform::NativeWnd owner)
        : m_owner(owner), m_disabled(owner != platform::kNoWindow && platform::IsWindowEnabled(owner)) {
        if (m_disabled) platform::EnableWindow(m_owner, false);
    }
    ~OwnerDisabled() {
        if (!m_disabled || !platform::IsWindow(m_owner)) return;
        platform::EnableWindow(m_owner, true);
        platform::SetForegroundWindow(m_owner);
    }
    OwnerDisabled(const OwnerDisabled&) = delete;
    OwnerDisabled& operator=(const OwnerDisabled&) = delete;

private:
    platform::NativeWnd m_owner;
    bool m_disabled;
};

}  // namespace

// Returns -1 without a window. Locals are destroyed in reverse order, so m_modal is cleared before
// the owner is enabled again. The result is read through Life because the object may be deleted
// while the loop runs. A window destroyed without a close message returns 0.
int SkinWindow::ShowModal() {
    if (m_wnd == platform::kNoWindow) return -1;
    std::shared_ptr<Life> life = m_life;
    platform::NativeWnd wnd = m_wnd;
    OwnerDisabled owner(platform::OwnerWindow(wnd));
    if (!platform::IsWindowVisible(wnd)) platform::ShowNativeWindow(wnd, platform::ShowCommand::ShowNormal);
    m_modal = true;
    struct ModalFlag {
        std::shared_ptr<Life> life;
        // The object may be gone by now (deleted in OnFinalMessage): touch only what `life` says.
        ~ModalFlag() {
            if (life->owner) life->owner->m_modal = false;
        }
    } flag{life};
    platform::RunModalLoop([life] { return life->destroyed; });
    return life->result;
}

// The message is posted, so the window still exists when this returns; without a window it does
// nothing.
void SkinWindow::Close(int result) {
    if (m_wnd != platform::kNoWindow) platform::PostWindowMessage(m_wnd, platform::kWmClose, static_cast<platform::WParam>(result));
}

// The window is centred over a visible owner, otherwise over the work area, then pushed inside the
// work area. Example: work area 0..1920, window 800 wide, owner left -200 and width 600 give x =
// -300, which is clamped to 0.
void SkinWindow::CenterWindow() {
    if (m_wnd == platform::kNoWindow) return;
    platform::Rect window = platform::WindowRect(m_wnd);
    platform::Rect work = platform::WorkArea();
    platform::Rect area = work;
    platform::NativeWnd owner = platform::OwnerWindow(m_wnd);
    if (owner != platform::kNoWindow && platform::IsWindowVisible(owner)) {
        platform::Rect ownerRect = platform::WindowRect(owner);
        if (!ownerRect.IsEmpty()) area = ownerRect;
    }
    int x = area.left + (area.Width() - window.Width()) / 2;
    int y = area.top + (area.Height() - window.Height()) / 2;
    x = std::max(work.left, std::min(x, work.right - window.Width()));
    y = std::max(work.top, std::min(y, work.bottom - window.Height()));
    platform::SetWindowPos(m_wnd, platform::kNoWindow, x, y, 0, 0,
                           platform::kSwpNoSize | platform::kSwpNoZOrder | platform::kSwpNoActivate);
}

void SkinWindow::ShowWindow(bool show, bool activate) {
    if (m_wnd == platform::kNoWindow) return;
    platform::ShowCommand command = !show ? platform::ShowCommand::Hide
                                          : (activate ? platform::ShowCommand::ShowNormal : platform::ShowCommand::ShowNoActivate);
    platform::ShowNativeWindow(m_wnd, command);
}

// Width and height become the right and bottom edges.
bool SkinWindow::MoveWindow(int x, int y, int width, int height) {
    return m_wnd != platform::kNoWindow && platform::MoveWindow(m_wnd, {x, y, x + width, y + height});
}

// Like the calls below, this returns false, or 0, when there is no window.
bool SkinWindow::SetTimer(std::uintptr_t id, std::uint32_t elapseMs) {
    return m_wnd != platform::kNoWindow && platform::SetTimer(m_wnd, id, elapseMs);
}

bool SkinWindow::KillTimer(std::uintptr_t id) { return m_wnd != platform::kNoWindow && platform::KillTimer(m_wnd, id); }

bool SkinWindow::PostMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
    return m_wnd != platform::kNoWindow && platform::PostWindowMessage(m_wnd, message, wParam, lParam);
}

platform::LResult SkinWindow::SendMessage(platform::MessageId message, platform::WParam wParam, platform::LParam lParam) {
    return m_wnd == platform::kNoWindow ? 0 : platform::SendWindowMessage(m_wnd, message, wParam, lParam);
}

}  // namespace uikit
