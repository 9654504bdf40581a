// One agent's machine for window tests: a program directory with faq.db, conf.dat and client.dat,
// the application context brought up by the real data-layer start-up, the skins of the source tree,
// and the reference server on loopback (the client reaches it through QUORVIN_SERVER_URL).
#pragma once

#include "app/AppContext.h"
#include "app/DataLayer.h"
#include "platform/headless/HeadlessDesktop.h"
#include "platform/headless/HeadlessMessageBox.h"
#include "platform/headless/HeadlessSystem.h"
#include "support/FaqDbFixture.h"
#include "support/ReferenceServer.h"
#include "support/TempDir.h"
#include "text/Encoding.h"
#include "uikit/SkinWindow.h"

#include <cstdlib>
#include <memory>
#include <string>

namespace uitest {

class UiWorld {
public:
    struct Options {
        qvtest::ReferenceServer::Options server{{}, {}, true};  // with the sample knowledge base
        std::string confDat;  // conf.dat's bytes; empty: no conf.dat (the program's defaults)
        bool bringUp = true;  // run the data-layer start-up in the constructor
    };

    UiWorld() : UiWorld(Options{}) {}
    explicit UiWorld(Options options) : m_server(options.server) {
        platform::headless::HeadlessDesktop::Reset();
        platform::headless::ResetSystem();
        platform::headless::ResetMessageBoxes();
        setenv("QUORVIN_SERVER_URL", m_server.BaseUrl().c_str(), 1);
        setenv("QUORVIN_WEB_URL", m_server.BaseUrl().c_str(), 1);
        uikit::SkinWindow::SetResourceRoot(FromUtf8(std::string(QV_SOURCE_DIR) + "/"));
        qvtest::MakeFaqDb(m_dir);
        m_dir.Write("client.dat", "[CLIENT]\nclient=QV-UI-TEST\n");
        if (!options.confDat.empty()) {
            m_dir.Write("conf.dat", options.confDat);
        }
        m_app = std::make_unique<CAppContext>();
        m_app->m_programDir = FromUtf8(m_dir.Path());
        g_app = m_app.get();
        if (options.bringUp) {
            InitializeDataLayer(*m_app);
        }
    }

    ~UiWorld() {
        // Windows first (their handlers may still read the context), then the context.
        platform::headless::HeadlessDesktop::Reset();
        if (g_app == m_app.get()) {
            g_app = nullptr;
        }
        m_app.reset();
        platform::headless::ResetSystem();
        platform::headless::ResetMessageBoxes();
        unsetenv("QUORVIN_SERVER_URL");
        unsetenv("QUORVIN_WEB_URL");
    }

    UiWorld(const UiWorld&) = delete;
    UiWorld& operator=(const UiWorld&) = delete;

    CAppContext& App() { return *m_app; }
    qvtest::ReferenceServer& Server() { return m_server; }
    const qvtest::TempDir& Dir() const { return m_dir; }
    // Drops the context (as shutdown does) so that a test can start the program afresh on the same
    // directory.
    void ReleaseApp() {
        if (g_app == m_app.get()) {
            g_app = nullptr;
        }
        m_app.reset();
    }

private:
    qvtest::ReferenceServer m_server;
    qvtest::TempDir m_dir;
    std::unique_ptr<CAppContext> m_app;
};

}  // namespace uitest
