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
    // The shown item that gives the picked part the decoration, or the item that leaves it
    // without any for 0; null when there is none.
    BricksControl* FindItem(u32 decorationID) const;

    void OnDecorationChosen(BricksControl* preview) override;

private:
    RefPointer<PrimitiveElement> targetElement;
};

} // namespace VARO
