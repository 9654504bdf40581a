// Skinned pop-up menus.
#include "ui/CMenuWnd.h"

#include "platform/CodePage.h"
#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "platform/Screen.h"
#include "platform/Window.h"
#include "uikit/ControlHost.h"
#include "uikit/Event.h"

#include <algorithm>

// A function-local static, so it is built on the first call and then shared by every menu window.
// Each window adds itself in Init and removes itself again on the failure paths there.
ContextMenuObserver& MenuObserver() {
    static ContextMenuObserver observer;
    return observer;
}

// --- CMenuElementUI ------------------------------------------------------------------------------

void CMenuElementUI::SetChecked(bool checked) {
    // Returning early here skips a repaint when the state does not change.
    if (m_checked == checked) return;
    m_checked = checked;
    Invalidate();
}

bool CMenuElementUI::HasSubMenu() const {
    // While the sub-menu entries are lent out, they are no longer children of this entry, so the
    // count in m_lent stands in for them.
    if (m_lent > 0) return true;
    for (int i = 0; i < Count(); ++i) {
        if (dynamic_cast<CMenuElementUI*>(ItemAt(i))) return true;
    }
    return false;
}

void CMenuElementUI::SetAttribute(const std::wstring& name, const std::wstring& value) {
    // Only the exact text "true" ticks the entry. The attribute is still passed on so that the
    // base class handles it as well.
    if (name == L"checked") m_checked = value == L"true";
    uikit::ListElement::SetAttribute(name, value);
}

bool CMenuElementUI::AddChild(std::unique_ptr<uikit::Control> child) {
    // Sub-menu entries are shown only in the sub-menu window.
    if (dynamic_cast<CMenuElementUI*>(child.get())) child->SetVisible(false);
    return uikit::ListElement::AddChild(std::move(child));
}

void CMenuElementUI::PaintStatusImage(uikit::Canvas& canvas) {
    uikit::ListElement::PaintStatusImage(canvas);
    if (m_checked) DrawImageAttr(canvas, L"checkimg");
    if (!HasSubMenu()) return;
    uikit::ImageSpec arrow = Image(L"arrowimg");
    if (arrow.IsEmpty()) return;
    // Without a "dest" the arrow sits at the right end, centred in height.
    if (!arrow.hasDest) {
        // For example, an entry 30 high gets a 16-pixel arrow at top 7, with dest {width-20, 7,
        // width-4, 23}. An entry 10 high gets a 10-pixel arrow at top 0.
        int size = std::min(16, GetRect().Height());
        int top = (GetRect().Height() - size) / 2;
        arrow.dest = {GetRect().Width() - size - 4, top, GetRect().Width() - 4, top + size};
        arrow.hasDest = true;
    }
    // The image file becomes relative to the host's resource path, but only when the entry has a
    // host.
    if (Host()) arrow.file = Host()->ResourcePath() + arrow.file;
    canvas.DrawImage(GetRect(), arrow);
}

std::vector<std::unique_ptr<uikit::Control>> CMenuElementUI::Lend() {
    // The pointers are collected before anything is released, because releasing a child while
    // walking the list by index would shift the later items and skip some of them.
    std::vector<uikit::Control*> entries;
    for (int i = 0; i < Count(); ++i) {
        if (dynamic_cast<CMenuElementUI*>(ItemAt(i))) entries.push_back(ItemAt(i));
    }
    std::vector<std::unique_ptr<uikit::Control>> lent;
    for (uikit::Control* entry : entries) {
        std::unique_ptr<uikit::Control> taken = Release(entry);
        taken->SetVisible(true);
        lent.push_back(std::move(taken));
    }
    // The number of lent entries keeps HasSubMenu and IsSubMenuOpen true while the sub-menu window
    // holds them.
    m_lent = static_cast<int>(lent.size());
    return lent;
}

void CMenuElementUI::TakeBack(std::vector<std::unique_ptr<uikit::Control>> entries) {
    m_lent = 0;
    // AddChild hides each returned entry again, because every one of them is a CMenuElementUI.
    for (auto& entry : entries) AddChild(std::move(entry));
    if (IsSelected()) {
        // The entry is deselected so that it no longer looks selected once its sub-menu has
        // closed.
        if (uikit::List* list = OwnerList()) list->SelectItem(-1, false);
    }
}

// --- CMenuUI -------------------------------------------------------------------------------------

CMenuUI::CMenuUI() { SetAttribute(L"vscrollbar", L"false"); }

// Worked example: two entries with text 40x14, text padding 5 on each side, padding 0, child
// padding 2 and inset 3. Each entry is 50 wide and 24 high, so the result is width max(56,
// FixedWidth) and height 24+24+2+6 = 56.
uikit::Size CMenuUI::ContentSize() const {
    int width = 0;
    int height = 0;
    int shown = 0;
    for (int i = 0; i < Count(); ++i) {
        const uikit::Control* item = ItemAt(i);
        // Hidden entries are skipped, and sub-menu entries held in an entry are hidden, so they
        // never add to the size.
        if (!item->IsVisible() || item->IsFloat()) continue;
        const uikit::Rect& pad = item->Padding();
        const uikit::Rect& textPad = item->TextPadding();
        uikit::Size text = Host() ? Host()->MeasureText(item->Text(), item->Font()) : uikit::Size{};
        int w = item->FixedWidth() > 0 ? item->FixedWidth() : text.cx + textPad.left + textPad.right;
        int h = item->FixedHeight() > 0 ? item->FixedHeight() : text.cy + textPad.top + textPad.bottom;
        width = std::max(width, w + pad.left + pad.right);
        height += h + pad.top + pad.bottom;
        ++shown;
    }
    if (shown > 1) height += ChildPadding() * (shown - 1);
    width = std::max(width + Inset().left + Inset().right, FixedWidth());
    return {width, height + Inset().top + Inset().bottom};
}

// --- CMenuBuilderCallback ------------------------------------------------------------------------

std::unique_ptr<uikit::Control> CMenuBuilderCallback::CreateControl(const std::wstring& elementName) {
    if (elementName == L"Menu") return std::make_unique<CMenuUI>();
    if (elementName == L"MenuElement") return std::make_unique<CMenuElementUI>();
    return nullptr;
}

// --- CMenuWnd ------------------------------------------------------------------------------------

bool CMenuWnd::Init(CMenuElementUI* parent, const std::wstring& xml, const std::wstring& type, uikit::Control* owner,
                    int x, int y) {
    // An unknown source type is rejected before any state is stored, so no window is made and no
    // receiver is registered.
    if (type != kSourceFile && type != kSourceText) return false;
    m_parent = parent;
    m_xml = xml;
    m_type = type;
    m_owner = owner;
    m_point = {x, y};
    platform::NativeWnd ownerWnd = platform::kNoWindow;
    if (parent) {
        // A sub-menu takes its owner window and its chain head from the menu window that hosts the
        // parent entry. It fails when that host is not a CMenuWnd.
        if (!parent->Host()) return false;
        ownerWnd = parent->Host()->NativeWindow();
        auto* parentMenu = dynamic_cast<CMenuWnd*>(SkinWindow::FromHandle(ownerWnd));
        if (!parentMenu) return false;
        m_ownerWnd = parentMenu->m_ownerWnd;
        m_topMenu = parentMenu->m_topMenu;
    } else if (owner && owner->Host()) {
        ownerWnd = owner->Host()->NativeWindow();
        m_ownerWnd = ownerWnd;
    }

    MenuObserver().AddReceiver(this);
    platform::NativeWnd wnd = Create(ownerWnd, L"", platform::kWsPopup | platform::kWsClipSiblings | platform::kWsClipChildren,
                                     platform::kWsExToolWindow | platform::kWsExTopmost);
    if (wnd == platform::kNoWindow || !Menu()) {
        MenuObserver().RemoveReceiver(this);
        if (wnd != platform::kNoWindow) {
            // Without a menu list there is nothing to show; the window goes, the object stays the caller's.
            m_closing = true;
            platform::DestroyNativeWindow(wnd);
        }
        return false;
    }
    // A top-level menu heads its own chain. A sub-menu copied its chain head from the parent
    // above.
    if (!parent) m_topMenu = wnd;
    // From this point on, OnFinalMessage deletes the object.
    m_open = true;
    PlaceWindow();
    ShowWindow(true, true);
    Menu()->SetFocus();
    // This keeps the owner window drawn as active while the pop-up holds the focus.
    if (m_ownerWnd != platform::kNoWindow) platform::SendWindowMessage(m_ownerWnd, platform::kWmNcActivate, 1);
    return true;
}

std::wstring CMenuWnd::GetSkinFile() const { return m_type == kSourceFile ? m_xml : std::wstring(); }

uikit::SkinResult CMenuWnd::BuildSkin(uikit::SkinBuilder& builder) {
    // Text sources are converted to UTF-8 before building. For these sources GetSkinFile returns
    // an empty name.
    if (m_type == kSourceText) return builder.BuildFromText(platform::WideToNarrow(platform::kCodePageUtf8, m_xml));
    return SkinWindow::BuildSkin(builder);
}

CMenuUI* CMenuWnd::Menu() { return dynamic_cast<CMenuUI*>(Host().Root()); }

CMenuElementUI* CMenuWnd::FindElement(const std::wstring& name) const { return Find<CMenuElementUI>(name); }

bool CMenuWnd::EnableElement(const std::wstring& name, bool enable) {
    CMenuElementUI* entry = FindElement(name);
    if (!entry) return false;
    entry->SetEnabled(enable);
    return true;
}

void CMenuWnd::InitWindow() {
    CMenuUI* menu = Menu();
    // A top-level menu keeps the entries from its skin.
    if (!menu || !m_parent) return;
    // A sub-menu keeps the skin's fonts and looks but shows the parent entry's own entries.
    menu->RemoveAll();
    // Index -1 appends, so the lent entries keep their order.
    for (auto& entry : m_parent->Lend()) menu->AddAt(std::move(entry), -1);
}

void CMenuWnd::PlaceWindow() {
    CMenuUI* menu = Menu();
    uikit::Size size = menu->ContentSize();
    platform::Rect work = platform::WorkArea();
    // The size is clamped to the work area first. For example, with a work area 0..1920 wide, a
    // point x of 1850 and a width of 200, the sum exceeds 1920, so x becomes 1650.
    int width = std::min(size.cx, work.Width());
    int height = std::min(size.cy, work.Height());
    int x = m_point.x;
    int y = m_point.y;
    if (m_parent) {
        // Beside the parent entry, its first entry level with it; on the left when the right has no room.
        platform::NativeWnd parentWnd = m_parent->Host()->NativeWindow();
        platform::Rect parentRect = platform::WindowRect(parentWnd);
        platform::Point entryTop = platform::ClientToScreen(parentWnd, {m_parent->GetRect().left, m_parent->GetRect().top});
        x = parentRect.right;
        // The inset is subtracted so that the sub-menu's first entry, not its border, lines up
        // with the parent entry.
        y = entryTop.y - menu->Inset().top;
        if (x + width > work.right) x = parentRect.left - width;
    } else {
        // Opens towards the bottom right of the point, or the other way where the screen ends.
        if (x + width > work.right) x -= width;
        if (y + height > work.bottom) y -= height;
    }
    // The final clamp keeps both kinds of menu inside the work area, even after flipping.
    x = std::max(work.left, std::min(x, work.right - width));
    y = std::max(work.top, std::min(y, work.bottom - height));
    // The window is positioned without being activated. Init gives it the focus afterwards.
    platform::SetWindowPos(GetHWND(), platform::kInsertTopmost, x, y, width, height, platform::kSwpNoActivate);
}

void CMenuWnd::Notify(uikit::Notification& notification) {
    if (notification.type != uikit::kNotifyItemClick) return;
    auto* entry = dynamic_cast<CMenuElementUI*>(notification.sender);
    if (entry) ActivateEntry(*entry);
}

void CMenuWnd::ActivateEntry(CMenuElementUI& entry) {
    // Menus that are closing, and disabled entries, ignore activation.
    if (m_closing || !entry.IsEnabledInTree()) return;
    // Another entry's sub-menu (or this one's, opened before) goes first.
    MenuObserver().Broadcast({ContextMenuParam::kCloseSubMenus, std::wstring(), GetHWND()});
    if (entry.HasSubMenu()) {
        OpenSubMenu(entry);
        return;
    }
    MenuObserver().Broadcast({ContextMenuParam::kCloseAll, entry.Name(), GetHWND()});
}

void CMenuWnd::OpenSubMenu(CMenuElementUI& entry) {
    // The sub-menu is allocated on the heap. After a successful Init it deletes itself at its
    // final message; only a failed one is deleted here. It gets no owner, and the point 0,0 is
    // unused because PlaceWindow places sub-menus beside their parent.
    auto* sub = new CMenuWnd();
    if (!sub->Init(&entry, m_xml, m_type, nullptr, 0, 0)) delete sub;
}

void CMenuWnd::Receive(const ContextMenuParam& param) {
    if (m_closing) return;
    if (param.kind == ContextMenuParam::kCloseSubMenus) {
        // Only windows whose owner chain reaches the broadcasting menu close; the broadcaster and
        // its siblings stay open.
        if (!OwnedBy(param.wnd)) return;
        m_closing = true;
        platform::DestroyNativeWindow(GetHWND());  // deletes this
        return;
    }
    if (param.kind != ContextMenuParam::kCloseAll) return;
    // The choice is reported once, by the top-level menu of the sender's chain. A focus-loss
    // broadcast carries no name, so it reports nothing.
    if (!param.name.empty() && !m_parent && InChain(param.wnd)) ReportChoice(param.name);
    CloseMenu();
}

void CMenuWnd::ReportChoice(const std::wstring& name) {
    // Sub-menus have no owner, so they never report.
    if (!m_owner || m_ownerWnd == platform::kNoWindow) return;
    SkinWindow* ownerWindow = SkinWindow::FromHandle(m_ownerWnd);
    if (!ownerWindow) return;
    // The owner's window may have dropped the control while the menu was open.
    bool present = false;
    // m_owner is only compared by address until it is found in the window's tree, so a control
    // that was dropped is never touched.
    ownerWindow->Host().ForEachControl([&](uikit::Control& c) { present = present || &c == m_owner; });
    if (!present) return;
    m_owner->SetUserData(name);
    // The message is posted, not sent, so the owner handles it after the menus have closed. The
    // control pointer travels in the LParam.
    platform::PostWindowMessage(m_ownerWnd, platform::kWmMenuChosen, 0, reinterpret_cast<platform::LParam>(m_owner));
}

void CMenuWnd::CloseMenu() {
    m_closing = true;
    // Gone from the screen at once, so that the owner has its focus back when the choice arrives.
    ShowWindow(false);
    Close(0);
}

bool CMenuWnd::InChain(platform::NativeWnd wnd) const {
    // Handles that are null or belong to a window other than a menu give false.
    auto* other = dynamic_cast<CMenuWnd*>(SkinWindow::FromHandle(wnd));
    return other && other->m_topMenu == m_topMenu;
}

bool CMenuWnd::OwnedBy(platform::NativeWnd wnd) const {
    if (wnd == platform::kNoWindow) return false;
    for (platform::NativeWnd up = platform::OwnerWindow(GetHWND()); up != platform::kNoWindow;
         up = platform::OwnerWindow(up)) {
        if (up == wnd) return true;
    }
    return false;
}

platform::LResult CMenuWnd::HandleCustomMessage(platform::MessageId message, platform::WParam wParam,
                                                platform::LParam lParam, bool& handled) {
    (void)lParam;
    handled = false;
    switch (message) {
    case platform::kWmKillFocus:
        // When the focus moves to another menu of the same chain, such as a sub-menu that has just
        // opened, nothing closes. Anywhere else, the whole chain closes without a choice.
        if (!m_closing && !InChain(static_cast<platform::NativeWnd>(wParam))) {
            MenuObserver().Broadcast({ContextMenuParam::kCloseAll, std::wstring(), GetHWND()});
        }
        return 0;
    case platform::kWmContextMenu:
    // Right clicks are swallowed so that no context menu opens over the menu.
    case platform::kWmRButtonUp:
        handled = true;
        return 0;
    case platform::kWmClose:
        // handled stays false, so the default close processing still runs.
        m_closing = true;
        return 0;
    case platform::kWmDestroy:
        m_closing = true;
        // The entries go back to the parent entry before the list is destroyed; otherwise the
        // sub-menu's list would destroy them along with itself.
        GiveBackEntries();
        return 0;
    default:
        return 0;
    }
}

void CMenuWnd::GiveBackEntries() {
    CMenuUI* menu = Menu();
    if (!m_parent || !menu) return;
    std::vector<std::unique_ptr<uikit::Control>> entries;
    while (menu->Count() > 0) entries.push_back(menu->Release(menu->ItemAt(0)));
    m_parent->TakeBack(std::move(entries));
    // Clearing the parent makes any later call return at once.
    m_parent = nullptr;
}

bool CMenuWnd::ResponseDefaultKeyEvent(int key) {
    if (key == uikit::kKeyEscape) {
        CloseMenu();
        return true;
    }
    // Return is reported as handled even when no entry is selected. Every other key falls through
    // to the default handling.
    if (key != uikit::kKeyReturn) return false;
    auto* entry = dynamic_cast<CMenuElementUI*>(Menu() ? Menu()->SelectedElement() : nullptr);
    if (entry) ActivateEntry(*entry);
    return true;
}

void CMenuWnd::OnFinalMessage(platform::NativeWnd wnd) {
    (void)wnd;
    // Only a window whose Init succeeded deletes itself. A failed Init leaves the object to its
    // caller.
    if (m_open) delete this;
}
