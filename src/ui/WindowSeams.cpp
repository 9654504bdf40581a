// The process-wide seams between windows.
#include "ui/WindowSeams.h"

namespace ui {

WindowSeams& Seams() {
    static WindowSeams seams;
    return seams;
}

}  // namespace ui
