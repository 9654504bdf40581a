// The page's external object as COM sees it, and the conversions between script values and VARIANTs
// that both directions of the web view's script bridge use.
#pragma once

#include "platform/WebView.h"

#include <windows.h>
#include <oleauto.h>

namespace platform::win32 {

// window.external for a hosted page: the page's external.Name(a, b) arrives as GetIDsOfNames("Name"),
// answered by the target's dispatch ids, and Invoke with the arguments last first, which reaches the
// target's Invoke first argument first.
class ExternalDispatch final : public IDispatch {
public:
    // A new object holding one reference, for the caller to Release.
    static ExternalDispatch* Create();
    // The methods' owner; nullptr: every call fails as an unknown name.
    void SetTarget(ScriptExternal* target) { m_target = target; }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** object) override;
    ULONG STDMETHODCALLTYPE AddRef() override;
    ULONG STDMETHODCALLTYPE Release() override;
    HRESULT STDMETHODCALLTYPE GetTypeInfoCount(UINT* count) override;
    HRESULT STDMETHODCALLTYPE GetTypeInfo(UINT, LCID, ITypeInfo** info) override;
    HRESULT STDMETHODCALLTYPE GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) override;
    HRESULT STDMETHODCALLTYPE Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                     EXCEPINFO*, UINT* argumentError) override;

private:
    ExternalDispatch() = default;
    ~ExternalDispatch() = default;

    LONG m_references = 1;
    ScriptExternal* m_target = nullptr;
};

// A script value from a VARIANT; false when the VARIANT holds nothing a script value can carry.
bool ScriptValueFromVariant(const VARIANT& variant, ScriptValue& value);
// `value` into an initialised, empty VARIANT.
void VariantFromScriptValue(const ScriptValue& value, VARIANT& variant);

}  // namespace platform::win32
