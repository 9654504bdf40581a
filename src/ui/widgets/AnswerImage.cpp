// Answers' pictures in the local image cache.
#include "ui/widgets/AnswerImage.h"

#include "app/AppContext.h"
#include "store/FaqInfo.h"
#include "text/Encoding.h"

#include <filesystem>
#include <system_error>

namespace ui {

std::wstring LocalImageFile(const CAppContext& app, const FaqInfo& answer) {
    // An answer without an image name, or a context without an image cache, gives an empty result
    // before any path is built.
    if (answer.image.empty() || !app.m_images) return std::wstring();
    const std::filesystem::path path = app.m_images->CachePath(answer.image);
    std::error_code error;
    // The error_code overload keeps a failing file-system query from throwing; an error counts as
    // no file.
    if (!std::filesystem::is_regular_file(path, error)) return std::wstring();
#ifdef _WIN32
    return path.wstring();
#else
    // Off Windows the narrow path goes through FromUtf8 to give the wide result.
    return FromUtf8(path.string());
#endif
}

}  // namespace ui
