// The page's external object over IDispatch and the VARIANT conversions of the script bridge.
#include "platform/win32/Win32ScriptExternal.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace platform::win32 {
namespace {

// Maps the target's status to the HRESULT an IDispatch caller expects. A value outside the
// enumeration becomes E_FAIL.
HRESULT ResultOf(ScriptCallStatus status) {
    switch (status) {
        case ScriptCallStatus::Ok: return S_OK;
        case ScriptCallStatus::UnknownName: return DISP_E_UNKNOWNNAME;
        case ScriptCallStatus::BadParamCount: return DISP_E_BADPARAMCOUNT;
        case ScriptCallStatus::TypeMismatch: return DISP_E_TYPEMISMATCH;
        case ScriptCallStatus::NoNamedArgs: return DISP_E_NONAMEDARGS;
        case ScriptCallStatus::MemberNotFound: return DISP_E_MEMBERNOTFOUND;
    }
    return E_FAIL;
}

// `variant` changed to `type`; false when it cannot be.
bool Converted(const VARIANT& variant, VARTYPE type, VARIANT& converted) {
    // The destination is initialised so that VariantChangeType gets a valid, empty VARIANT to
    // write into.
    VariantInit(&converted);
    return SUCCEEDED(VariantChangeType(&converted, const_cast<VARIANT*>(&variant), 0, type));
}

}  // namespace

bool ScriptValueFromVariant(const VARIANT& variant, ScriptValue& value) {
    // Script engines may pass an argument by reference to their own variable.
    if (V_VT(&variant) == (VT_BYREF | VT_VARIANT)) {
        // A null reference fails the conversion. Otherwise the referenced VARIANT is converted in
        // its place, one level of reference per call.
        return V_VARIANTREF(&variant) && ScriptValueFromVariant(*V_VARIANTREF(&variant), value);
    }
    VARIANT converted;
    switch (V_VT(&variant)) {
        case VT_EMPTY:
        case VT_NULL:
            value = ScriptValue();
            return true;
        case VT_BOOL:
            value = ScriptValue::Boolean(V_BOOL(&variant) != VARIANT_FALSE);
            return true;
        case VT_I1: case VT_I2: case VT_I4: case VT_I8: case VT_INT:
        case VT_UI1: case VT_UI2: case VT_UI4: case VT_UI8: case VT_UINT:
            // Every integer width goes through VT_I8, so one 64-bit value holds them all. A value
            // VariantChangeType cannot fit there makes the whole conversion return false.
            if (!Converted(variant, VT_I8, converted)) return false;
            value = ScriptValue::Integer(V_I8(&converted));
            return true;
        case VT_R4: case VT_R8: case VT_CY: case VT_DECIMAL:
            // Currency and decimal values become doubles, so digits beyond a double's precision
            // are rounded.
            if (!Converted(variant, VT_R8, converted)) return false;
            value = ScriptValue::Number(V_R8(&converted));
            return true;
        default:
            break;
    }
    // Text, and anything else that reads as text (a date, an object with a default value).
    if (!Converted(variant, VT_BSTR, converted)) return false;
    // The length comes from SysStringLen, so embedded null characters are kept. A null BSTR reads
    // as empty text.
    value = ScriptValue::Text(V_BSTR(&converted) ? std::wstring(V_BSTR(&converted), SysStringLen(V_BSTR(&converted)))
                                                 : std::wstring());
    // Only the BSTR branch leaves memory in `converted`. The integer and real branches hold plain
    // values and need no clearing.
    VariantClear(&converted);
    return true;
}

// The caller owns what is written. A Text value leaves a newly allocated BSTR in the VARIANT,
// which VariantClear frees.
void VariantFromScriptValue(const ScriptValue& value, VARIANT& variant) {
    switch (value.type) {
        case ScriptValue::Type::Empty:
            V_VT(&variant) = VT_EMPTY;
            return;
        case ScriptValue::Type::Text:
            V_VT(&variant) = VT_BSTR;
            V_BSTR(&variant) = SysAllocStringLen(value.text.data(), static_cast<UINT>(value.text.size()));
            return;
        case ScriptValue::Type::Integer:
            // Script engines read 32-bit integers; wider ones travel as numbers.
            if (value.integer >= INT_MIN && value.integer <= INT_MAX) {
                // For example, 5000000000 is above INT_MAX (2147483647) and goes out as the double
                // 5e9. A double holds integers exactly only up to 2^53.
                V_VT(&variant) = VT_I4;
                V_I4(&variant) = static_cast<LONG>(value.integer);
            } else {
                V_VT(&variant) = VT_R8;
                V_R8(&variant) = static_cast<double>(value.integer);
            }
            return;
        case ScriptValue::Type::Number:
            V_VT(&variant) = VT_R8;
            V_R8(&variant) = value.number;
            return;
        case ScriptValue::Type::Boolean:
            V_VT(&variant) = VT_BOOL;
            V_BOOL(&variant) = value.boolean ? VARIANT_TRUE : VARIANT_FALSE;
            return;
    }
}

// The constructor is private, so this is the only way to make one. The new object starts with a
// count of 1, taken from m_references.
ExternalDispatch* ExternalDispatch::Create() { return new ExternalDispatch(); }

HRESULT ExternalDispatch::QueryInterface(REFIID iid, void** object) {
    if (!object) return E_POINTER;
    // Both interfaces are answered with the same pointer. Every successful query adds a reference
    // that the caller must release.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IDispatch)) {
        *object = static_cast<IDispatch*>(this);
        AddRef();
        return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
}

ULONG ExternalDispatch::AddRef() { return static_cast<ULONG>(InterlockedIncrement(&m_references)); }

// The interlocked counts keep AddRef and Release consistent across threads. The object deletes
// itself at zero, so it must only ever be released, never deleted.
ULONG ExternalDispatch::Release() {
    const LONG left = InterlockedDecrement(&m_references);
    if (left == 0) delete this;
    return static_cast<ULONG>(left);
}

// No type information is offered, so callers bind by name through GetIDsOfNames.
HRESULT ExternalDispatch::GetTypeInfoCount(UINT* count) {
    if (!count) return E_POINTER;
    *count = 0;
    return S_OK;
}

HRESULT ExternalDispatch::GetTypeInfo(UINT, LCID, ITypeInfo** info) {
    if (info) *info = nullptr;
    return DISP_E_BADINDEX;
}

HRESULT ExternalDispatch::GetIDsOfNames(REFIID, LPOLESTR* names, UINT count, LCID, DISPID* ids) {
    if (!names || !ids || count == 0) return E_INVALIDARG;
    // The methods take no named arguments: the names after the method's own have no id.
    for (UINT i = 1; i < count; ++i) ids[i] = DISPID_UNKNOWN;
    // Every slot is set to DISPID_UNKNOWN before any lookup, so a failed call never leaves stale
    // ids in the caller's array.
    ids[0] = DISPID_UNKNOWN;
    if (!names[0] || !m_target) return DISP_E_UNKNOWNNAME;
    long id = 0;
    const ScriptCallStatus found = m_target->GetIdOfName(names[0], id);
    if (found != ScriptCallStatus::Ok) return ResultOf(found);
    ids[0] = static_cast<DISPID>(id);
    // For example, names {"Send", "flag"} with count 2: ids[0] gets Send's id, ids[1] stays
    // DISPID_UNKNOWN, and the call reports DISP_E_UNKNOWNNAME.
    return count > 1 ? DISP_E_UNKNOWNNAME : S_OK;
}

HRESULT ExternalDispatch::Invoke(DISPID id, REFIID, LCID, WORD flags, DISPPARAMS* params, VARIANT* result,
                                 EXCEPINFO*, UINT* argumentError) {
    // Property gets and puts are refused; only method calls reach the target.
    if (!(flags & DISPATCH_METHOD)) return DISP_E_MEMBERNOTFOUND;
    if (!m_target) return DISP_E_MEMBERNOTFOUND;
    const UINT count = params ? params->cArgs : 0;
    // Clamping to count keeps count - named from wrapping below zero when a caller reports more
    // named arguments than arguments.
    const UINT named = params ? std::min(params->cNamedArgs, count) : 0;
    // Named arguments come first in the array; the positional ones follow, the caller's first last.
    const UINT positional = count - named;
    std::vector<ScriptValue> args(positional);
    for (UINT i = 0; i < positional; ++i) {
        // For example, with cArgs 3 and no named arguments, args[0] comes from rgvarg[2], args[1]
        // from rgvarg[1] and args[2] from rgvarg[0].
        const UINT slot = count - 1 - i;
        if (!ScriptValueFromVariant(params->rgvarg[slot], args[i])) {
            // This reports the index into rgvarg, not the position in args.
            if (argumentError) *argumentError = slot;
            return DISP_E_TYPEMISMATCH;
        }
    }
    ScriptValue value;
    // Only the count of named arguments reaches the target; their values are never converted.
    const ScriptCallStatus status = m_target->Invoke(static_cast<long>(id), args, named, value);
    if (status != ScriptCallStatus::Ok) return ResultOf(status);
    if (result) {
        // The result is initialised first because VariantFromScriptValue writes only the type and
        // value fields.
        VariantInit(result);
        VariantFromScriptValue(value, *result);
    }
    return S_OK;
}

}  // namespace platform::win32
