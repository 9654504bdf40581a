// An image control that may be animated.
#include "uikit/AnimatedImage.h"

namespace uikit {

void AnimatedImage::SetAttribute(const std::wstring& name, const std::wstring& value) {
    if (name == L"autoplay") m_playing = ParseBool(value);
    Control::SetAttribute(name, value);
}

}  // namespace uikit
