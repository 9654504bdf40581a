// Answer images: the local cache named after each image reference, upload and fetch-when-missing.
#pragma once

#include "net/RequestQueue.h"
#include "net/ServerApi.h"

#include <filesystem>
#include <string>

namespace net {

// What Fetch left: the cache file, none, or none because the download's checksum did not match.
enum class ImageFetch { Present, Missing, ChecksumMismatch };

class AnswerImages {
public:
    // The cache lives in `programDir`/faqdata/images.
    AnswerImages(const ServerSession& session, const std::filesystem::path& programDir);

    const std::filesystem::path& CacheDir() const { return m_cacheDir; }
    // The cache file of a reference: the MD5 of its ANSI bytes, ".", its extension ("jpg" when it
    // has none). Empty for an empty reference.
    std::filesystem::path CachePath(const std::wstring& reference) const;

    // Uploads the cache file of `reference` with its checksum; the server's name for the image, or
    // empty when there is no cache file or the server did not take it.
    std::wstring Upload(const std::wstring& reference, platform::NativeWnd progressWindow = platform::kNoWindow) const;

    // Makes sure the cache file of `reference` exists: copies `localSource` when one is given,
    // downloads it otherwise. A download that failed, or whose checksum differs from a non-empty
    // `expectedMd5`, leaves no cache file. A download is written beside the cache file and removed
    // whatever happens; one that an ended process left there goes with the next fetch of the image.
    ImageFetch Fetch(const std::wstring& reference, const std::string& expectedMd5,
                     const std::filesystem::path& localSource = {}) const;

private:
    const ServerSession& m_session;
    std::filesystem::path m_cacheDir;
};

// The server's image name in an upload reply (`root`/`image`); empty when missing.
std::string ParseUploadReply(const std::string& text);

}  // namespace net
