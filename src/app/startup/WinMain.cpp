// Quorvin.exe: the Windows entry over the program's start-up.
#include "app/startup/Startup.h"

#include <windows.h>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) { return RunQuorvin(); }
