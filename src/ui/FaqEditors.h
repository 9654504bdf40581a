// The knowledge-base window's editing commands that open an editor: they run the category or answer
// editor modally over the window and, when it saved, broadcast the change to every open
// knowledge-base window (FaqChanges.h). Start-up plugs them into the window seams.
#pragma once

#include "platform/Types.h"

#include <cstdint>

class CAppContext;

namespace ui {

class CFaqSortWnd;

// Edit the selected answer (kCmdFaqEditAnswer), new category (kCmdFaqNewCategory), edit the current
// category (kCmdFaqEditCategory); other commands are not handled here.
void RunFaqEditorCommand(CAppContext& app, CFaqSortWnd& window, std::uint32_t command);

// The new-answer editor over the knowledge-base window `owner`, with `categoryId` chosen (0 or an
// unknown id: the first private category).
void OpenNewAnswerEditor(CAppContext& app, platform::NativeWnd owner, int categoryId);

}  // namespace ui
