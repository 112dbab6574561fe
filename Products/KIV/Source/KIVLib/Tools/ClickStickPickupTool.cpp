/*
 * Turns a drag on a part into a pick-up by the click-and-stick tool. It works out which parts go
 * along, saves the pick position and the modifier keys, makes the other tool current and then
 * calls its PickUp, passing itself as the tool to return to.
 */
#include "KIVLib/Tools/ClickStickPickupTool.h"

#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "UI/ControlManager.h"

namespace VARO {

namespace {

constexpr u32 ShiftModifier = 2;
constexpr u32 OptionModifier = 4;

} // namespace

ClickStickPickupTool::ClickStickPickupTool(ClickStickTool* tool, bool clearSelection, bool flag)
    : PickTool(flag), clickStickTool(tool), clearSelectionOnPickUp(clearSelection)
{
}

ClickStickPickupTool::~ClickStickPickupTool() = default;

void ClickStickPickupTool::OnElementDragged()
{
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* grabbed = GetPressedElement();
    if (!view || !grabbed || !clickStickTool)
        return;
    Part* grabbedPart = grabbed->GetPart();
    BasicArray<RefPointer<Part>> parts = view->GetSelection();
    // Dragging a selected part takes the whole selection. With three other parts selected,
    // dragging an unselected one takes just that part if clearSelectionOnPickUp is set, and all
    // four otherwise.
    if (grabbedPart && !parts.Contains(RefPointer<Part>(grabbedPart)))
    {
        if (clearSelectionOnPickUp)
        {
            view->ClearSelection();
            parts.Clear();
        }
        parts.Append(RefPointer<Part>(grabbedPart));
    }

    // Making the other tool current detaches this one, which forgets its pick: keep what
    // the pick-up needs first, and keep this tool alive for the call.
    const RefPointer<ClickStickPickupTool> self(this);
    const Vector3 grabPoint = GetPickPosition();
    const u32 modifiers = view->GetManager() ? view->GetManager()->GetModifiers() : 0;
    if (BrickConnectSceneManager* manager = view->GetSceneManager())
        manager->SetCurrentTool(clickStickTool.Get());
    // PickUp does nothing without a view, so the tool has to be current by now. Shift grabs by the
    // pressed element only, and Option carries a copy.
    clickStickTool->PickUp(parts, grabbed, grabPoint, (modifiers & ShiftModifier) != 0,
                           (modifiers & OptionModifier) != 0, this);
}

} // namespace VARO
