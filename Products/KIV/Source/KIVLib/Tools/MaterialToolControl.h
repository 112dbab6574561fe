#pragma once

#include "Base/RefPointer.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/Palettes/MaterialControl.h"

namespace VARO {

class MaterialTool;

// The material tool's pop-up: the palette variants of the clicked brick; choosing one
// gives the brick that variant's colours and decorations.
class MaterialToolControl : public MaterialControl
{
public:
    // chooserFilter may be null (every brick is listed).
    MaterialToolControl(ControlManager* owner, BrickConnectSceneManager* scenes, MaterialTool* owningTool,
                        BrickFilter* chooserFilter, u32 spare, u32 columnCount);
    ~MaterialToolControl() override;

    // Shows the bricks the filter accepts; false, hidden, when none are left.
    bool SetBricks(PrimitiveElement* element, const BasicArray<RefPointer<BrickPalette::Brick>>& bricks,
                   bool addExtraItem);
    PrimitiveElement* GetTarget() const { return target.Get(); }
    void ForgetTool() { tool = nullptr; }

    void OnItemChosen(BricksControl* item) override;
    void OnExtraItemChosen() override;

private:
    Brick* GetTargetBrick() const;

    RefPointer<PrimitiveElement> target;
    MaterialTool* tool;
};

} // namespace VARO
