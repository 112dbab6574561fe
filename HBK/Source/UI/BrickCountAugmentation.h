#pragma once

#include "Base/RefPointer.h"
#include "UI/ControlAugmentation.h"

namespace VARO {

// The label that shows a brick count over a palette brick control, found by the palettes
// under the name "BrickCount". The label stays a child of its control; the augmentation
// only keeps it alive.
class BrickCountAugmentation : public ControlAugmentation
{
public:
    static const char* const kName;

    // label may be null.
    explicit BrickCountAugmentation(Control* label);
    ~BrickCountAugmentation() override;

    Control* GetLabel() const { return label.Get(); }
    // The augmentation of the control under "BrickCount"; null when it has none.
    static BrickCountAugmentation* Find(Control* control);

private:
    RefPointer<Control> label;
};

} // namespace VARO
