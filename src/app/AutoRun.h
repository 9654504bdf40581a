// Starting the program at log-on: whether the machine's Run key names it, and asking the launcher
// beside the program to register or unregister it.
#pragma once

#include <string>

// 1 when the Run key's value "quorvin" names this program, 0 when it does not (or is missing), 255
// when the Run key cannot be opened.
int QueryAutoRun();
// Whether `stored` (a Run-key value, quoted or not) names the program file `programFile`: the same
// path, letters compared without regard to case.
bool RunValueNamesProgram(const std::string& stored, const std::string& programFile);
// Starts programDir + "qvnlaunch.exe" with "/registerautorun" or "/unregisterautorun" without
// waiting for it; always 1.
int ChangeAutoRun(const std::wstring& programDir, bool enable);
