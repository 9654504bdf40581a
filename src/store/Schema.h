// The knowledge base's table definitions and the making of an empty knowledge-base file.
#pragma once

#include <string>

// The CREATE TABLE statements of T_Cate_Info and T_Faq_Info (UTF-8 SQL, several statements).
extern const char* const kKnowledgeBaseSchema;

// Creates a new database file at `utf8Path` holding the empty tables. Refuses a path that already
// exists (the file is left untouched). On failure returns false with a one-line reason in `error`
// and leaves no file behind.
bool CreateKnowledgeBaseFile(const std::string& utf8Path, std::string& error);
