// Win32-style pop-up menus: a list of items shown at a point, answering the chosen command.
#pragma once

#include "platform/Types.h"

#include <cstdint>
#include <string>
#include <vector>

namespace platform {

struct MenuItem {
    std::uint32_t command = 0;
    std::wstring text;
    bool separator = false;
    bool checked = false;
    bool disabled = false;
};

struct PopupMenu {
    std::vector<MenuItem> items;

    PopupMenu& Add(std::uint32_t command, const std::wstring& text, bool checked = false, bool disabled = false) {
        items.push_back({command, text, false, checked, disabled});
        return *this;
    }
    PopupMenu& AddSeparator() {
        items.push_back({0, std::wstring(), true, false, false});
        return *this;
    }
};

// Alignment and behaviour flags, with the values of the Windows API.
constexpr std::uint32_t kMenuLeftButton = 0x0000u;
constexpr std::uint32_t kMenuRightButton = 0x0002u;
constexpr std::uint32_t kMenuLeftAlign = 0x0000u;
constexpr std::uint32_t kMenuCenterAlign = 0x0004u;
constexpr std::uint32_t kMenuRightAlign = 0x0008u;
constexpr std::uint32_t kMenuTopAlign = 0x0000u;
constexpr std::uint32_t kMenuVCenterAlign = 0x0010u;
constexpr std::uint32_t kMenuBottomAlign = 0x0020u;
constexpr std::uint32_t kMenuReturnCommand = 0x0100u;

// Shows the menu at the screen point and returns the chosen item's command, 0 when the menu was
// dismissed. Without kMenuReturnCommand the choice is also posted to `owner` as kWmCommand with
// wParam = command. `exclude` (screen coordinates) is an area the menu must not cover.
std::uint32_t ShowPopupMenu(const PopupMenu& menu, NativeWnd owner, Point at, std::uint32_t flags,
                            const Rect* exclude = nullptr);

}  // namespace platform
