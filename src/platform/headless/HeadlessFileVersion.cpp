// Headless file versions: Linux files carry no version resource, so tests supply a table.
#include "platform/FileVersion.h"

#include "platform/headless/HeadlessSystem.h"

#include <map>
#include <mutex>

namespace platform {
namespace {

// Versions keyed by the exact path string, so two spellings of one file are separate entries; the
// lock guards every read and write.
struct VersionTable {
    std::mutex lock;
    std::map<std::wstring, std::wstring> versions;
};

VersionTable& Table() {
    static VersionTable table;
    return table;
}

}  // namespace

// Answers only for paths given a version through SetFileVersion; on false, `version` is left as it
// was.
bool FileVersionText(const std::wstring& path, std::wstring& version) {
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    const auto found = table.versions.find(path);
    if (found == table.versions.end())
        return false;
    version = found->second;
    return true;
}

namespace headless {

// An empty optional removes the path, so FileVersionText fails for it again; a value replaces any
// earlier one.
void SetFileVersion(const std::wstring& path, std::optional<std::wstring> version) {
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    if (version)
        table.versions[path] = *version;
    else
        table.versions.erase(path);
}

void ClearFileVersions() {
    auto& table = Table();
    std::lock_guard<std::mutex> guard(table.lock);
    table.versions.clear();
}

}  // namespace headless
}  // namespace platform
