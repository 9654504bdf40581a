// An image control that may be animated.
#pragma once

#include "uikit/Control.h"

#include <string>

namespace uikit {

// An image (possibly animated) from "bkimage"; plays while "autoplay" is on (the default) until
// Stop(). The frames themselves are the canvas's business; the control keeps the state.
class AnimatedImage : public Control {
public:
    std::wstring ClassName() const override { return L"AnimatedImage"; }

    std::wstring ImageFile() const { return Image(L"bkimage").file; }
    void SetImageFile(const std::wstring& file) { SetImage(L"bkimage", file); }
    bool IsPlaying() const { return m_playing; }
    void Play() {
        m_playing = true;
        Invalidate();
    }
    void Stop() {
        m_playing = false;
        Invalidate();
    }

    void SetAttribute(const std::wstring& name, const std::wstring& value) override;

private:
    bool m_playing = true;
};

}  // namespace uikit
