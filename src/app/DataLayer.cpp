// Data-layer initialisation.
#include "app/DataLayer.h"

#include "app/AppContext.h"
#include "app/ClientIdentity.h"
#include "app/Settings.h"
#include "platform/MessageBox.h"
#include "store/Migration.h"
#include "store/SQLiteDatabase.h"
#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"
#include "text/Encoding.h"

#include <memory>

namespace {

void ReportDataFailure() {
    platform::ShowMessageBox(platform::kNoWindow, L"数据初始化失败，请检查数据文件是否完整", L"Quorvin",
                             platform::MsgIcon::Error);
}

}  // namespace

bool InitializeDataLayer(CAppContext& app) {
    // The accessibility module is only used to reach browsers embedded in Windows chat clients;
    // it stays null here.
    ReadClientFile(app);
    app.m_version = ProgramVersion();
    app.m_machineId = MachineId();
    LoadSettings(app);

    const std::string path = ToUtf8(app.m_programDir + L"faq.db");
    try {
        app.m_database = std::make_unique<sqlw::SQLiteDatabase>(path);
    } catch (const sqlw::SQLiteException&) {
        app.m_database.reset();
        ReportDataFailure();
        return false;
    }

    // A file that is no database at all, or that cannot be brought up to date (read-only, damaged),
    // is treated like a missing one instead of failing every later operation or ending the program.
    // SQLite reads the file only when first asked, so the table list is read here.
    try {
        sqlw::SQLiteStatement tables(app.m_database.get());
        tables.Prepare("select count(*) from sqlite_master");
        tables.FetchRow();
        tables.Finalize();
        MigrateFaqTable(*app.m_database);
    } catch (const sqlw::SQLiteException&) {
        app.m_database.reset();
        ReportDataFailure();
        return false;
    }

    app.m_repository.SetDatabase(app.m_database.get());
    // A file damaged further in still gives what could be read; the agent is told it is incomplete.
    if (!app.m_repository.LoadKnowledgeBase()) {
        ReportDataFailure();
    }
    app.StartRequestWorker();
    return true;
}
