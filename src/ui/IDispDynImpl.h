// A window's script object: the methods a page reaches as its external object, described by a
// table (name, dispatch id, argument types, what to run), with the dispatch rules every page meets.
#pragma once

#include "platform/WebView.h"

#include <functional>
#include <string>
#include <vector>

namespace ui {

// Declared argument types: text arrives as a string (VT_BSTR), integers as 32-bit integers (VT_I4).
enum class DispArgType { Text, Integer };

// One script method. Every method is called as a method and returns nothing to the page.
struct DispMethod {
    // Matched without regard to letter case.
    std::wstring name;
    // -1: the method's position in the table, counted from 1.
    long dispId = -1;
    std::vector<DispArgType> args;
    // Receives the arguments converted to their declared types, first argument first.
    std::function<void(const std::vector<platform::ScriptValue>& args)> call;
};

// The dispatch rules: a name not in the table is unknown; an id not in the table is no member;
// named arguments are refused; the argument count must match; each argument is converted to its
// declared type (ConvertScriptArg) or the call is a type mismatch. The checks run in that order and
// the method runs only when all pass.
class IDispDynImpl : public platform::ScriptExternal {
public:
    explicit IDispDynImpl(std::vector<DispMethod> methods);

    platform::ScriptCallStatus GetIdOfName(const std::wstring& name, long& id) override;
    platform::ScriptCallStatus Invoke(long id, const std::vector<platform::ScriptValue>& args, unsigned namedArgs,
                                      platform::ScriptValue& result) override;

    const std::vector<DispMethod>& Methods() const { return m_methods; }

private:
    long IdAt(std::size_t index) const;

    std::vector<DispMethod> m_methods;
};

// `value` as `type`, converted as a script engine's variant conversion does: numbers and truth
// values become text (true is "-1"); text becomes an integer when it reads as a number (spaces
// around it allowed, a fraction rounded half to even); nothing becomes "" or 0. False when it
// cannot be converted (text that is no number, an integer beyond 32 bits).
bool ConvertScriptArg(const platform::ScriptValue& value, DispArgType type, platform::ScriptValue& converted);

}  // namespace ui
