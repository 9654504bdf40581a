// quorvin-kb: the command table and what a command is given to work with.
#pragma once

#include <cstddef>
#include <map>
#include <ostream>
#include <set>
#include <string>
#include <vector>

constexpr int kExitOk = 0;
constexpr int kExitFailure = 1;  // the command could not do its job (message on stderr)
constexpr int kExitUsage = 2;    // the command line was wrong (usage on stderr)

// One call of a command: its operands and options (UTF-8) and where to write.
struct KbInvocation {
    std::vector<std::string> operands;
    std::map<std::string, std::string> values;  // options with a value, such as --db
    std::set<std::string> flags;                // options without one, such as --public
    std::ostream& out;
    std::ostream& err;

    // The knowledge-base file the command works on: --db, or faq.db in the current folder.
    std::string DbPath() const;
    bool HasFlag(const std::string& flag) const { return flags.count(flag) != 0; }
    // The value of an option, or `fallback` when it was not given.
    std::string Value(const std::string& option, const std::string& fallback = std::string()) const;
    // Writes "quorvin-kb: " + message as one line on stderr and returns kExitFailure.
    int Fail(const std::string& message) const;
    // Writes "quorvin-kb: " + problem and the usage text on stderr and returns kExitUsage.
    int UsageFail(const std::string& problem) const;
};

struct KbCommand {
    const char* name;
    const char* operands;  // as shown in the usage text, such as "PATH"
    const char* summary;
    std::size_t minOperands;
    std::size_t maxOperands;
    std::vector<std::string> valueOptions;  // besides --db, which every command accepts
    std::vector<std::string> flagOptions;
    int (*run)(const KbInvocation& call);
};

// Every command, in the order the usage text lists them.
const std::vector<KbCommand>& KbCommands();

// Runs the tool on `args` (without the program name, UTF-8) and returns the exit code.
int RunKb(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);
