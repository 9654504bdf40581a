// Scripted open-file dialogs: answered from a script and recorded instead of shown. The headless
// backend shows every dialog this way; Windows test programs install it in place of the real one.
#include "platform/headless/HeadlessFileDialog.h"

#include "platform/FileDialog.h"

#include <deque>
#include <mutex>

namespace platform::headless {
namespace {

struct Answer {
    std::wstring path;
    int filterIndex = 1;
};

struct FileDialogScript {
    std::mutex lock;
    std::deque<Answer> answers;
    std::vector<FileDialogCall> log;
};

FileDialogScript& Script() {
    static FileDialogScript script;
    return script;
}

}  // namespace

std::wstring AnswerScriptedOpenFile(NativeWnd owner, const std::wstring& filter,
                                    const std::vector<std::wstring>& extensions) {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    Answer answer;
    if (!script.answers.empty()) {
        answer = script.answers.front();
        script.answers.pop_front();
    }
    const std::wstring result = WithFilterExtension(answer.path, extensions, answer.filterIndex);
    script.log.push_back({owner, filter, extensions, result});
    return result;
}

void ScriptOpenFileAnswer(const std::wstring& path, int filterIndex) {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.push_back({path, filterIndex});
}

std::vector<FileDialogCall> FileDialogLog() {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    return script.log;
}

void ResetFileDialogs() {
    auto& script = Script();
    std::lock_guard<std::mutex> guard(script.lock);
    script.answers.clear();
    script.log.clear();
}

}  // namespace platform::headless
