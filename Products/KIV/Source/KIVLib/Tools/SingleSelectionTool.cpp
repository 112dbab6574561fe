/*
 * Replaces the selection with the clicked part, or falls back to the base class's behaviour while
 * Command is held. One flag, multiSelectHeld, decides between the two at the start of a pick, on
 * the click and in ApplyToParts. Key events, focus changes and connecting to a view keep the flag
 * current, and the cursor is set to match at the same points.
 */
#include "KIVLib/Tools/SingleSelectionTool.h"

#include "Base/Key.h"
#include "Connectivity/PrimitiveElement.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "UI/ControlManager.h"

namespace VARO {

SingleSelectionTool::SingleSelectionTool(ClickStickTool* carrier) : SelectionTool(carrier, true, true)
{
    SetCursor(PointerCursor);
}

SingleSelectionTool::~SingleSelectionTool() = default;

void SingleSelectionTool::TakeModifiers(u32 modifiers)
{
    multiSelectHeld = (modifiers & KeyModifierCommand) != 0;
}

// Command.

void SingleSelectionTool::OnKeyPressed(Control*, KeyCode, u32 modifiers, bool)
{
    TakeModifiers(modifiers);
    if (multiSelectHeld)
        SetTemporaryCursor(SelectMultipleCursor);
}

void SingleSelectionTool::OnKeyReleased(Control*, KeyCode, u32 modifiers)
{
    // The modifiers that remain decide, not the released key: letting go of a letter with Command
    // still down keeps the multiple-selection cursor.
    TakeModifiers(modifiers);
    if (!multiSelectHeld)
        SetTemporaryCursor(PointerCursor);
}

void SingleSelectionTool::OnKeyboardFocusGained(Control* control, bool byMouse, Control* previousFocus,
                                                u32 modifiers)
{
    TakeModifiers(modifiers);
    if (multiSelectHeld)
        SetTemporaryCursor(SelectMultipleCursor);
    SelectionTool::OnKeyboardFocusGained(control, byMouse, previousFocus, modifiers);
}

void SingleSelectionTool::OnKeyboardFocusLost(Control* control, Control* newFocus)
{
    // A Command release may now go to another control, so the flag is dropped here rather than
    // left stuck.
    multiSelectHeld = false;
    SetTemporaryCursor(PointerCursor);
    SelectionTool::OnKeyboardFocusLost(control, newFocus);
}

void SingleSelectionTool::OnConnect(BrickConnectSceneControl* view)
{
    SelectionTool::OnConnect(view);
    TakeModifiers(view && view->GetManager() ? view->GetManager()->GetModifiers() : 0);
    // A missing view gives modifiers of 0 above, so a set flag implies that view is not null.
    if (multiSelectHeld)
        view->SetCursor(SelectMultipleCursor, GetCursorFlag());
}

// Picking.

void SingleSelectionTool::OnPickStarted()
{
    if (!multiSelectHeld)
        SelectionTool::OnPickStarted();
}

void SingleSelectionTool::OnElementClicked()
{
    if (multiSelectHeld)
    {
        SelectionTool::OnElementClicked();
        return;
    }
    BrickConnectSceneControl* view = GetSceneControl();
    PrimitiveElement* clicked = GetPressedElement();
    if (!view || !clicked)
        return;
    // Clearing first makes the toggle a plain select: a part that was already selected would
    // otherwise be taken out.
    view->ClearSelection();
    view->ToggleSelection(clicked->GetPart());
}

void SingleSelectionTool::OnPickEnded()
{
    // A press on empty space cleared the selection already, unless Command kept it.
}

void SingleSelectionTool::ApplyToParts(const BasicArray<RefPointer<Part>>& parts)
{
    if (multiSelectHeld)
    {
        SelectionTool::ApplyToParts(parts);
        return;
    }
    if (BrickConnectSceneControl* view = GetSceneControl())
        view->SetSelection(parts);
}

} // namespace VARO
