// Network adapters on Windows from GetAdaptersInfo, in the system's order.
#include "platform/Network.h"

#include <winsock2.h>
#include <windows.h>
#include <iphlpapi.h>

#include <algorithm>

namespace platform {

std::vector<NetworkAdapter> NetworkAdapters() {
    std::vector<NetworkAdapter> adapters;
    ULONG size = 0;
    if (GetAdaptersInfo(nullptr, &size) != ERROR_BUFFER_OVERFLOW || size == 0)
        return adapters;
    // The list may grow between the two calls; retry a few times with the size asked for.
    std::vector<unsigned char> buffer;
    DWORD result = ERROR_BUFFER_OVERFLOW;
    for (int attempt = 0; attempt < 4 && result == ERROR_BUFFER_OVERFLOW; ++attempt) {
        buffer.resize(size);
        result = GetAdaptersInfo(reinterpret_cast<IP_ADAPTER_INFO*>(buffer.data()), &size);
    }
    if (result != ERROR_SUCCESS)
        return adapters;
    for (const auto* info = reinterpret_cast<const IP_ADAPTER_INFO*>(buffer.data()); info; info = info->Next) {
        NetworkAdapter adapter;
        adapter.index = info->Index;
        adapter.addressLength = std::min<std::uint32_t>(info->AddressLength, adapter.address.size());
        std::copy_n(info->Address, adapter.addressLength, adapter.address.begin());
        adapters.push_back(adapter);
    }
    return adapters;
}

}  // namespace platform
