// Bringing an older knowledge-base file up to the current T_Faq_Info layout.
#pragma once

#include "store/SQLiteDatabase.h"

// Adds the question columns (QuestionPyInfo, QuestionShortPyInfo, Question; all set to '') when the
// T_Faq_Info definition does not mention "Question" yet. A file whose table list cannot be read, or
// without T_Faq_Info, is left alone silently; a failure while altering throws sqlw::SQLiteException
// and leaves the table as it was.
void MigrateFaqTable(sqlw::SQLiteDatabase& db);
