// Answer image cache, upload and fetch.
#include "net/AnswerImages.h"

#include "net/XmlReply.h"
#include "text/Encoding.h"
#include "text/Md5.h"
#include "text/Strings.h"

#include <atomic>
#include <cctype>
#include <chrono>
#include <system_error>

namespace net {

namespace fs = std::filesystem;

namespace {

fs::path PathFromUtf8(const std::string& text) {
#ifdef _WIN32
    return fs::path(FromUtf8(text));
#else
    return fs::path(text);
#endif
}

std::string PathText(const fs::path& path) {
#ifdef _WIN32
    return ToAnsi(path.wstring());
#else
    return path.string();
#endif
}

// A fresh name in the system's temporary directory, starting with "jpg".
fs::path TemporaryDownloadPath() {
    static std::atomic<unsigned> counter{0};
    std::error_code error;
    fs::path dir = fs::temp_directory_path(error);
    if (error) {
        dir = ".";
    }
    const auto stamp = std::chrono::steady_clock::now().time_since_epoch().count();
    return dir / ("jpg" + std::to_string(stamp) + "_" + std::to_string(counter++) + ".tmp");
}

// Copies whole, through a neighbouring file renamed into place, so nobody ever reads half an image.
bool CopyIntoCache(const fs::path& from, const fs::path& to) {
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

}  // namespace

AnswerImages::AnswerImages(const ServerSession& session, const fs::path& programDir)
    : m_session(session), m_cacheDir(programDir / "faqdata" / "images") {}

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

std::wstring AnswerImages::Upload(const std::wstring& reference, platform::NativeWnd progressWindow) const {
    const fs::path cache = CachePath(reference);
    std::error_code error;
    if (cache.empty() || !fs::is_regular_file(cache, error)) {
        return {};
    }
    FieldMap fields;
    SplitQueryInto(m_session.CommonQuery(), fields);
    fields["imgmd5"] = FileMd5Hex(PathText(cache));
    const std::string reply =
        UploadFileForm(m_session.Url(kImagePath), fields, "image", PathText(cache), progressWindow);
    return FromAnsi(ParseUploadReply(reply));
}

bool AnswerImages::Fetch(const std::wstring& reference, const std::string& expectedMd5,
                         const fs::path& localSource) const {
    std::error_code error;
    fs::create_directories(m_cacheDir, error);
    if (reference.empty()) {
        return false;
    }
    const fs::path cache = CachePath(reference);
    if (fs::exists(cache, error)) {
        return true;
    }
    if (!localSource.empty()) {
        return CopyIntoCache(localSource, cache);
    }
    const fs::path temporary = TemporaryDownloadPath();
    const std::string url = m_session.Url(L"/") + ToAnsi(reference);
    bool stored = false;
    if (DownloadToFile(url, PathText(temporary))) {
        const std::string digest = FileMd5Hex(PathText(temporary));
        std::string expected = expectedMd5;
        for (char& c : expected) {
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        }
        if (expected.empty() || digest == expected) {
            stored = CopyIntoCache(temporary, cache);
        }
    }
    fs::remove(temporary, error);
    return stored;
}

std::string ParseUploadReply(const std::string& text) { return XmlReply(text).ChildText("image"); }

}  // namespace net
