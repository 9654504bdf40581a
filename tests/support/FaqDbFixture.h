// Knowledge-base files for tests: a fresh one from the program's schema, or one of the old layout.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "store/SQLiteDatabase.h"
#include "support/TempDir.h"

namespace qvtest {

// Makes `name` in `dir` from the program's schema and returns its path; throws std::runtime_error
// when that fails.
std::string MakeFaqDb(const TempDir& dir, const std::string& name = "faq.db");

// Makes `name` in `dir` whose T_Faq_Info predates the question columns (QuestionPyInfo,
// QuestionShortPyInfo, Question), with T_Cate_Info as today; returns its path.
std::string MakeOldLayoutFaqDb(const TempDir& dir, const std::string& name = "faq.db");

// Runs one or more SQL statements on the file at `path`; throws std::runtime_error on failure.
// Meant for seeding rows and for odd layouts that the wrapper cannot produce.
void ExecSql(const std::string& path, const std::string& sql);

// A file of `categories` categories and `answers` answers whose answers' first page is then
// overwritten: the schema and the categories still read, the answers end in "malformed".
void MakeFaqDbDamagedInItsAnswers(const std::string& path, int categories, int answers);

// The column names of `table` in declaration order, and a column's declared type ("" when absent).
std::vector<std::string> TableColumns(sqlw::SQLiteDatabase& db, const std::string& table);
std::string DeclaredType(sqlw::SQLiteDatabase& db, const std::string& table, const std::string& column);

// A test with a fresh faq.db in its own temporary directory, opened through the wrapper.
class FaqDbTest : public ::testing::Test {
protected:
    TempDir m_dir;
    std::string m_path = MakeFaqDb(m_dir);
    sqlw::SQLiteDatabase m_db{m_path};
};

}  // namespace qvtest
