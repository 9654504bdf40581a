// Small text operations: splitting, replacing, file extensions, the tick text.
#pragma once

#include <string>
#include <vector>

// Splits at every character found in `separators` (a set of single characters) and drops empty parts.
std::vector<std::wstring> SplitAny(const std::wstring& text, const std::wstring& separators);
std::vector<std::string> SplitAny(const std::string& text, const std::string& separators);
// Replaces every occurrence left to right, never rescanning replaced text.
std::wstring ReplaceAll(const std::wstring& text, const std::wstring& from, const std::wstring& to);
// The text after the last "."; empty when there is none.
std::wstring FileExtension(const std::wstring& name);
// The current millisecond tick count as decimal text.
std::wstring TickText();
