// The controls of one window: the tree, input routing, focus, hover, notifications and fonts.
#pragma once

#include "uikit/Canvas.h"
#include "uikit/Control.h"
#include "uikit/Event.h"
#include "uikit/HeadlessCanvas.h"
#include "platform/Types.h"

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace uikit {

class ControlHost {
public:
    using NotifyListener = std::function<void(Notification&)>;

    ControlHost();
    ~ControlHost();
    ControlHost(const ControlHost&) = delete;
    ControlHost& operator=(const ControlHost&) = delete;

    // The tree. Setting a root attaches it; the host owns it.
    void SetRoot(std::unique_ptr<Control> root);
    Control* Root() const { return m_root.get(); }
    // First control in tree order with this name, or null (names are not required to be unique).
    Control* FindControl(const std::wstring& name) const;
    template <class T>
    T* Find(const std::wstring& name) const { return dynamic_cast<T*>(FindControl(name)); }

    // Layout happens on demand: before input is routed, before painting, or when asked.
    void SetClientSize(Size size);
    Size ClientSize() const { return m_clientSize; }
    void NeedLayout() { m_layoutDirty = true; }
    void EnsureLayout();
    Control* ControlAt(Point pt);

    // Mouse input in client coordinates.
    void MouseMove(Point pt, unsigned modifiers = 0);
    void MouseLeaveWindow();
    void ButtonDown(Point pt, unsigned modifiers = 0);
    void ButtonUp(Point pt, unsigned modifiers = 0);
    void DoubleClick(Point pt, unsigned modifiers = 0);
    void RightButtonDown(Point pt, unsigned modifiers = 0);
    void RightButtonUp(Point pt, unsigned modifiers = 0);
    void Wheel(Point pt, int delta, unsigned modifiers = 0);
    // Keyboard input goes to the focused control; false when no control took it.
    bool KeyDown(int key, unsigned modifiers = 0);
    bool KeyUp(int key, unsigned modifiers = 0);
    bool Char(wchar_t ch);

    void SetFocus(Control* control);
    Control* Focus() const { return m_focus; }
    // Moves the focus to the next (or previous) control that takes it, in tree order, skipping
    // hidden, disabled and unplaced ones and wrapping at the ends (Tab and Shift+Tab). False when
    // no control takes the focus.
    bool MoveFocus(bool forward);
    // Told of every change of focus (the window's native input follows it).
    void SetFocusHook(std::function<void()> hook) { m_focusHook = std::move(hook); }
    // The innermost control under the pointer, or null.
    Control* Hot() const { return m_hoverChain.empty() ? nullptr : m_hoverChain.back(); }
    // Hover follows what is now under the resting pointer (after content scrolled under it).
    void RefreshHover();

    // Notifications: the sender's own handlers run first, then the window's listener.
    void SetNotifyListener(NotifyListener listener) { m_listener = std::move(listener); }
    void SendNotify(Notification& notification);

    // Fonts of the skin; id -1 (and any unknown id) is the default font.
    void AddFont(int id, const FontSpec& font, bool isDefault);
    FontSpec Font(int id) const;
    // The canvas that measures text (and paints, for Paint without an argument).
    void SetCanvas(Canvas* canvas) { m_canvas = canvas ? canvas : &m_headless; }
    Canvas& GetCanvas() const { return *m_canvas; }
    Size MeasureText(const std::wstring& text, int font) const;
    void Paint(Canvas& canvas);

    // Attribute lists applied to every element of a class before its own attributes.
    void SetDefaultAttributes(const std::wstring& className, const std::wstring& list);
    const std::wstring* DefaultAttributes(const std::wstring& className) const;
    // Folder against which image files are resolved (ends in a separator, or empty).
    void SetResourcePath(const std::wstring& path) { m_resourcePath = path; }
    const std::wstring& ResourcePath() const { return m_resourcePath; }
    // An image file of the skin as the canvas opens it: against the resource folder, unless the
    // program named a file of its own by its full path (such as a picture of the knowledge base).
    std::wstring ResolveImage(const std::wstring& file) const {
        const bool full = (!file.empty() && (file[0] == L'/' || file[0] == L'\\')) || (file.size() > 1 && file[1] == L':');
        return full ? file : m_resourcePath + file;
    }

    // Plain-text clipboard used by edits; unset means no clipboard.
    void SetClipboard(std::function<std::wstring()> read, std::function<void(const std::wstring&)> write);
    bool HasClipboard() const { return static_cast<bool>(m_clipboardRead); }
    std::wstring ReadClipboard() const { return m_clipboardRead ? m_clipboardRead() : std::wstring(); }
    void WriteClipboard(const std::wstring& text) const { if (m_clipboardWrite) m_clipboardWrite(text); }

    // The native window showing these controls (kNoWindow when there is none).
    void SetNativeWindow(platform::NativeWnd wnd) { m_nativeWindow = wnd; }
    platform::NativeWnd NativeWindow() const { return m_nativeWindow; }

    // Repaint request, forwarded to the native window when one is attached.
    void SetInvalidateHook(std::function<void()> hook) { m_invalidate = std::move(hook); }
    void Invalidate() const { if (m_invalidate) m_invalidate(); }

    // Every control visited in tree order (depth first, parents before children).
    void ForEachControl(const std::function<void(Control&)>& visit) const;
    // What is on screen, one line per control in tree order, indented two spaces a level: kind,
    // "name", [left,top,right,bottom], hidden / disabled / focused when so, then the text
    // (control characters escaped, long texts cut); a virtual list adds its row count and selection.
    //   VerticalLayout "root" [0,0,400,600]
    //     Button "okbtn" [300,550,380,590] disabled text="确定"
    std::wstring DumpTree() const;

    // Called by controls leaving the tree: drops every reference the host keeps to them.
    void Forget(Control* control);
    // Takes a removed control; destroys it at once, or after the event being handled when a
    // handler removes a control (possibly the sender) while it is still on the call stack.
    void Discard(std::unique_ptr<Control> control);

private:
    class Busy;
    void UpdateHover(Point pt);
    void DispatchMouse(EventType type, Control* target, Point pt, unsigned modifiers, int delta = 0);
    bool DispatchKey(EventType type, int key, wchar_t ch, unsigned modifiers);

    std::unique_ptr<Control> m_root;
    Size m_clientSize;
    bool m_layoutDirty = true;
    std::vector<Control*> m_hoverChain;
    Point m_pointer;              // where the pointer was last seen in the window
    bool m_pointerInside = false;
    Control* m_focus = nullptr;
    Control* m_captured = nullptr;
    NotifyListener m_listener;
    std::map<int, FontSpec> m_fonts;
    FontSpec m_defaultFont;
    HeadlessCanvas m_headless;
    Canvas* m_canvas = &m_headless;
    std::map<std::wstring, std::wstring> m_defaults;
    std::wstring m_resourcePath;
    std::function<std::wstring()> m_clipboardRead;
    std::function<void(const std::wstring&)> m_clipboardWrite;
    std::function<void()> m_invalidate;
    std::function<void()> m_focusHook;
    platform::NativeWnd m_nativeWindow = platform::kNoWindow;
    int m_busy = 0;
    std::vector<std::unique_ptr<Control>> m_graveyard;
};

}  // namespace uikit
