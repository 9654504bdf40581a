// The sample skin with every control kind, loaded into a window-less host for control tests.
#pragma once

#include "uikit/Container.h"
#include "uikit/ControlHost.h"
#include "uikit/SkinBuilder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace uikittest {

// The program-defined control of the sample skin (created through the create-control callback).
class TagBar : public uikit::HorizontalLayout {
public:
    // The kinds test compares ClassName strings, so this override is what makes the
    // program-defined control show up as "TagBar" there.
    std::wstring ClassName() const override { return L"TagBar"; }
};

class GalleryFactory : public uikit::ControlFactory {
public:
    // Only the element name "TagBar" yields a control; every other name gets nullptr.
    std::unique_ptr<uikit::Control> CreateControl(const std::wstring& elementName) override {
        if (elementName == L"TagBar") return std::make_unique<TagBar>();
        return nullptr;
    }
};

inline std::wstring SourceDir() {
    // QV_SOURCE_DIR is widened one char at a time, so only single-byte (ASCII) path characters
    // come through unchanged.
    std::string dir = QV_SOURCE_DIR;
    return std::wstring(dir.begin(), dir.end());
}

inline std::wstring GalleryPath() { return SourceDir() + L"/skins/default/gallery.xml"; }

// A notification as seen by the window: its type and the name of its sender.
struct Seen {
    // wParam and text default to 0 and empty, so an expectation can name just the type and the
    // sender.
    Seen(std::wstring type_, std::wstring sender_, std::uintptr_t wParam_ = 0, std::wstring text_ = std::wstring())
        : type(std::move(type_)), sender(std::move(sender_)), wParam(wParam_), text(std::move(text_)) {}
    std::wstring type;
    std::wstring sender;
    std::uintptr_t wParam = 0;
    std::wstring text;
    // All four fields must match, so an expected Seen with no wParam or text only equals a
    // notification that also has 0 and empty text.
    bool operator==(const Seen& other) const {
        return type == other.type && sender == other.sender && wParam == other.wParam && text == other.text;
    }
};

// Found by argument-dependent lookup, so gtest failure messages print a Seen readably; the text
// part appears only when it is non-empty.
inline void PrintTo(const Seen& seen, std::ostream* os) {
    *os << testing::PrintToString(seen.type) << " from " << testing::PrintToString(seen.sender) << " w=" << seen.wParam;
    if (!seen.text.empty()) *os << " text=" << testing::PrintToString(seen.text);
}

class GalleryHost : public testing::Test {
protected:
    // The skin is built, installed as root, sized and given a listener before the first
    // EnsureLayout, so anything that layout sends is already recorded in seen.
    void SetUp() override {
        uikit::SkinBuilder builder(host, &factory);
        uikit::SkinResult skin = builder.BuildFromFile(GalleryPath());
        // A fatal failure here ends SetUp, and gtest then does not run the test body.
        ASSERT_TRUE(skin.Ok()) << testing::PrintToString(skin.error);
        EXPECT_TRUE(skin.skipped.empty()) << testing::PrintToString(skin.skipped);
        windowSize = skin.windowSize;
        host.SetRoot(std::move(skin.root));
        host.SetClientSize(windowSize);
        host.SetNotifyListener([this](uikit::Notification& n) {
            // A notification without a sender is recorded with an empty sender name.
            seen.emplace_back(n.type, n.sender ? n.sender->Name() : std::wstring(), n.wParam, n.text);
        });
        host.EnsureLayout();
    }

    template <class T>
    T& Get(const std::wstring& name) {
        // A null from Find<T> becomes a logic_error, so a test stops with an exception instead of
        // dereferencing null.
        T* control = host.Find<T>(name);
        if (!control) throw std::logic_error("missing control");
        return *control;
    }

    void Click(uikit::Control& control) {
        // Layout runs first so the rectangle whose centre is clicked is current; the move comes
        // before the press so the control is hovered when pressed.
        host.EnsureLayout();
        uikit::Point pt = control.GetRect().Center();
        host.MouseMove(pt);
        host.ButtonDown(pt);
        host.ButtonUp(pt);
    }

    // Declared before host, so factory is destroyed after host.
    GalleryFactory factory;
    uikit::ControlHost host;
    uikit::Size windowSize;
    std::vector<Seen> seen;
};

}  // namespace uikittest
