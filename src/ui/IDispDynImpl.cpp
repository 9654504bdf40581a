// A window's script object over its method table.
#include "ui/IDispDynImpl.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cwctype>
#include <utility>

namespace ui {
namespace {

using platform::ScriptCallStatus;
using platform::ScriptValue;

// Method names are ASCII; the letter case of a page's call does not matter.
bool SameName(const std::wstring& a, const std::wstring& b) {
    // Names of different lengths never match.
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Only A to Z are folded, so "CloseWnd" matches "closewnd", but any other character must
        // match exactly.
        const wchar_t x = a[i] >= L'A' && a[i] <= L'Z' ? static_cast<wchar_t>(a[i] - L'A' + L'a') : a[i];
        const wchar_t y = b[i] >= L'A' && b[i] <= L'Z' ? static_cast<wchar_t>(b[i] - L'A' + L'a') : b[i];
        if (x != y) return false;
    }
    return true;
}

bool IsDigit(wchar_t c) { return c >= L'0' && c <= L'9'; }

// A decimal number with an optional sign and fraction, spaces around it allowed; false otherwise.
bool ParseDecimal(const std::wstring& text, double& number) {
    std::size_t i = 0;
    const std::size_t end = text.size();
    while (i < end && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    bool negative = false;
    // The sign is taken once, so "+-1" fails: no digit follows the first sign.
    if (i < end && (text[i] == L'+' || text[i] == L'-')) negative = text[i++] == L'-';
    double value = 0;
    bool digits = false;
    // `digits` is set only after a digit has been consumed. For example, "12" gives 1*10+2 = 12.
    for (; i < end && IsDigit(text[i]); ++i, digits = true) value = value * 10 + (text[i] - L'0');
    if (i < end && text[i] == L'.') {
        double scale = 0.1;
        // For example, "3.25" gives 3 + 2*0.1 + 5*0.01. ".5" is accepted, while "." alone has no
        // digit and fails.
        for (++i; i < end && IsDigit(text[i]); ++i, digits = true, scale /= 10) value += (text[i] - L'0') * scale;
    }
    while (i < end && std::iswspace(static_cast<wint_t>(text[i]))) ++i;
    // Empty text, spaces alone, a lone sign or trailing characters such as "12a" all fail.
    if (!digits || i != end) return false;
    number = negative ? -value : value;
    return true;
}

// A number rounded half to even, when it fits a 32-bit integer.
bool ToInt32(double number, long long& integer) {
    if (!std::isfinite(number)) return false;
    // Under the default rounding mode, nearbyint rounds halves to even: 2.5 becomes 2 and 3.5
    // becomes 4.
    const double rounded = std::nearbyint(number);
    // The range is checked after rounding, so 2147483647.4 is accepted as 2147483647.
    if (rounded < static_cast<double>(INT32_MIN) || rounded > static_cast<double>(INT32_MAX)) return false;
    integer = static_cast<long long>(rounded);
    return true;
}

std::wstring NumberText(double number) {
    wchar_t buffer[40];
    // %.15g prints at most 15 significant digits: 0.1 gives "0.1" and 1e20 gives "1e+20", well
    // within 40 characters.
    std::swprintf(buffer, sizeof(buffer) / sizeof(buffer[0]), L"%.15g", number);
    return buffer;
}

bool ToText(const ScriptValue& value, ScriptValue& converted) {
    switch (value.type) {
        case ScriptValue::Type::Empty: converted = ScriptValue::Text(L""); return true;
        case ScriptValue::Type::Text: converted = value; return true;
        case ScriptValue::Type::Integer: converted = ScriptValue::Text(std::to_wstring(value.integer)); return true;
        case ScriptValue::Type::Number: converted = ScriptValue::Text(NumberText(value.number)); return true;
        // True becomes "-1", matching the variant convention that true is all bits set.
        case ScriptValue::Type::Boolean: converted = ScriptValue::Text(value.boolean ? L"-1" : L"0"); return true;
    }
    // This is reached only for a type value outside the listed enumerators.
    return false;
}

bool ToInteger(const ScriptValue& value, ScriptValue& converted) {
    long long integer = 0;
    double number = 0;
    switch (value.type) {
        // Empty converts to 0 because `integer` starts at 0.
        case ScriptValue::Type::Empty: break;
        case ScriptValue::Type::Boolean: integer = value.boolean ? -1 : 0; break;
        case ScriptValue::Type::Integer:
            // A 64-bit integer outside the 32-bit range fails rather than being truncated.
            if (value.integer < INT32_MIN || value.integer > INT32_MAX) return false;
            integer = value.integer;
            break;
        case ScriptValue::Type::Number:
            if (!ToInt32(value.number, integer)) return false;
            break;
        case ScriptValue::Type::Text:
            // For example, " 2.5 " parses to 2.5 and rounds to 2, while "abc" fails at parsing.
            if (!ParseDecimal(value.text, number) || !ToInt32(number, integer)) return false;
            break;
    }
    converted = ScriptValue::Integer(integer);
    return true;
}

}  // namespace

bool ConvertScriptArg(const ScriptValue& value, DispArgType type, ScriptValue& converted) {
    // Every type other than Text is converted as an integer.
    return type == DispArgType::Text ? ToText(value, converted) : ToInteger(value, converted);
}

IDispDynImpl::IDispDynImpl(std::vector<DispMethod> methods) : m_methods(std::move(methods)) {}

long IDispDynImpl::IdAt(std::size_t index) const {
    const long declared = m_methods[index].dispId;
    // For example, a table with dispIds -1, 7, -1 gets the ids 1, 7 and 3.
    return declared == -1 ? static_cast<long>(index) + 1 : declared;
}

ScriptCallStatus IDispDynImpl::GetIdOfName(const std::wstring& name, long& id) {
    for (std::size_t i = 0; i < m_methods.size(); ++i) {
        // The first entry whose name matches gives the id.
        if (!SameName(m_methods[i].name, name)) continue;
        id = IdAt(i);
        return ScriptCallStatus::Ok;
    }
    return ScriptCallStatus::UnknownName;
}

ScriptCallStatus IDispDynImpl::Invoke(long id, const std::vector<ScriptValue>& args, unsigned namedArgs,
                                      ScriptValue& result) {
    // The result is cleared first, so the page always receives an empty value, even on failure.
    result = ScriptValue();
    std::size_t index = 0;
    while (index < m_methods.size() && IdAt(index) != id) ++index;
    // Invoke scans the table by id; the first entry with that id is the one called.
    if (index == m_methods.size()) return ScriptCallStatus::MemberNotFound;
    if (namedArgs > 0) return ScriptCallStatus::NoNamedArgs;
    const DispMethod& method = m_methods[index];
    // The count must match exactly; there are no optional arguments.
    if (args.size() != method.args.size()) return ScriptCallStatus::BadParamCount;
    // All arguments are converted before anything runs, so a mismatch in the last argument still
    // runs nothing.
    std::vector<ScriptValue> converted(args.size());
    for (std::size_t i = 0; i < args.size(); ++i) {
        if (!ConvertScriptArg(args[i], method.args[i], converted[i])) return ScriptCallStatus::TypeMismatch;
    }
    // The method may end the window and with it this object: nothing here is touched afterwards.
    const auto call = method.call;
    if (call) call(converted);
    return ScriptCallStatus::Ok;
}

}  // namespace ui
