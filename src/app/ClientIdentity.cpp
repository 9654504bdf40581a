// Client identity: client.dat, the network adapter address and the program's version.
#include "app/ClientIdentity.h"

#include "app/AppContext.h"
#include "app/SDOMDoc.h"
#include "text/Encoding.h"

#ifdef _WIN32
#include "platform/FileSystem.h"
#include "platform/FileVersion.h"
#endif

#include <cstdio>
#include <cstring>

void ReadClientFile(CAppContext& app) {
    app.m_clientId.clear();
    SDOMDoc doc;
    if (!doc.LoadFile(app.ProgramFile(L"client.dat")))
        return;
    const SDOMSection* client = doc.Section("CLIENT");
    if (!client)
        return;
    app.m_clientId = FromAnsi(client->Value("client"));
}

std::wstring MachineId(const std::vector<platform::NetworkAdapter>& adapters) {
    const platform::NetworkAdapter* chosen = nullptr;
    for (const auto& adapter : adapters) {
        if (!chosen || chosen->index == 0 || adapter.index < chosen->index)
            chosen = &adapter;
    }
    if (!chosen)
        return {};
    // Six bytes whatever the address length says, so the text always has twelve digits.
    const auto& a = chosen->address;
    char text[13];
    std::snprintf(text, sizeof text, "%02X%02X%02X%02X%02X%02X", a[0], a[1], a[2], a[3], a[4], a[5]);
    return std::wstring(text, text + std::strlen(text));
}

std::wstring MachineId() {
    return MachineId(platform::NetworkAdapters());
}

std::wstring ProgramVersion() {
#ifdef _WIN32
    std::wstring version;
    platform::FileVersionText(platform::ModuleFileName(), version);
    return version;
#else
    // Outside Windows the program file has no version resource; the build states the version.
    const char* text = QV_VERSION_TEXT;
    return std::wstring(text, text + std::strlen(text));
#endif
}
