/*
 * Remembers the element whose surface is being decorated and applies the chosen preview's part
 * description to that element's part in the scene. SetTargetBrick has to come first, because
 * FindItem and OnDecorationChosen both work out the part index from the stored element. That index
 * is valid in the previews' records because they are copies of the same brick's record.
 */
#include "KIVLib/Palettes/DecorationToolControl.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/BuildingView/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "UI/ControlManager.h"
#include "UI/MatrixLayoutControl.h"

#include <algorithm>

namespace VARO {

DecorationToolControl::DecorationToolControl(ControlManager* owner, BrickConnectSceneManager* scenes,
                                             u32 columns)
    : DecorationControl(owner, scenes, columns)
{
}

DecorationToolControl::~DecorationToolControl()
{
    targetElement = nullptr;
}

// The element is stored even when nothing can be shown, so a false result still replaces the
// earlier target.
bool DecorationToolControl::SetTargetBrick(PrimitiveElement* element, u32 surface)
{
    targetElement = element;
    return ShowDecorations(element, surface);
}

namespace {

// Zero asks for a part with no decoration at all, and an empty list passes too. For a list of 0
// and 12, asking for 12 succeeds but asking for 0 fails, as one surface is still decorated.
bool CarriesDecoration(const BasicArray<u32>& decorations, u32 decorationID)
{
    if (decorationID != 0)
        return std::find(decorations.begin(), decorations.end(), decorationID) != decorations.end();
    return std::all_of(decorations.begin(), decorations.end(), [](u32 decoration) { return decoration == 0; });
}

} // namespace

// A hidden chooser has no item to offer, so the search is limited to the time it is shown.
BricksControl* DecorationToolControl::FindItem(u32 decorationID) const
{
    if (!IsVisible() || !GetMatrix())
        return nullptr;
    const u32 index = PartIndexOf(targetElement.Get());
    for (auto it = GetMatrix()->GetControlsBegin(); it != GetMatrix()->GetControlsEnd(); ++it)
    {
        auto* item = dynamic_cast<BricksControl*>(it->Get());
        const PrimitiveElementBrick* record =
            item && !item->GetBricks().IsEmpty() ? item->GetFirstBrickRecord() : nullptr;
        if (record && index < record->GetNumberOfParts() &&
            CarriesDecoration(record->GetPartDecorations(index), decorationID))
            return item;
    }
    return nullptr;
}

void DecorationToolControl::OnDecorationChosen(BricksControl* preview)
{
    BrickConnectSceneControl* view = GetSceneManager() ? GetSceneManager()->GetSceneControl() : nullptr;
    Part* part = targetElement ? targetElement->GetPart() : nullptr;
    PrimitiveElementBrick* record = preview ? preview->GetFirstBrickRecord() : nullptr;
    const u32 index = PartIndexOf(targetElement.Get());
    if (!view || !part || !record || index >= record->GetNumberOfParts())
        return;
    // Only the picked part changes: another part of the same design keeps its decoration.
    BasicArray<RefPointer<Part>> parts;
    parts.Append(RefPointer<Part>(part));
    BasicArray<BrickConnectSceneControl::PartDescription> descriptions;
    // The two arrays run in parallel: this description belongs to the part appended above, so both
    // must stay the same length.
    descriptions.Append(BrickConnectSceneControl::GetElementBrickPartDescription(record, index));
    view->SetPartDescriptions(parts, descriptions);
}

} // namespace VARO
