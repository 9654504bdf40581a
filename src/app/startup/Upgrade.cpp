// Version comparison and the start-up's upgrade offer.
#include "app/startup/Upgrade.h"

#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#include "platform/MessageBox.h"

#include <algorithm>
#include <cwchar>
#include <vector>

namespace {

// Splits at every '.', keeping empty parts: "1..2" gives "1", "", "2", and an empty string gives
// one empty part.
std::vector<std::wstring> Parts(const std::wstring& version) {
    std::vector<std::wstring> parts;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = version.find(L'.', start);
        parts.push_back(version.substr(start, dot == std::wstring::npos ? std::wstring::npos : dot - start));
        if (dot == std::wstring::npos) return parts;
        start = dot + 1;
    }
}

// As _wtoi reads a part: leading blanks and sign, then digits; anything else ends it.
long PartValue(const std::vector<std::wstring>& parts, std::size_t i) {
    // Missing parts and parts without leading digits both count 0, so "1.x" compares like "1.0".
    return i < parts.size() ? std::wcstol(parts[i].c_str(), nullptr, 10) : 0;
}

}  // namespace

bool IsNewerVersion(const std::wstring& candidate, const std::wstring& current) {
    const std::vector<std::wstring> a = Parts(candidate);
    const std::vector<std::wstring> b = Parts(current);
    // The first differing part decides. For "1.10" against "1.9", part 1 is 10 > 9, so the result
    // is true; all parts equal gives false.
    for (std::size_t i = 0; i < std::max(a.size(), b.size()); ++i) {
        const long x = PartValue(a, i);
        const long y = PartValue(b, i);
        if (x != y) return x > y;
    }
    return false;
}

std::wstring InstallerFile(const std::wstring& programDir) {
    return programDir + L"data" + platform::PathSeparator() + L"setup.exe";
}

bool OfferUpgrade(const std::wstring& programDir, const std::wstring& programVersion) {
    std::wstring installerVersion;
    if (!platform::FileVersionText(InstallerFile(programDir), installerVersion)) return false;
    // An empty program version never offers an upgrade.
    if (programVersion.empty() || !IsNewerVersion(installerVersion, programVersion)) return false;
    // The box's result is not consulted; returning true makes the caller shut down and start the
    // installer.
    platform::ShowMessageBox(platform::kNoWindow, L"Quorvin已有新版本,点击升级?", L"Quorvin", platform::MsgIcon::Question);
    return true;
}
