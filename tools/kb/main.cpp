// quorvin-kb: entry point; hands the arguments to the command runner as UTF-8.
#include <iostream>
#include <string>
#include <vector>

#include "KbCommand.h"

#ifdef _WIN32
#include "text/Encoding.h"

// Windows passes narrow arguments in the ANSI code page; the wide ones carry every character.
int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    for (int i = 1; i < argc; ++i) {
        args.push_back(ToUtf8(argv[i]));
    }
    return RunKb(args, std::cout, std::cerr);
}
#else
int main(int argc, char** argv) {
    return RunKb(std::vector<std::string>(argv + 1, argv + argc), std::cout, std::cerr);
}
#endif
