// Starting the program at log-on: whether the machine's Run key names it, and asking the launcher
// beside the program to register or unregister it.
#pragma once

#include <string>

// The program's own file name beside the launcher, and the launcher's.
inline constexpr const wchar_t* kProgramFileName = L"Quorvin.exe";
inline constexpr const wchar_t* kLauncherFileName = L"qvnlaunch.exe";
// The launcher's switches.
inline constexpr const wchar_t* kRegisterAutoRunSwitch = L"/registerautorun";
inline constexpr const wchar_t* kUnregisterAutoRunSwitch = L"/unregisterautorun";

// 1 when the Run key's value "quorvin" names this program, 0 when it does not (or is missing), 255
// when the Run key cannot be opened.
int QueryAutoRun();
// The same question for the program file `programFile` (full path, ANSI code page).
int QueryAutoRunOf(const std::string& programFile);
// Whether `stored` (a Run-key value, quoted or not) names the program file `programFile`: the same
// path, letters compared without regard to case.
bool RunValueNamesProgram(const std::string& stored, const std::string& programFile);
// Starts programDir + "qvnlaunch.exe" (quoted) with "/registerautorun" or "/unregisterautorun" as its
// parameter through the shell, without waiting for it; always 1.
int ChangeAutoRun(const std::wstring& programDir, bool enable);

// What the launcher does with its command line, the directory it was started from (ending in the
// path separator) holding the program: "/registerautorun" stores the quoted path of the program
// there as the Run-key value "quorvin", "/unregisterautorun" removes that value (switches compared
// without regard to case, blanks around them ignored). Returns the launcher's exit code: 0 done,
// 1 the Run key refused the change, 2 no switch it knows.
int RunAutoRunLauncher(const std::wstring& commandLine, const std::wstring& programDir);
