// Fuzzes the login reply parser with arbitrary reply texts.
#include "net/LoginProtocol.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const net::LoginReply reply = net::ParseLoginReply(text, L"http://127.0.0.1");
    // Empty values always give way to their defaults.
    if (reply.hotName.empty() || reply.hotUrl.empty()) {
        std::abort();
    }
    LoginState login;
    net::ApplyLoginReply(reply, login);
    return 0;
}
