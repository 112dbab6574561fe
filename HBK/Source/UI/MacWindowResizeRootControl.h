#pragma once

#include "UI/Control.h"

namespace VARO {

// The main and cursor layers: they draw the window's resize grip when the
// window can be resized.
class MacWindowResizeRootControl : public Control
{
public:
    MacWindowResizeRootControl(ControlManager* owner, int layer) : Control(owner, layer) {}

    void Draw(ControlRenderContext& context) override;
};

} // namespace VARO
