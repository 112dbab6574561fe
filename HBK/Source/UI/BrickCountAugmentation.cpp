/*
 * Attaches a count label to a control under a fixed name and finds it again by that name.
 */
#include "UI/BrickCountAugmentation.h"

#include "UI/Control.h"

namespace VARO {

const char* const BrickCountAugmentation::kName = "BrickCount";

BrickCountAugmentation::BrickCountAugmentation(Control* countLabel)
    : ControlAugmentation(String(kName)), label(countLabel)
{
}

BrickCountAugmentation::~BrickCountAugmentation() = default;

BrickCountAugmentation* BrickCountAugmentation::Find(Control* control)
{
    RefPointer<ControlAugmentation> found;
    if (!control || !control->GetAugmentation(String(kName), found))
        return nullptr;
    // An augmentation of another type under the same name gives null, not a wrong pointer.
    return dynamic_cast<BrickCountAugmentation*>(found.Get());
}

} // namespace VARO
