// The one exception type of the database wrapper, carrying the throwing site and SQLite's code.
#pragma once

#include <string>

namespace sqlw {

class SQLiteException {
public:
    SQLiteException(std::string message, std::string file, int line, int code);

    const std::string& Message() const { return m_message; }
    // "..\\src\\SQLiteDatabase.cpp" or "..\\src\\SQLiteStatement.cpp".
    const std::string& File() const { return m_file; }
    int Line() const { return m_line; }
    // SQLite's (extended) result code, or -1 when the failure is not an SQLite result.
    int Code() const { return m_code; }

    // "file: F\nline number: L\nerror: M\n".
    std::string Describe() const;
    // Writes the same text without the last line end, then a line end, to the standard error stream.
    void Print() const;

private:
    std::string m_message;
    std::string m_file;
    int m_line;
    int m_code;
};

}  // namespace sqlw
