#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/Palettes/DecorationControl.h"

namespace VARO {

// The decoration tool's chooser: it keeps the picked element and gives the chosen
// decoration to that element's part, as one undoable step.
class DecorationToolControl : public DecorationControl
{
public:
    DecorationToolControl(ControlManager* owner, BrickConnectSceneManager* scenes, u32 columns);
    ~DecorationToolControl() override;

    bool SetTargetBrick(PrimitiveElement* element, u32 surface);
    PrimitiveElement* GetTargetElement() const { return targetElement.Get(); }

    void OnDecorationChosen(BricksControl* preview) override;

private:
    RefPointer<PrimitiveElement> targetElement;
};

} // namespace VARO
