// The program's call into a page's script.
#include "ui/CallScript.h"

#include "platform/MessageBox.h"
#include "uikit/ControlHost.h"
#include "uikit/WebBrowser.h"

namespace ui {

platform::ScriptValue CallScript(uikit::WebBrowser& browser, const std::wstring& name,
                                 const std::vector<std::wstring>& args) {
    // The first argument goes into the first slot of the call's argument array, which a script
    // engine reads as the last argument: the page sees them reversed.
    const std::vector<std::wstring> reversed(args.rbegin(), args.rend());
    const platform::PageCallResult call = browser.CallFunction(name, reversed);
    switch (call.status) {
        case platform::PageCallStatus::Ok:
            return call.value;
        case platform::PageCallStatus::NoDocument:
            return platform::ScriptValue::Text(L"初始化IE htmlDocument 失败，建议升级IE浏览器");
        case platform::PageCallStatus::NoScript:
            return platform::ScriptValue::Text(L"初始化IE JavaScript 失败，建议升级IE浏览器");
        case platform::PageCallStatus::NoFunction:
            return platform::ScriptValue::Text(L"获取函数" + name + L"失败");
        case platform::PageCallStatus::Failed:
            break;
    }
    const platform::NativeWnd owner = browser.Host() ? browser.Host()->NativeWindow() : platform::kNoWindow;
    platform::ShowMessageBox(owner, L"执行函数" + name + L"失败", L"Quorvin", platform::MsgIcon::None);
    return platform::ScriptValue();
}

}  // namespace ui
