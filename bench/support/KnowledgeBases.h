// Knowledge bases of a given number of answers for the benchmarks: customer-service replies strung
// from common phrases, four in five with a question, a skewed use count; written through the
// repository so that every pinyin column is what the program writes.
#pragma once

#include <string>

namespace qvbench {

// The path of the cached knowledge base of `answers` answers, generated on first use.
std::string KnowledgeBase(int answers);
// A fresh copy of it, for benchmarks that write.
std::string ScratchCopy(int answers);

}  // namespace qvbench
