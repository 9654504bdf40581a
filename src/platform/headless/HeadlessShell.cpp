// Headless pop-up menus, tray icons, Run key, named events and crash dumps: scripted and recorded.
#include "platform/CrashDump.h"
#include "platform/Message.h"
#include "platform/PopupMenu.h"
#include "platform/RunKey.h"
#include "platform/SingleInstance.h"
#include "platform/TrayIcon.h"
#include "platform/headless/DesktopState.h"

#include <algorithm>

namespace platform {

using headless::Desktop;

namespace {

// Encodes each wchar_t on its own as UTF-8, chosen by its value. For example, 0xE9 is below 0x800,
// so it becomes 0xC0|3 = 0xC3 followed by 0x80|0x29 = 0xA9. Used only to build the error text
// below.
std::string Narrow(const std::wstring& text) {
    std::string out;
    for (wchar_t ch : text) {
        auto code = static_cast<std::uint32_t>(ch);
        if (code < 0x80) {
            out += static_cast<char>(code);
        } else if (code < 0x800) {
            out += static_cast<char>(0xC0 | (code >> 6));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            out += static_cast<char>(0xE0 | (code >> 12));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (code >> 18));
            out += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (code & 0x3F));
        }
    }
    return out;
}

// Each menu shown consumes one queued answer. An empty queue, or an answer with no text and
// command 0, means the menu was dismissed and 0 is returned. Otherwise the first enabled,
// non-separator item matching by text or by command wins.
std::uint32_t ScriptedChoice(const PopupMenu& menu) {
    auto& state = Desktop();
    if (state.menuAnswers.empty()) return 0;
    headless::MenuAnswer answer = state.menuAnswers.front();
    state.menuAnswers.pop_front();
    if (!answer.byText && answer.command == 0) return 0;
    for (const auto& item : menu.items) {
        if (item.separator || item.disabled) continue;
        if (answer.byText ? item.text == answer.text : item.command == answer.command) return item.command;
    }
    // A choice the menu does not offer is a mistake in the test, not a dismissal.
    std::string offered;
    // Lists every non-separator item, marking the disabled ones, so the exception shows what the
    // test could have picked.
    for (const auto& item : menu.items) {
        if (item.separator) continue;
        offered += " \"" + Narrow(item.text) + "\"=" + std::to_string(item.command) + (item.disabled ? "(disabled)" : "");
    }
    throw std::logic_error("scripted menu choice " +
                           (answer.byText ? "\"" + Narrow(answer.text) + "\"" : std::to_string(answer.command)) +
                           " is not an enabled item of the menu offered:" + offered);
}

}  // namespace

// If ScriptedChoice throws, the call is never pushed onto `menuLog`, so a failed choice leaves no
// log entry.
std::uint32_t ShowPopupMenu(const PopupMenu& menu, NativeWnd owner, Point at, std::uint32_t flags, const Rect* exclude) {
    auto& state = Desktop();
    headless::MenuCall call;
    call.owner = owner;
    call.at = at;
    call.flags = flags;
    call.hasExclude = exclude != nullptr;
    if (exclude) call.exclude = *exclude;
    call.menu = menu;
    call.result = ScriptedChoice(menu);
    state.menuLog.push_back(call);
    // Unless kMenuReturnCommand is set, the chosen command is also posted to the owner as
    // kWmCommand with the command in wParam. That matches what a real menu sends.
    if (call.result && !(flags & kMenuReturnCommand)) PostWindowMessage(owner, kWmCommand, call.result, 0);
    return call.result;
}

// Icons are keyed by window and id. Adding a key that is already present fails and keeps the icon
// that was shown.
bool AddTrayIcon(const TrayIcon& icon) {
    auto& icons = Desktop().trayIcons;
    for (const auto& shown : icons) {
        if (shown.window == icon.window && shown.id == icon.id) return false;
    }
    icons.push_back(icon);
    return true;
}

// Replaces the whole stored icon, not just the fields that changed. An unknown key returns false
// and adds nothing.
bool ModifyTrayIcon(const TrayIcon& icon) {
    for (auto& shown : Desktop().trayIcons) {
        if (shown.window == icon.window && shown.id == icon.id) {
            shown = icon;
            return true;
        }
    }
    return false;
}

bool DeleteTrayIcon(NativeWnd window, std::uint32_t id) {
    auto& icons = Desktop().trayIcons;
    auto it = std::find_if(icons.begin(), icons.end(),
                           [&](const TrayIcon& shown) { return shown.window == window && shown.id == id; });
    if (it == icons.end()) return false;
    icons.erase(it);
    return true;
}

// A false `runKeyAvailable` simulates a key that cannot be opened, and every Run key call then
// fails. When the value is missing, `data` is left untouched.
RunKeyRead ReadRunKeyValue(const std::wstring& name, std::string& data) {
    auto& state = Desktop();
    if (!state.runKeyAvailable) return RunKeyRead::KeyUnavailable;
    auto it = state.runKey.find(name);
    if (it == state.runKey.end()) return RunKeyRead::ValueMissing;
    // Values longer than 260 characters are cut, so a 300-character value reads back as its first
    // 260.
    data = it->second.substr(0, 260);
    return RunKeyRead::Found;
}

bool WriteRunKeyValue(const std::wstring& name, const std::string& data) {
    auto& state = Desktop();
    if (!state.runKeyAvailable) return false;
    // An existing value is overwritten.
    state.runKey[name] = data;
    return true;
}

bool DeleteRunKeyValue(const std::wstring& name) {
    auto& state = Desktop();
    if (!state.runKeyAvailable) return false;
    // Erasing a name that is not there still reports success.
    state.runKey.erase(name);
    return true;
}

// `namedEvents` holds each name once. A second create of the same name returns AlreadyExists and
// does not add to `createdEvents`. With `namedEventsFail` set, every call fails and nothing is
// recorded.
NamedEventResult CreateSingleInstanceEvent(const std::wstring& name) {
    auto& state = Desktop();
    if (state.namedEventsFail) return NamedEventResult::Failed;
    if (!state.namedEvents.insert(name).second) return NamedEventResult::AlreadyExists;
    state.createdEvents.push_back(name);
    return NamedEventResult::Created;
}

// Only records the request, and always reports success. RemoveCrashDumpHandler clears the flag but
// keeps the directory.
bool InstallCrashDumpHandler(const std::wstring& directory) {
    auto& state = Desktop();
    state.crashHandlerInstalled = true;
    state.crashDumpDirectory = directory;
    return true;
}

void RemoveCrashDumpHandler() { Desktop().crashHandlerInstalled = false; }

}  // namespace platform
