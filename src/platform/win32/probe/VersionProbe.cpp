// A GUI program that checks its own build from the inside: it was started through the wide entry
// point, its version resource carries the build's version, its directory ends in a backslash and the
// ANSI code page round-trips Chinese text. Exit code 0 when all hold; each failure is printed.
#include "platform/CodePage.h"
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

int g_failures = 0;

void Check(bool ok, const char* what) {
    if (ok)
        return;
    ++g_failures;
    std::fprintf(stderr, "version probe: %s\n", what);
}

}  // namespace

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
    std::wstring version;
    Check(platform::FileVersionText(platform::ModuleFileName(), version), "no version resource");
    Check(version == QV_EXPECTED_VERSION, "the version resource does not carry the build's version");
    const std::wstring directory = platform::ProgramDirectory();
    Check(!directory.empty() && directory.back() == L'\\', "the program directory does not end in a backslash");
    Check(platform::ModuleFileName().rfind(directory, 0) == 0, "the program file is not in its directory");
    Check(LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(107)) != nullptr, "no icon 107");
    const std::wstring chinese = L"客服回复";
    Check(platform::NarrowToWide(platform::kCodePageAnsi, platform::WideToNarrow(platform::kCodePageAnsi, chinese)) == chinese,
          "Chinese text does not survive the ANSI code page");
    return g_failures == 0 ? 0 : 1;
}
