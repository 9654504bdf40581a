// Headless open-file dialogs: recorded and answered from a script instead of shown.
#include "platform/FileDialog.h"

#include "platform/headless/HeadlessFileDialog.h"

namespace platform {

std::wstring PickOpenFile(NativeWnd owner, const std::wstring& filter, const std::vector<std::wstring>& extensions) {
    return headless::AnswerScriptedOpenFile(owner, filter, extensions);
}

}  // namespace platform
