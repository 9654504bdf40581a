// Where an answer's picture is kept on this machine.
#pragma once

#include <string>

class CAppContext;
struct FaqInfo;

namespace ui {

// The answer's image file in the local image cache; empty when the answer has no image or its
// file is not (yet) in the cache, so that nothing points a chat window at a missing file.
std::wstring LocalImageFile(const CAppContext& app, const FaqInfo& answer);

}  // namespace ui
