// Replacements test programs may put in place of the clock, of shown message boxes, dialogs and menus, so that the
// same suites run against this backend without waiting for a person or a date.
#pragma once

#include "platform/Clock.h"
#include "platform/FileDialog.h"
#include "platform/MessageBox.h"
#include "platform/PopupMenu.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace platform::win32 {

// Fixed values for NowLocal and TickCount; std::nullopt returns to the system clocks.
void OverrideLocalTime(std::optional<LocalTime> time);
void OverrideTickCount(std::optional<std::uint32_t> ticks);

// While set, ShowMessageBox asks this function instead of showing a box; an empty function returns
// to real boxes.
using MessageBoxAnswerer = std::function<MsgResult(NativeWnd owner, const std::wstring& text,
                                                   const std::wstring& caption, MsgIcon icon, MsgButtons buttons)>;
void OverrideMessageBox(MessageBoxAnswerer answerer);

// While set, PickOpenFile asks this function for the chosen file (empty: cancelled) instead of
// showing the dialog; an empty function returns to the real dialog.
using OpenFileAnswerer = std::function<std::wstring(NativeWnd owner, const std::wstring& filter,
                                                    const std::vector<std::wstring>& extensions)>;
void OverrideOpenFileDialog(OpenFileAnswerer answerer);

// While set, ShowPopupMenu asks this function for the chosen command (0: dismissed) instead of
// showing the menu; the command is still posted to the owner as the interface says.
using PopupMenuAnswerer = std::function<std::uint32_t(const PopupMenu& menu, NativeWnd owner, Point at,
                                                      std::uint32_t flags, const Rect* exclude)>;
void OverridePopupMenu(PopupMenuAnswerer answerer);

// While set, the login GET tries these XMLHTTP class names (ProgIDs, or CLSIDs in braces) instead
// of the system's list; an empty list stands for a system without any. std::nullopt returns to the
// system's list.
void OverrideXmlHttpClasses(std::optional<std::vector<std::wstring>> classes);

}  // namespace platform::win32
