// Runs a command line through the POSIX shell, as a user would, and collects what it wrote.
#pragma once

#include "support/TempDir.h"

#include <sys/wait.h>

#include <cstdlib>
#include <string>

namespace qvtest {

struct ShellRun {
    int exitCode = -1;  // -1 when the command did not exit normally
    std::string out;
    std::string err;
};

// Quotes text as one word of a shell command line.
inline std::string ShellQuote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

// Runs `command` with its standard output and error sent to files in `dir`, then reads them back.
inline ShellRun RunShell(const std::string& command, const TempDir& dir) {
    const std::string redirected =
        command + " >" + ShellQuote(dir.File(".out")) + " 2>" + ShellQuote(dir.File(".err"));
    const int status = std::system(redirected.c_str());
    ShellRun run;
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.out = dir.Read(".out");
    run.err = dir.Read(".err");
    return run;
}

}  // namespace qvtest
