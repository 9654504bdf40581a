// The upgrade offered at start-up: an installer left in data/setup.exe by the update check runs
// when its version is newer than the program's.
#pragma once

#include <string>

// Versions are numbers joined by "."; a missing part counts 0 and parts compare as numbers, so
// 1.10 is newer than 1.9 and 1.0 equals 1.0.0.0.
bool IsNewerVersion(const std::wstring& candidate, const std::wstring& current);

// programDir + "data" + separator + "setup.exe".
std::wstring InstallerFile(const std::wstring& programDir);

// Asks nothing and answers false unless the installer's version is newer than `programVersion`;
// then tells the agent that a new version is there (a single OK, whatever closes it) and answers
// true: the installer is to be run.
bool OfferUpgrade(const std::wstring& programDir, const std::wstring& programVersion);
