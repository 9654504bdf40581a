// Binding a window's controls once to typed pointers: a control the skin lacks (or of another
// kind) is reported on the standard error stream and left null, so only its own behaviour goes.
#pragma once

#include "text/Encoding.h"
#include "uikit/SkinWindow.h"

#include <cstdio>
#include <string>

namespace ui {

template <class T>
T* BindControl(const uikit::SkinWindow& window, const std::wstring& windowClass, const std::wstring& name) {
    T* control = window.Find<T>(name);
    if (!control) {
        std::fprintf(stderr, "%s: control %s missing from the skin\n", ToUtf8(windowClass).c_str(),
                     ToUtf8(name).c_str());
    }
    return control;
}

}  // namespace ui
