// quorvin-kb: command-line parsing, usage text and dispatch to the command table.
#include "KbCommand.h"

#include <algorithm>

namespace {

// Every command accepts --db, even though it is not in any command's valueOptions (see the option
// loop), and DbPath falls back to faq.db resolved against the current working folder.
const char* const kDbOption = "--db";
const char* const kDefaultDb = "faq.db";

// Builds one synopsis per table entry, so a command added to KbCommands appears here with no
// further change; for example add-answer prints as "add-answer CATEGORY_ID TEXT [--question
// VALUE]".
void PrintUsage(std::ostream& stream) {
    stream << "usage: quorvin-kb COMMAND [ARGUMENTS] [--db PATH]\n"
              "Works on the knowledge-base file given by --db (default: faq.db in the current folder).\n"
              "Text in and out is UTF-8.\n\ncommands:\n";
    for (const KbCommand& command : KbCommands()) {
        // Dereferencing `operands` tests for an empty string, so commands without operands, such
        // as list, get no trailing space.
        std::string synopsis = std::string(command.name) + (*command.operands ? " " : "") + command.operands;
        for (const std::string& option : command.valueOptions) {
            synopsis += " [" + option + " VALUE]";
        }
        for (const std::string& flag : command.flagOptions) {
            synopsis += " [" + flag + "]";
        }
        stream << "  " << synopsis << "\n      " << command.summary << "\n";
    }
}

// Usage errors print the usage text on err and return 2, while an explicit help request prints it
// on out and returns 0.
int UsageError(std::ostream& err, const std::string& problem) {
    err << "quorvin-kb: " << problem << "\n";
    PrintUsage(err);
    return kExitUsage;
}

bool Contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

}  // namespace

std::string KbInvocation::DbPath() const {
    return Value(kDbOption, kDefaultDb);
}

std::string KbInvocation::Value(const std::string& option, const std::string& fallback) const {
    const auto found = values.find(option);
    return found == values.end() ? fallback : found->second;
}

int KbInvocation::Fail(const std::string& message) const {
    err << "quorvin-kb: " << message << "\n";
    return kExitFailure;
}

int KbInvocation::UsageFail(const std::string& problem) const {
    return UsageError(err, problem);
}

int RunKb(const std::vector<std::string>& given, std::ostream& out, std::ostream& err) {
    // "--db PATH" may also stand before the command, as scripts usually write it.
    std::vector<std::string> args = given;
    std::string leadingDb;
    // A leading --db is recognised only as the first two arguments; a later --db after the command
    // is also stored into values, so it replaces this one.
    if (args.size() >= 2 && args[0] == kDbOption) {
        leadingDb = args[1];
        args.erase(args.begin(), args.begin() + 2);
    }
    if (args.empty()) {
        return UsageError(err, "no command given");
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        PrintUsage(out);
        return kExitOk;
    }
    const auto& commands = KbCommands();
    const auto command = std::find_if(commands.begin(), commands.end(),
                                      [&](const KbCommand& c) { return args[0] == c.name; });
    if (command == commands.end()) {
        return UsageError(err, "unknown command '" + args[0] + "'");
    }

    // The invocation keeps references to `out` and `err`, so it must not outlive the streams
    // passed to RunKb.
    KbInvocation call{{}, {}, {}, out, err};
    if (!leadingDb.empty()) {
        call.values[kDbOption] = leadingDb;
    }
    bool operandsOnly = false;  // after "--" everything is an operand, even text starting with "--"
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Anything not starting with "--" is an operand, including "-" and single-dash text such
        // as "-x".
        if (operandsOnly || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            call.operands.push_back(arg);
        } else if (arg == "--") {
            operandsOnly = true;
        } else if (arg == kDbOption || Contains(command->valueOptions, arg)) {
            // The value is taken as given, even when it starts with "--"; for example "--question
            // --x" sets the question to "--x".
            if (i + 1 >= args.size()) {
                return UsageError(err, "option " + arg + " needs a value");
            }
            // A repeated option keeps its last value.
            call.values[arg] = args[++i];
        } else if (Contains(command->flagOptions, arg)) {
            call.flags.insert(arg);
        } else {
            return UsageError(err, "unknown option " + arg + " for " + command->name);
        }
    }
    // The count is checked only after all options are read, so options may stand anywhere; because
    // of this check, a command's run function can index operands up to minOperands without further
    // checks.
    if (call.operands.size() < command->minOperands || call.operands.size() > command->maxOperands) {
        return UsageError(err, std::string("wrong number of arguments for ") + command->name);
    }
    return command->run(call);
}
