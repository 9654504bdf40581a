// The embedded web view and the document address of another program's browser window over COM.
#include "platform/WebView.h"

#include <windows.h>
#include <ole2.h>
#include <mshtml.h>

namespace platform {
namespace {

// {332C4425-26CB-11D0-B483-00C04FD90119}
const IID kIidHtmlDocument2 = {0x332C4425, 0x26CB, 0x11D0, {0xB4, 0x83, 0x00, 0xC0, 0x4F, 0xD9, 0x01, 0x19}};

using ObjectFromLresultFunction = HRESULT(WINAPI*)(LRESULT, REFIID, WPARAM, void**);

// COM for this thread, in the single-threaded apartment the UI thread uses; left initialised, as
// the program's own start-up leaves it.
bool EnsureCom() {
    const HRESULT result = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
    return SUCCEEDED(result) || result == RPC_E_CHANGED_MODE;
}

}  // namespace

std::unique_ptr<WebView> CreateWebView(NativeWnd) {
    // The browser control is not hosted on this system yet: the caller always gets no view and
    // opens the page with the shell, as it does where the HTML engine is missing.
    return nullptr;
}

std::wstring DocumentAddressOfWindow(NativeWnd browserWindow) {
    HWND wnd = reinterpret_cast<HWND>(browserWindow);
    if (!wnd || !IsWindow(wnd)) return std::wstring();
    const UINT message = RegisterWindowMessageW(L"WM_HTML_GETOBJECT");
    if (!message) return std::wstring();
    DWORD_PTR answer = 0;
    if (!SendMessageTimeoutW(wnd, message, 0, 0, SMTO_ABORTIFHUNG, 1000, &answer) || !answer) return std::wstring();
    // OLEACC is loaded only when a browser window actually answered.
    HMODULE oleacc = LoadLibraryW(L"OLEACC.DLL");
    if (!oleacc) return std::wstring();
    std::wstring url;
    auto objectFromLresult =
        reinterpret_cast<ObjectFromLresultFunction>(reinterpret_cast<void*>(GetProcAddress(oleacc, "ObjectFromLresult")));
    IHTMLDocument2* document = nullptr;
    if (objectFromLresult && EnsureCom() &&
        SUCCEEDED(objectFromLresult(static_cast<LRESULT>(answer), kIidHtmlDocument2, 0, reinterpret_cast<void**>(&document))) &&
        document) {
        BSTR address = nullptr;
        if (SUCCEEDED(document->get_URL(&address)) && address) {
            url.assign(address, SysStringLen(address));
            SysFreeString(address);
        }
        document->Release();
    }
    FreeLibrary(oleacc);
    return url;
}

}  // namespace platform
