// The protocol endpoints the client calls: login, start-up notice, list, changes, quick list,
// images, answer use and the update check.
#pragma once

#include "HttpRoutes.h"
#include "KnowledgeStore.h"

namespace qvserver {

// Path of the update check; the reply carries topweburl, topwebheight, need, md5 and url.
inline constexpr const char* kUpdateCheckPath = "/app/update";
// Where the installer offered by the update check is served.
inline constexpr const char* kInstallerPath = "/download/setup.exe";

void RegisterApi(HttpRoutes& routes, KnowledgeStore& store);

// Compares dotted version texts part by part as integers (a missing part counts 0): <0, 0, >0.
int CompareVersions(const std::string& a, const std::string& b);

}  // namespace qvserver
