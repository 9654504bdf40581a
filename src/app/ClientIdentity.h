// The three identity values every server request carries: program version, machine and client ids.
#pragma once

#include "platform/Network.h"

#include <string>
#include <vector>

class CAppContext;

// Sets the context's client identifier from the key "client" of the section "CLIENT" of
// client.dat in the program directory; empty when the file, the section or the key is missing.
void ReadClientFile(CAppContext& app);

// Twelve upper-case hexadecimal digits: the first six address bytes of the adapter with the lowest
// interface index (an index of 0 gives way to any later adapter). Empty without adapters.
std::wstring MachineId(const std::vector<platform::NetworkAdapter>& adapters);
// The same for this machine's adapters.
std::wstring MachineId();

// The program's version, four numbers joined by "."; empty when it cannot be read.
std::wstring ProgramVersion();
