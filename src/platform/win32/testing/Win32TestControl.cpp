// The test-control functions the suites call, for test programs built against the Windows backend:
// fixed clocks, and message boxes answered from a script and recorded instead of shown. Linked into
// test programs only.
#include "platform/headless/HeadlessFileDialog.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessSystem.h"
#include "platform/win32/Win32Overrides.h"

namespace platform::headless {
namespace {

// A test program never waits for a person: boxes and file dialogs are answered from the script from the start.
const bool kInstalled = [] {
    win32::OverrideMessageBox(AnswerScriptedMessageBox);
    win32::OverrideOpenFileDialog(AnswerScriptedOpenFile);
    return true;
}();

}  // namespace

void SetFixedLocalTime(std::optional<LocalTime> time) { win32::OverrideLocalTime(time); }

void SetFixedTickCount(std::optional<std::uint32_t> ticks) { win32::OverrideTickCount(ticks); }

}  // namespace platform::headless
