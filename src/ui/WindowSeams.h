// Where the windows that are opened from several places plug in: the web page window, the settings
// window, the shortcut replies window, the answer and category editors and the synchronisation
// window. A window that opens one of them calls its seam; the start-up (or a test) sets each seam
// once. An unset seam does nothing, so a window whose partner is missing keeps working.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <functional>
#include <string>

namespace ui {

class CFaqSortWnd;

// A web page shown in a window of its own.
struct WebPageRequest {
    std::wstring url;
    std::wstring caption;
    int width = 0;
    int height = 0;
};

// What the sign-up page reports when it closes: a completed sign-up gives the new login.
struct SignUpResult {
    bool completed = false;
    std::wstring loginName;
    std::wstring password;
};

// How a synchronisation run is to go: after login a first upload of local rows or a plain
// download and merge of what changed; from the knowledge-base window a download of the lists even
// when the local rows look up to date (ForceDownload), optionally emptying the local knowledge
// base first (ClearAndDownload).
enum class SyncKind { Normal, FirstUpload, ClearAndDownload, ForceDownload };

struct WindowSeams {
    // Modal web page window over `owner`.
    std::function<void(platform::NativeWnd owner, const WebPageRequest& page)> openWebPage;
    // Modal sign-up page over `owner`.
    std::function<SignUpResult(platform::NativeWnd owner, const WebPageRequest& page)> openSignUp;
    // Modal settings window.
    std::function<void(platform::NativeWnd owner)> openSettings;
    // Modal shortcut replies window.
    std::function<void(platform::NativeWnd owner)> openShortcutReplies;
    // New-answer editor over `owner`, with the category preselected (0: none chosen).
    std::function<void(platform::NativeWnd owner, int categoryId)> openNewAnswer;
    // Modal synchronisation window; true when the run went through with nothing to report (what
    // went wrong, if anything, has been shown to the agent).
    std::function<bool(platform::NativeWnd owner, SyncKind kind)> runSync;
    // Modal login window over `owner` (automatic login when `autoLogin`); true when the agent is
    // logged in afterwards.
    std::function<bool(platform::NativeWnd owner, bool autoLogin)> showLogin;
    // The knowledge-base window's commands that need an editor: edit the selected answer (after the
    // window's permission rule), new category, edit the current category (kCmdFaq* ids). The handler
    // makes the change and broadcasts it (FaqChanges.h).
    std::function<void(CFaqSortWnd& window, std::uint32_t command)> knowledgeBaseCommand;
};

// The program's seams (process-wide, UI thread only).
WindowSeams& Seams();

}  // namespace ui
