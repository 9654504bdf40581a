// Answer image cache, upload and fetch.
#include "net/AnswerImages.h"

#include "net/LocalFiles.h"
#include "net/XmlReply.h"
#include "text/Encoding.h"
#include "text/Md5.h"
#include "text/Strings.h"

#include <atomic>
#include <chrono>
#include <cstring>
#include <system_error>
#include <utility>

namespace net {

namespace fs = std::filesystem;

// The cache directory is fixed here; nothing is created until Fetch runs.
AnswerImages::AnswerImages(const ServerSession& session, const fs::path& programDir)
    : m_session(session), m_cacheDir(programDir / "faqdata" / "images") {}

// The name is the MD5 of the reference's ANSI bytes plus its extension, so one reference always
// maps to one file. Only a reference with no '.' anywhere falls back to "jpg".
fs::path AnswerImages::CachePath(const std::wstring& reference) const {
    if (reference.empty()) {
        return {};
    }
    std::wstring extension = FileExtension(reference);
    if (reference.find(L'.') == std::wstring::npos) {
        extension = L"jpg";
    }
    return m_cacheDir / PathFromUtf8(Md5Hex(ToAnsi(reference)) + "." + ToUtf8(extension));
}

// With no regular cache file, or when the check itself fails, nothing is sent and the result is
// empty. The form carries the session's common query fields plus "imgmd5", the checksum of the
// file being uploaded.
std::wstring AnswerImages::Upload(const std::wstring& reference, platform::NativeWnd progressWindow) const {
    const fs::path cache = CachePath(reference);
    std::error_code error;
    if (cache.empty() || !fs::is_regular_file(cache, error)) {
        return {};
    }
    FieldMap fields;
    SplitQueryInto(m_session.CommonQuery(), fields);
    fields["imgmd5"] = FileMd5Hex(NarrowPath(cache));
    const std::string reply =
        UploadFileForm(m_session.Url(kImagePath), fields, "image", NarrowPath(cache), progressWindow);
    return FromAnsi(ParseUploadReply(reply));
}

namespace {

const char* const kDownloadSuffix = ".download";

// Removes its file when it goes, on every road out of a fetch.
struct RemovedAtEnd {
    explicit RemovedAtEnd(fs::path file) : file(std::move(file)) {}
    ~RemovedAtEnd() {
        std::error_code error;
        fs::remove(file, error);
    }
    RemovedAtEnd(const RemovedAtEnd&) = delete;
    RemovedAtEnd& operator=(const RemovedAtEnd&) = delete;
    fs::path file;
};

// Downloads of `cache` that an earlier, ended process left behind: "<cache name>.<n>.download".
void RemoveLeftDownloads(const fs::path& cache) {
    const std::string prefix = NarrowPath(cache.filename()) + ".";
    std::error_code error;
    for (fs::directory_iterator it(cache.parent_path(), error), end; !error && it != end; it.increment(error)) {
        const std::string name = NarrowPath(it->path().filename());
        if (name.size() > prefix.size() + std::strlen(kDownloadSuffix) && name.compare(0, prefix.size(), prefix) == 0 &&
            name.compare(name.size() - std::strlen(kDownloadSuffix), std::string::npos, kDownloadSuffix) == 0) {
            std::error_code ignored;
            fs::remove(it->path(), ignored);
        }
    }
}

// A name of its own for each download, so that two processes never write one file.
fs::path DownloadPath(const fs::path& cache) {
    // A steady-clock stamp followed by a per-process atomic counter keeps two downloads in one
    // process apart even within one clock tick.
    static std::atomic<unsigned> counter{0};
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path path = cache;
    path += "." + std::to_string(stamp) + std::to_string(counter++) + kDownloadSuffix;
    return path;
}

}  // namespace

// An existing cache file counts as Present without any checksum test, and a local source is copied
// unchecked. Only downloads are verified. A failed directory creation is ignored and surfaces
// later as Missing.
ImageFetch AnswerImages::Fetch(const std::wstring& reference, const std::string& expectedMd5,
                               const fs::path& localSource) const {
    std::error_code error;
    fs::create_directories(m_cacheDir, error);
    if (reference.empty()) {
        return ImageFetch::Missing;
    }
    const fs::path cache = CachePath(reference);
    if (fs::exists(cache, error)) {
        return ImageFetch::Present;
    }
    if (!localSource.empty()) {
        return CopyWhole(localSource, cache) ? ImageFetch::Present : ImageFetch::Missing;
    }
    // Leftovers are cleared before this fetch's own temporary file exists, so it is never caught
    // by the scan.
    RemoveLeftDownloads(cache);
    // Every return below runs the destructor, so the temporary file goes even on success, after
    // its copy.
    const RemovedAtEnd temporary(DownloadPath(cache));
    const std::string url = m_session.Url(L"/") + ToAnsi(reference);
    if (!DownloadToFile(url, NarrowPath(temporary.file))) {
        return ImageFetch::Missing;
    }
    // A mismatch returns before the copy, so no cache file is left behind.
    if (!expectedMd5.empty() && !FileDigestMatches(temporary.file, expectedMd5)) {
        return ImageFetch::ChecksumMismatch;
    }
    return CopyWhole(temporary.file, cache) ? ImageFetch::Present : ImageFetch::Missing;
}

std::string ParseUploadReply(const std::string& text) { return XmlReply(text).ChildText("image"); }

}  // namespace net
