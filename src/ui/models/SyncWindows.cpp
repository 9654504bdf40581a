// The synchronisation windows' rules and texts.
#include "ui/models/SyncWindows.h"

#include <vector>

namespace ui {

TransferView ViewOfTransfer(bool upload, int downloadPercent, int uploadPercent) {
    const int value = upload ? uploadPercent : downloadPercent;
    return {value, value > 0};
}

bool SyncWentThrough(const net::SyncResult& result) {
    return result.privateUpToDate && result.publicUpToDate && result.uploadFailures == 0 && !result.uploadsNotStored;
}

std::wstring SyncTroubleText(const net::SyncResult& result) {
    const bool notStored = result.privateNotStored || result.publicNotStored || result.uploadsNotStored;
    // A kind that is neither up to date nor refused by the file did not arrive from the server.
    const bool notDownloaded = (!result.privateUpToDate && !result.privateNotStored) ||
                               (!result.publicUpToDate && !result.publicNotStored);
    std::vector<std::wstring> lines;
    if (notStored) lines.push_back(L"本地数据文件无法写入，请检查数据文件是否完整或被其他程序占用");
    if (notDownloaded) lines.push_back(L"未能从服务器下载知识库，请检查网络后重新同步");
    // Rows held back because the file took no writes are told by the line above.
    if (result.uploadFailures > 0 && !result.uploadsNotStored) {
        lines.push_back(L"有" + std::to_wstring(result.uploadFailures) +
                        L"条本地数据未能上传到服务器，下次同步时将重新上传");
    }
    if (result.imagesNotMatching > 0) {
        lines.push_back(L"有" + std::to_wstring(result.imagesNotMatching) +
                        L"张图片与服务器的校验值不一致，未能保存，下次同步时将重新下载");
    }
    if (lines.empty()) return {};
    std::wstring text = notStored || notDownloaded ? L"知识库同步失败" : std::wstring(kSyncDoneText);
    for (const std::wstring& line : lines) text += L"\n" + line;
    return text;
}

}  // namespace ui
