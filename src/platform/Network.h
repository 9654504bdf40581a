// The list of network adapters, as the machine identifier needs it.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace platform {

struct NetworkAdapter {
    std::uint32_t index = 0;                   // interface index
    std::array<std::uint8_t, 8> address{};     // hardware address, zero-padded
    std::uint32_t addressLength = 0;           // bytes of `address` in use
};

// Adapters in the system's order; empty when there are none.
std::vector<NetworkAdapter> NetworkAdapters();

}  // namespace platform
