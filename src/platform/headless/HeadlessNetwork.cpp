// Network adapters on Linux: the machine's interfaces with a hardware address, unless a test scripts them.
#include "platform/Network.h"

#include "platform/headless/HeadlessSystem.h"

#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <sys/socket.h>

#include <algorithm>
#include <mutex>

namespace platform {
namespace {

struct NetworkState {
    std::mutex lock;
    std::optional<std::vector<NetworkAdapter>> scripted;
};

NetworkState& State() {
    static NetworkState state;
    return state;
}

// Interfaces in the order the kernel lists them; the loopback interface and those without a
// hardware address are left out, as the Windows adapter list leaves them out.
std::vector<NetworkAdapter> SystemAdapters() {
    std::vector<NetworkAdapter> adapters;
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0)
        return adapters;
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        if (!entry->ifa_addr || entry->ifa_addr->sa_family != AF_PACKET || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
        if (link->sll_halen == 0)
            continue;
        NetworkAdapter adapter;
        adapter.index = if_nametoindex(entry->ifa_name);
        adapter.addressLength = std::min<std::uint32_t>(link->sll_halen, adapter.address.size());
        std::copy_n(link->sll_addr, adapter.addressLength, adapter.address.begin());
        adapters.push_back(adapter);
    }
    freeifaddrs(list);
    return adapters;
}

}  // namespace

std::vector<NetworkAdapter> NetworkAdapters() {
    {
        auto& state = State();
        std::lock_guard<std::mutex> guard(state.lock);
        if (state.scripted)
            return *state.scripted;
    }
    return SystemAdapters();
}

namespace headless {

void ScriptNetworkAdapters(std::optional<std::vector<NetworkAdapter>> adapters) {
    auto& state = State();
    std::lock_guard<std::mutex> guard(state.lock);
    state.scripted = std::move(adapters);
}

}  // namespace headless
}  // namespace platform
