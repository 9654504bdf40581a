// qvnlaunch.exe: registers or unregisters the program beside it to start at log-on, as the settings
// window asks. It shows nothing; its exit code says how it went (RunAutoRunLauncher).
#include "app/AutoRun.h"
#include "platform/FileSystem.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR commandLine, int) {
    return RunAutoRunLauncher(commandLine ? commandLine : L"", platform::ProgramDirectory());
}
