#pragma once

#include "Base/Notifier.h"
#include "Base/Types.h"

namespace VARO {

class KIVCursor;

// Told when the application cursor's shape changes.
class KIVCursorObserver : public Observer<KIVCursor, KIVCursorObserver>
{
public:
    virtual void OnCursorShapeChanged(u32 /*shape*/) {}
};

} // namespace VARO
