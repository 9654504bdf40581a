// Answer image cache, upload and fetch.
#include "net/AnswerImages.h"

#include "net/LocalFiles.h"
#include "net/XmlReply.h"
#include "text/Encoding.h"
#include "text/Md5.h"
#include "text/Strings.h"

#include <system_error>

namespace net {

namespace fs = std::filesystem;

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
    fields["imgmd5"] = FileMd5Hex(NarrowPath(cache));
    const std::string reply =
        UploadFileForm(m_session.Url(kImagePath), fields, "image", NarrowPath(cache), progressWindow);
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
        return CopyWhole(localSource, cache);
    }
    const fs::path temporary = TemporaryDownloadPath("jpg");
    const std::string url = m_session.Url(L"/") + ToAnsi(reference);
    bool stored = false;
    if (DownloadToFile(url, NarrowPath(temporary))) {
        if (expectedMd5.empty() || FileDigestMatches(temporary, expectedMd5)) {
            stored = CopyWhole(temporary, cache);
        }
    }
    fs::remove(temporary, error);
    return stored;
}

std::string ParseUploadReply(const std::string& text) { return XmlReply(text).ChildText("image"); }

}  // namespace net
