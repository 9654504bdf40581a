// The open-file dialog on Windows through GetOpenFileNameW.
#include "platform/FileDialog.h"

#include "platform/win32/Win32Overrides.h"

#include <windows.h>
#include <commdlg.h>

#include <mutex>
#include <utility>

namespace platform {
namespace {

// Holds the test answerer and the mutex guarding it, in a function-local static created on first
// use.
struct AnswererState {
    std::mutex lock;
    win32::OpenFileAnswerer answerer;
};

AnswererState& Answerer() {
    static AnswererState state;
    return state;
}

// The capacity of the file-name buffer in characters, given to the dialog as nMaxFile.
constexpr DWORD kMaxPath = 520;

}  // namespace

std::wstring PickOpenFile(NativeWnd owner, const std::wstring& filter, const std::vector<std::wstring>& extensions) {
    win32::OpenFileAnswerer answerer;
    {
        auto& state = Answerer();
        std::lock_guard<std::mutex> guard(state.lock);
        // The answerer is copied under the lock and called after the lock is released, so an
        // answerer that calls OverrideOpenFileDialog does not block on the lock.
        answerer = state.answerer;
    }
    if (answerer) return answerer(owner, filter, extensions);

    const std::wstring filterText = DialogFilterText(filter);
    std::wstring file(kMaxPath, L'\0');
    OPENFILENAMEW dialog{};
    dialog.lStructSize = sizeof(dialog);
    dialog.hwndOwner = reinterpret_cast<HWND>(owner);
    dialog.lpstrFilter = filterText.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = file.data();
    dialog.nMaxFile = kMaxPath;
    dialog.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY;
    if (!GetOpenFileNameW(&dialog)) return std::wstring();
    // The dialog writes a NUL-terminated path into the fixed buffer; cutting at the first NUL
    // leaves only the path.
    file.resize(file.find(L'\0'));
    // nFilterIndex starts at 1 and on return holds the filter the user left selected.
    return WithFilterExtension(file, extensions, static_cast<int>(dialog.nFilterIndex));
}

namespace win32 {

void OverrideOpenFileDialog(OpenFileAnswerer answerer) {
    auto& state = Answerer();
    std::lock_guard<std::mutex> guard(state.lock);
    // An empty answerer tests false in PickOpenFile, which brings back the system dialog.
    state.answerer = std::move(answerer);
}

}  // namespace win32
}  // namespace platform
