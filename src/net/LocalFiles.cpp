// Local files of the server layer.
#include "net/LocalFiles.h"

#include "text/Encoding.h"
#include "text/Md5.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <system_error>

namespace net {

namespace fs = std::filesystem;

fs::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return fs::path(FromUtf8(text));
#else
    return fs::path(text);
#endif
}

std::string NarrowPath(const fs::path& path) {
#ifdef _WIN32
    return ToAnsi(path.wstring());
#else
    return path.string();
#endif
}

// The static counter is incremented atomically, so it stays distinct across threads and keeps two
// names apart when they fall on the same clock tick: prefix "img_" gives names like
// "img_<ticks>_0.tmp", then "_1".
fs::path TemporaryDownloadPath(const std::string& prefix) {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::path dir = fs::temp_directory_path(error);
    if (error) {
        dir = ".";
    }
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return dir / (prefix + std::to_string(stamp) + "_" + std::to_string(counter++) + ".tmp");
}

// The ".part" file sits beside `to`, so the rename stays within one directory. overwrite_existing
// lets a leftover ".part" from an earlier failed copy be replaced, and because one error code
// serves both steps, a failure in either removes the ".part" file.
bool CopyWhole(const fs::path& from, const fs::path& to) {
    std::error_code error;
    fs::path part = to;
    part += ".part";
    fs::copy_file(from, part, fs::copy_options::overwrite_existing, error);
    if (!error) {
        fs::rename(part, to, error);
    }
    if (error) {
        fs::remove(part, error);
        return false;
    }
    return true;
}

bool FileDigestMatches(const fs::path& file, const std::string& expected) {
    if (expected.empty()) {
        return false;
    }
    // Lowering `expected` lets an upper-case digest compare equal, and an empty result from
    // FileMd5Hex never matches.
    std::string lower = expected;
    for (char& c : lower) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string digest = FileMd5Hex(NarrowPath(file));
    return !digest.empty() && digest == lower;
}

}  // namespace net
