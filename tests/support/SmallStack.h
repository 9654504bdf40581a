// Runs a piece of a test on a thread with a small stack, the size a Windows thread gets by default,
// so that code which recurses on untrusted input fails the same way on Linux as on Windows.
#pragma once

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace qvtest {

constexpr std::size_t kWindowsDefaultStack = 1024 * 1024;

// Runs `body` on a new thread with `stackBytes` of stack and waits for it; false when no such thread
// could be started.
inline bool RunOnStack(std::size_t stackBytes, const std::function<void()>& body) {
    pthread_attr_t attributes;
    if (pthread_attr_init(&attributes) != 0) {
        return false;
    }
    pthread_t thread;
    auto run = [](void* argument) -> void* {
        (*static_cast<const std::function<void()>*>(argument))();
        return nullptr;
    };
    const bool started = pthread_attr_setstacksize(&attributes, stackBytes) == 0 &&
                         pthread_create(&thread, &attributes, run, const_cast<std::function<void()>*>(&body)) == 0;
    pthread_attr_destroy(&attributes);
    if (started) {
        pthread_join(thread, nullptr);
    }
    return started;
}

}  // namespace qvtest
