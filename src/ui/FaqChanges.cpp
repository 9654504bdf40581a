// The knowledge-base change broadcaster.
#include "ui/FaqChanges.h"

namespace ui {

FaqChangeObserver& FaqChanges() {
    static FaqChangeObserver observer;
    return observer;
}

void BroadcastFaqChange(const FaqCateParam& change) { FaqChanges().BroadcastReverse(change); }

}  // namespace ui
