// Test control of the headless open-file dialogs: answers scripted ahead, every dialog recorded.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

namespace platform::headless {

struct FileDialogCall {
    NativeWnd owner = kNoWindow;
    std::wstring filter;
    std::vector<std::wstring> extensions;
    std::wstring result;
};

// The next dialog takes the oldest scripted answer: the name the agent chose (empty: cancelled)
// with the filter pair she had selected (from 1). With none scripted the dialog is cancelled, so an
// unscripted dialog never picks a file.
void ScriptOpenFileAnswer(const std::wstring& path, int filterIndex = 1);
// Records the dialog and gives the answer the rules above choose; what a scripted dialog does
// instead of showing itself (Windows test programs install it in place of the real dialog).
std::wstring AnswerScriptedOpenFile(NativeWnd owner, const std::wstring& filter,
                                    const std::vector<std::wstring>& extensions);
std::vector<FileDialogCall> FileDialogLog();
void ResetFileDialogs();

}  // namespace platform::headless
