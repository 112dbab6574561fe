/*
 * Applies a choice made in the pop-up to the brick it was opened for. SetBricks records the
 * clicked element; the two choice handlers find the brick from it at the moment of the choice,
 * edit it through the scene manager's view and then report to the tool, unless ForgetTool has cut
 * that link.
 */
#include "KIVLib/Tools/MaterialToolControl.h"

#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "KIVLib/Tools/MaterialTool.h"

namespace VARO {

MaterialToolControl::MaterialToolControl(ControlManager* owner, BrickConnectSceneManager* scenes,
                                         MaterialTool* owningTool, BrickFilter* chooserFilter, u32 spare,
                                         u32 columnCount)
    : MaterialControl(owner, scenes, spare, columnCount), tool(owningTool)
{
    if (chooserFilter)
        SetBrickFilter(chooserFilter);
}

MaterialToolControl::~MaterialToolControl()
{
    target = nullptr;
}

bool MaterialToolControl::SetBricks(PrimitiveElement* element, const BasicArray<RefPointer<BrickPalette::Brick>>& bricks,
                                    bool addExtraItem)
{
    // Set before the base call, so the target changes even when that call returns false.
    target = element;
    return MaterialControl::SetBricks(bricks, nullptr, addExtraItem);
}

Brick* MaterialToolControl::GetTargetBrick() const
{
    Part* part = target ? target->GetPart() : nullptr;
    return part ? part->GetBrick() : nullptr;
}

void MaterialToolControl::OnItemChosen(BricksControl* item)
{
    BrickConnectSceneControl* view = GetSceneManager() ? GetSceneManager()->GetSceneControl() : nullptr;
    Brick* brick = GetTargetBrick();
    // An item whose first brick is not a palette brick gives null, and the choice ends without an
    // edit or a call to the tool.
    auto* paletteBrick = item ? dynamic_cast<BrickPalette::Brick*>(item->GetFirstBrick()) : nullptr;
    if (!view || !brick || !paletteBrick)
        return;
    // The brick may leave the model through the edit; keep it for the tool's hook.
    const RefPointer<Brick> kept(brick);
    view->SetBrickDescriptionsFromPaletteBrick(brick, paletteBrick);
    if (tool)
        tool->OnBrickReplaced(brick, paletteBrick);
}

void MaterialToolControl::OnExtraItemChosen()
{
    BrickConnectSceneControl* view = GetSceneManager() ? GetSceneManager()->GetSceneControl() : nullptr;
    Brick* brick = GetTargetBrick();
    if (!view || !brick)
        return;
    // Without this reference the removal could free the brick before it is passed to the tool
    // below.
    const RefPointer<Brick> kept(brick);
    view->RemoveBrick(brick);
    if (tool)
        tool->OnBrickReplaced(brick, nullptr);
}

} // namespace VARO
