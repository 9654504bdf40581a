// A program context for looking at windows under Wine: GDI+ for the pictures, the source tree's
// skins, a fresh faq.db in a temporary program folder brought up like the program does, and an agent
// logged in by name. Tests fill the knowledge base they want to show.
#pragma once

#include "windows/WindowLook.h"

#include "app/AppContext.h"
#include "app/DataLayer.h"
#include "support/FaqDbFixture.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "uikit/SkinWindow.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <string>

namespace qvtest {

class WindowWorld : public ::testing::Test {
protected:
    static void SetUpTestSuite() { Gdiplus::GdiplusStartup(&s_gdiplus, &s_input, nullptr); }
    static void TearDownTestSuite() { Gdiplus::GdiplusShutdown(s_gdiplus); }

    // The data layer over a fresh faq.db, with `userName` logged in.
    void BringUp(const std::wstring& userName, bool admin) {
        uikit::SkinWindow::SetResourceRoot(SourceTree());
        MakeFaqDb(m_dir);
        m_app.m_programDir = FromUtf8(m_dir.Path());
        InitializeDataLayer(m_app);
        m_app.m_login.userName = userName;
        m_app.m_login.loggedIn = true;
        m_app.m_login.admin = admin;
        m_app.SplitLoginName();
    }

    static inline ULONG_PTR s_gdiplus = 0;
    static inline Gdiplus::GdiplusStartupInput s_input;
    TempDir m_dir;
    CAppContext m_app;
};

}  // namespace qvtest
