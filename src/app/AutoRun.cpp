// Start at log-on through the Run key and the launcher.
#include "app/AutoRun.h"

#include "platform/FileSystem.h"
#include "platform/Process.h"
#include "platform/RunKey.h"
#include "text/Encoding.h"

#include <algorithm>
#include <cctype>
#include <cwctype>

namespace {

std::string Unquoted(std::string text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string::npos) return std::string();
    text.erase(0, first);
    if (text.front() != '"') {
        while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) text.pop_back();
        return text;
    }
    const auto close = text.find('"', 1);
    return text.substr(1, close == std::string::npos ? std::string::npos : close - 1);
}

// Letters are folded one byte at a time through the C library's current locale, so the bytes of a
// multi-byte ANSI character must match exactly.
bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

}  // namespace

bool RunValueNamesProgram(const std::string& stored, const std::string& programFile) {
    // An empty program file never matches, so an empty or blank stored value cannot pass as naming
    // an unknown program.
    return !programFile.empty() && SameIgnoringCase(Unquoted(stored), programFile);
}

int QueryAutoRun() { return QueryAutoRunOf(ToAnsi(platform::ModuleFileName())); }

int QueryAutoRunOf(const std::string& programFile) {
    std::string stored;
    // 255 is returned only when the key itself cannot be read; a missing value counts as not
    // registered.
    switch (platform::ReadRunKeyValue(L"quorvin", stored)) {
    case platform::RunKeyRead::KeyUnavailable:
        return 255;
    case platform::RunKeyRead::ValueMissing:
        return 0;
    case platform::RunKeyRead::Found:
        break;
    }
    // Unquoted drops everything after a closing quote, so `"C:\Q\Quorvin.exe" /min` still matches
    // C:\Q\Quorvin.exe, while an unquoted value with arguments keeps them and fails to match.
    return RunValueNamesProgram(stored, programFile) ? 1 : 0;
}

int ChangeAutoRun(const std::wstring& programDir, bool enable) {
    // The switch stands where the process start takes an application name, so the start always
    // falls back to the shell, which also asks for the administrator's rights the launcher needs.
    const std::wstring launcher = L"\"" + programDir + kLauncherFileName + L"\"";
    // The result of starting the launcher is not looked at, so a launcher that failed to start
    // still gives 1.
    platform::StartProcess(launcher, enable ? kRegisterAutoRunSwitch : kUnregisterAutoRunSwitch);
    return 1;
}

int RunAutoRunLauncher(const std::wstring& commandLine, const std::wstring& programDir) {
    // Only blanks around the text are trimmed and the whole rest is compared, so "/registerautorun
    // extra" is not recognised and gives 2.
    std::wstring word = commandLine;
    const auto first = word.find_first_not_of(L" \t");
    word.erase(0, first == std::wstring::npos ? word.size() : first);
    while (!word.empty() && (word.back() == L' ' || word.back() == L'\t')) word.pop_back();
    for (wchar_t& c : word) c = static_cast<wchar_t>(std::towlower(c));
    if (word == kRegisterAutoRunSwitch) {
        // The path is written quoted in the ANSI code page, which is the form QueryAutoRunOf
        // unquotes and compares.
        const std::string value = "\"" + ToAnsi(programDir + kProgramFileName) + "\"";
        return platform::WriteRunKeyValue(L"quorvin", value) ? 0 : 1;
    }
    if (word == kUnregisterAutoRunSwitch) return platform::DeleteRunKeyValue(L"quorvin") ? 0 : 1;
    return 2;
}
