// The category tag bar of the knowledge-base window: one option per category, in rows that wrap at
// the bar's width; the bar grows with its rows up to a limit, then scrolls.
#pragma once

#include "platform/Types.h"
#include "uikit/Button.h"
#include "uikit/Container.h"

#include <string>
#include <vector>

namespace ui {

// One tag: the category it stands for, its measured text and its looks.
struct TagItem {
    std::wstring name;
    int categoryId = 0;
    int textWidth = 0;
    int textHeight = 0;
    std::wstring attributes;
};

// A click on a tag makes its category current and posts kWmTagClicked (wParam = category id) to
// the target window. Each tag option is named "tag" + category id.
class CTagUIContainer : public uikit::VerticalLayout {
public:
    CTagUIContainer();
    std::wstring ClassName() const override { return L"tagUIContainer"; }

    void SetTargetWindow(platform::NativeWnd wnd) { m_target = wnd; }
    void RemoveAllTags();
    void AddTag(TagItem item);
    const std::vector<TagItem>& Tags() const { return m_items; }
    // 0 when none.
    int CurrentCategory() const { return m_current; }
    // Marks the tag of that category selected (no notification).
    void SetCurrentCategory(int categoryId);
    // With the automatic height on (the default), the bar takes its content's height while that
    // stays below 200 pixels.
    void SetAutoHeight(bool on) { m_autoHeight = on; }
    // Rebuilds the rows for the bar's width (or the last usable width) and adjusts the height.
    void LayoutTags();
    // The rows after the last layout.
    int RowCount() const { return m_rows; }
    uikit::Option* TagOption(int categoryId) const;

    void SetPos(const uikit::Rect& rect) override;

private:
    std::vector<TagItem> m_items;
    platform::NativeWnd m_target = platform::kNoWindow;
    int m_current = 0;
    bool m_autoHeight = true;
    int m_lastWidth = 0;
    int m_rows = 0;
};

}  // namespace ui
