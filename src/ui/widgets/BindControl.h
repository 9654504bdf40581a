// Binding a window's controls once, by name and kind, with a trace when the skin lacks one.
#pragma once

#include "text/Encoding.h"
#include "uikit/SkinWindow.h"

#include <iostream>
#include <string>

namespace ui {

// The control of that name and kind, or null after one line on the standard error stream: a
// window whose skin lacks a control goes without what that control does, and says so.
template <class T>
T* BindControl(const uikit::SkinWindow& window, const std::wstring& name, const char* windowClass) {
    T* control = window.Find<T>(name);
    if (!control) {
        std::cerr << "[" << windowClass << "]: no control \"" << ToUtf8(name) << "\" of the expected kind in the skin."
                  << std::endl;
    }
    return control;
}

}  // namespace ui
