// The program's entry: start-up in order, the modal login, the main window's message loop, and
// every road to the end.
#pragma once

#include <string>

struct StartupOptions {
    // Where faq.db, conf.dat, client.dat and data/setup.exe are; empty: the directory of the
    // program's own file.
    std::wstring programDir;
};

// Runs the program from start to end on the calling (UI) thread; always 0. A second copy, a
// declined login and a pending upgrade each end it early, every one with the context destroyed.
int RunQuorvin(const StartupOptions& options = StartupOptions());
