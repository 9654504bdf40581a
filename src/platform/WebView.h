// An embedded web view inside a window, with the script bridge both ways: the page calls the
// window's script methods through its external object, the program calls named page functions.
#pragma once

#include "platform/Types.h"

#include <memory>
#include <string>
#include <vector>

namespace platform {

// A value passed between page script and program.
struct ScriptValue {
    enum class Type { Empty, Text, Integer, Number, Boolean };
    Type type = Type::Empty;
    std::wstring text;
    long long integer = 0;
    double number = 0;
    bool boolean = false;

    static ScriptValue Text(const std::wstring& value) { ScriptValue v; v.type = Type::Text; v.text = value; return v; }
    static ScriptValue Integer(long long value) { ScriptValue v; v.type = Type::Integer; v.integer = value; return v; }
    static ScriptValue Number(double value) { ScriptValue v; v.type = Type::Number; v.number = value; return v; }
    static ScriptValue Boolean(bool value) { ScriptValue v; v.type = Type::Boolean; v.boolean = value; return v; }
};

// How a page's call into the program ended; the page sees the failures as script errors.
enum class ScriptCallStatus { Ok, UnknownName, BadParamCount, TypeMismatch, NoNamedArgs, MemberNotFound };

// The window's script methods, reached by the page as its external object: the page asks for a
// method's dispatch id by name, then calls the method by that id.
class ScriptExternal {
public:
    virtual ~ScriptExternal() = default;
    // The dispatch id of the method called `name`; UnknownName when there is none.
    virtual ScriptCallStatus GetIdOfName(const std::wstring& name, long& id) = 0;
    // Calls method `id` with the page's arguments, first argument first; `namedArgs` of them were
    // passed by name.
    virtual ScriptCallStatus Invoke(long id, const std::vector<ScriptValue>& args, unsigned namedArgs,
                                    ScriptValue& result) = 0;

    // What a page's external.Name(a, b) does: the id of the name, then the call with those arguments.
    ScriptCallStatus CallMethod(const std::wstring& name, const std::vector<ScriptValue>& args, ScriptValue& result) {
        long id = 0;
        const ScriptCallStatus found = GetIdOfName(name, id);
        if (found != ScriptCallStatus::Ok) return found;
        return Invoke(id, args, 0, result);
    }
};

// What the web view tells its window.
class WebViewListener {
public:
    virtual ~WebViewListener() = default;
    // The top-level document of `url` has finished loading.
    virtual void OnDocumentComplete(const std::wstring& url) = 0;
};

// How the program's call into a page ended.
enum class PageCallStatus { Ok, NoDocument, NoScript, NoFunction, Failed };

struct PageCallResult {
    PageCallStatus status = PageCallStatus::Ok;
    ScriptValue value;
};

class WebView {
public:
    virtual ~WebView() = default;
    virtual bool Navigate(const std::wstring& url) = 0;
    // The address of the document shown (or being loaded); empty before the first navigation.
    virtual std::wstring Url() const = 0;
    virtual void SetExternal(ScriptExternal* external) = 0;
    virtual void SetListener(WebViewListener* listener) = 0;
    // Host options: no 3-D border around the page; no scroll bars.
    virtual void SetHostOptions(bool noBorder, bool noScrollBars) = 0;
    // Position inside the host window's client area, and visibility.
    virtual void SetBounds(const Rect& rect) = 0;
    virtual void Show(bool visible) = 0;
    // Calls the page's global function with text arguments, first argument first.
    virtual PageCallResult CallFunction(const std::wstring& name, const std::vector<std::wstring>& args) = 0;
};

// A web view inside `host`, filling its client area until SetBounds; nullptr when no browser engine
// can be hosted (no HTML engine on the system, or the browser control cannot be activated), and the
// caller then opens the page with OpenWithShell.
std::unique_ptr<WebView> CreateWebView(NativeWnd host);

// The address of the document shown by another program's browser window (the window that draws
// the page); empty when it has none or cannot be reached.
std::wstring DocumentAddressOfWindow(NativeWnd browserWindow);

}  // namespace platform
