// What the two synchronisation windows show and decide without a window: the transfer progress
// of the single-request window, the first-upload choice's tips, and the message that follows a run.
#pragma once

#include "net/KnowledgeSync.h"

#include <string>

namespace ui {

// What a transfer progress message makes the single-request window show.
struct TransferView {
    int value = 0;                 // the progress bar's value
    bool progressVisible = false;  // "progress" shown; "loading" shown when not
};

// An upload follows its upload percentage, a plain request its download percentage; a value of 0
// (nothing known yet, or a transfer whose total size is 0) shows the loading indicator instead.
TransferView ViewOfTransfer(bool upload, int downloadPercent, int uploadPercent);

inline const wchar_t* const kPrivateCateTip = L"个人分类：仅当前账户可见，公司其他人员不可见";
inline const wchar_t* const kPublicCateTip = L"公共分类：公司所有人员均可见，方便共享回复";
inline const wchar_t* const kSyncDoneText = L"知识库同步完成";

// The text shown after a synchronisation window has closed: empty when the run went through and
// every image arrived intact (the opener then says what it says on success), otherwise what went
// wrong and what the agent keeps.
std::wstring SyncTroubleText(const net::SyncResult& result);
// Whether the run brought both kinds up to date and the server took every row it was given.
bool SyncWentThrough(const net::SyncResult& result);

}  // namespace ui
