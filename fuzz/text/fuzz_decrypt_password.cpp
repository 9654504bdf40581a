// Fuzzes the saved-password cipher: arbitrary text must decrypt safely, and any bytes must round-trip.
#include "text/PasswordCipher.h"

#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);

    // conf.dat is an ordinary file anyone can edit: its text must never be trusted.
    const std::string decrypted = DecryptPassword(input);
    if (decrypted.size() > input.size() / 2)
        std::abort();

    if (DecryptPassword(EncryptPassword(input)) != input)
        std::abort();
    return 0;
}
