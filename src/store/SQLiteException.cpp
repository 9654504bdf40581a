// The database wrapper's exception: the failure text and where it was raised.
#include "store/SQLiteException.h"

#include <iostream>
#include <utility>

namespace sqlw {

SQLiteException::SQLiteException(std::string message, std::string file, int line, int code)
    : m_message(std::move(message)), m_file(std::move(file)), m_line(line), m_code(code) {}

std::string SQLiteException::Describe() const {
    return "file: " + m_file + "\nline number: " + std::to_string(m_line) + "\nerror: " + m_message + "\n";
}

void SQLiteException::Print() const {
    std::cerr << "file: " << m_file << "\nline number: " << m_line << "\nerror: " << m_message << std::endl;
}

}  // namespace sqlw
