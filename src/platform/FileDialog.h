// The open-file dialog: the agent picks one existing file, or cancels.
#pragma once

#include "platform/Types.h"

#include <string>
#include <vector>

namespace platform {

// Shows the standard open-file dialog owned by `owner`. `filter` lists description and pattern
// pairs separated by "|" ("图片|*.png;*.jpg|"); the first pair is selected at first. When the chosen
// name has no extension, `extensions[k]` (the extension of filter pair k, without the dot) is
// appended after a "." for the pair k the agent had selected. Empty when the dialog was cancelled.
std::wstring PickOpenFile(NativeWnd owner, const std::wstring& filter, const std::vector<std::wstring>& extensions);

// The dialog's filter text: every "|" becomes a string terminator, and the whole ends in two.
std::wstring DialogFilterText(const std::wstring& filter);
// `path` with the extension of filter pair `filterIndex` (from 1, as the dialog counts) appended
// when its file name has none and the list gives one for that pair.
std::wstring WithFilterExtension(const std::wstring& path, const std::vector<std::wstring>& extensions,
                                 int filterIndex);

}  // namespace platform
