// The docked panel's rectangle per client kind.
#include "ui/models/PanelDocking.h"

#include "chat/ChatTarget.h"

namespace ui {
namespace {

// QQ and Aliwangwang draw a frame around their chat windows: the panel tucks into it.
struct KindOffsets {
    int inset = 0;
    int shift = 0;
};

KindOffsets OffsetsFor(int kind) {
    if (kind == chat::kKindQq) return {4, -6};
    if (kind == chat::kKindWangwangFrame || kind == chat::kKindWangwangWeb) return {4, 0};
    return {};
}

}  // namespace

platform::Rect PanelRect(const platform::Rect& chat, int kind, bool expanded, bool attachRight,
                         const platform::DpiScale& scale) {
    if (!expanded) {
        int left = chat.right - 274;
        int top = chat.top + (kind == chat::kKindWangwangWeb ? 45 : 68);
        if (kind == chat::kKindQq) {
            left = chat.right - 85;
            top = chat.top + 28;
        }
        return {left, top, left + scale.Scale(kCollapsedWidth), top + scale.Scale(kCollapsedHeight)};
    }
    const KindOffsets offsets = OffsetsFor(kind);
    int height = chat.Height() - 11;
    if (kind == chat::kKindWeChat) height += 12;
    const int top = chat.top - offsets.shift;
    const int width = scale.Scale(kPanelWidth);
    const int left = attachRight ? chat.right - offsets.inset : chat.left - width + offsets.inset;
    return {left, top, left + width, top + height};
}

}  // namespace ui
