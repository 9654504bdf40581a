// Administration sub-commands run against the data directory (also while the server runs).
#pragma once

#include "KnowledgeStore.h"

#include <string>
#include <vector>

namespace qvserver {

// Runs one sub-command with its arguments; returns the process exit code. Messages go to stderr,
// listings to stdout.
int RunAdminCommand(KnowledgeStore& store, const std::string& command, const std::vector<std::string>& args);

bool IsAdminCommand(const std::string& command);

// Splits "user@company"; false when either part is missing.
bool SplitLogin(const std::string& login, std::string& user, std::string& company);

}  // namespace qvserver
