// The category tag bar.
#include "ui/widgets/CTagUIContainer.h"

#include "platform/Message.h"
#include "platform/MessageIds.h"
#include "ui/models/TagLayout.h"

#include <memory>
#include <utility>

namespace ui {
namespace {

std::unique_ptr<uikit::Control> Spacer(int width, int height) {
    auto spacer = std::make_unique<uikit::Control>();
    spacer->SetFixedWidth(width);
    spacer->SetFixedHeight(height);
    // Spacers take no mouse input, so only the tag options react to the pointer.
    spacer->SetMouseEnabled(false);
    return spacer;
}

}  // namespace

// The vertical scroll bar lets the bar show rows beyond its fixed height.
CTagUIContainer::CTagUIContainer() { SetAttribute(L"vscrollbar", L"true"); }

void CTagUIContainer::RemoveAllTags() {
    m_items.clear();
    // m_current is kept, so a chosen category is selected again if its tag is added and laid out.
    RemoveAll();
    m_rows = 0;
}

// Adding only stores the item; no option appears until LayoutTags runs.
void CTagUIContainer::AddTag(TagItem item) { m_items.push_back(std::move(item)); }

void CTagUIContainer::SetCurrentCategory(int categoryId) {
    m_current = categoryId;
    for (const TagItem& item : m_items) {
        // The lookup goes by name among the current children, so items not yet laid out are
        // skipped. m_current is still set, and LayoutTags selects the tag later.
        if (uikit::Option* option = TagOption(item.categoryId)) option->SetSelected(item.categoryId == categoryId, false);
    }
}

uikit::Option* CTagUIContainer::TagOption(int categoryId) const {
    // FindControl is reached through a non-const pointer.
    Control* self = const_cast<CTagUIContainer*>(this);
    return dynamic_cast<uikit::Option*>(self->FindControl(L"tag" + std::to_wstring(categoryId)));
}

void CTagUIContainer::LayoutTags() {
    RemoveAll();
    const int width = GetRect().Width();
    // A width under 100 falls back to m_lastWidth. If that is also under 100 (0 before the first
    // usable SetPos), the bar is left empty with RowCount 0.
    const int available = width < kTagMinLayoutWidth ? m_lastWidth : width;
    if (available < kTagMinLayoutWidth) {
        // Not laid out yet: the rows are made once the bar has its width.
        m_rows = 0;
        return;
    }
    std::vector<int> widths;
    widths.reserve(m_items.size());
    // Widths are taken in item order, so rowOf[i] belongs to m_items[i].
    for (const TagItem& item : m_items) widths.push_back(item.textWidth);
    const TagRows rows = LayoutTagRows(widths, available);

    Add(Spacer(0, kTagRowGap));
    auto* row = Add(std::make_unique<uikit::HorizontalLayout>());
    row->SetFixedHeight(kTagRowHeight);
    int rowIndex = 0;
    for (size_t i = 0; i < m_items.size(); ++i) {
        const TagItem& item = m_items[i];
        // rowOf never decreases, so a change of index always opens the next row, preceded by its
        // gap spacer.
        if (rows.rowOf[i] != rowIndex) {
            Add(Spacer(0, kTagRowGap));
            row = Add(std::make_unique<uikit::HorizontalLayout>());
            row->SetFixedHeight(kTagRowHeight);
            rowIndex = rows.rowOf[i];
        }
        // The spacer plus the option's TagWidth make up exactly the TagRoom that LayoutTagRows
        // counted.
        row->Add(Spacer(kTagGap, kTagRowHeight));
        auto option = std::make_unique<uikit::Option>();
        option->ApplyAttributeList(item.attributes);
        option->SetAttribute(L"align", L"center");  // the text margin is split on both sides
        option->SetName(L"tag" + std::to_wstring(item.categoryId));
        option->SetFixedWidth(TagWidth(item.textWidth));
        option->SetText(item.name);
        option->SetTag(item.categoryId);
        option->SetSelected(item.categoryId == m_current, false);
        // The handler captures the id by value rather than the item, because m_items may be
        // cleared and refilled.
        const int id = item.categoryId;
        option->AddNotifyHandler([this, id](uikit::Notification& n) {
            if (n.type != uikit::kNotifyClick) return;
            m_current = id;
            // m_current changes on every click, but a message is posted only once a target window
            // is set.
            if (m_target != platform::kNoWindow) {
                platform::PostWindowMessage(m_target, platform::kWmTagClicked, static_cast<platform::WParam>(id));
            }
        });
        row->Add(std::move(option));
    }
    Add(Spacer(0, kTagBottomGap));
    m_rows = rows.rows;
    // The height is set only in automatic mode. At a total of 200 or more the current fixed height
    // stays and the bar scrolls.
    if (m_autoHeight) SetFixedHeight(AutoTagBarHeight(rows.totalHeight, FixedHeight()));
}

void CTagUIContainer::SetPos(const uikit::Rect& rect) {
    const int width = rect.Width();
    // Only widths above 100 that differ from the last one rebuild. A repeated width, or a width of
    // exactly 100 or less, skips the layout.
    if (width > kTagMinLayoutWidth && width != m_lastWidth) {
        m_lastWidth = width;
        // The rect is set first so that LayoutTags reads the new width from GetRect.
        uikit::VerticalLayout::SetPos(rect);  // the width the rows are made for
        LayoutTags();
    }
    // After a rebuild this places the newly added rows; without a rebuild it is the only call.
    uikit::VerticalLayout::SetPos(rect);
}

}  // namespace ui
