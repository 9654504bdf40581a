// Upgrade of T_Faq_Info files written before answers carried the customer's question.
#include "store/Migration.h"

#include <string>

#include "store/SQLiteException.h"
#include "store/SQLiteStatement.h"

namespace {

// The definition of T_Faq_Info, or "" when there is no such table or the list cannot be read.
std::string FaqTableDefinition(sqlw::SQLiteDatabase& db) {
    try {
        sqlw::SQLiteStatement st(&db);
        st.Prepare("select * from sqlite_master where tbl_name='T_Faq_Info'");
        if (!st.FetchRow()) {
            return std::string();
        }
        return st.ColumnText("sql");
    } catch (const sqlw::SQLiteException&) {
        // An unreadable table list is not the migration's to report: opening and loading will.
        return std::string();
    }
}

void Execute(sqlw::SQLiteDatabase& db, const char* sql) {
    sqlw::SQLiteStatement st(&db);
    st.Prepare(sql);
    st.Run();
    st.Finalize();
}

}  // namespace

void MigrateFaqTable(sqlw::SQLiteDatabase& db) {
    const std::string definition = FaqTableDefinition(db);
    if (definition.empty() || definition.find("Question") != std::string::npos) {
        return;
    }
    // All or nothing: after a partial upgrade the definition would already mention "Question", so
    // the missing columns would never be added on a later start. A savepoint also nests inside a
    // transaction the caller may have open.
    Execute(db, "SAVEPOINT faq_question_columns");
    try {
        Execute(db, "ALTER TABLE T_Faq_Info ADD COLUMN QuestionPyInfo varchar(100) ;");
        Execute(db, "ALTER TABLE T_Faq_Info ADD COLUMN QuestionShortPyInfo varchar(100) ;");
        Execute(db, "ALTER TABLE T_Faq_Info ADD COLUMN Question varchar(100) ;");
        Execute(db, "update T_Faq_Info set QuestionPyInfo = '',QuestionShortPyInfo='', Question='' ");
        Execute(db, "RELEASE faq_question_columns");
    } catch (const sqlw::SQLiteException&) {
        try {
            Execute(db, "ROLLBACK TO faq_question_columns");
            Execute(db, "RELEASE faq_question_columns");
        } catch (const sqlw::SQLiteException&) {
            // SQLite may already have rolled back on its own; the original failure is what matters.
        }
        throw;
    }
}
