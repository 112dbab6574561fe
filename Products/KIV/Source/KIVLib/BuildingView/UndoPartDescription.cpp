/*
 * Collects parts and their descriptions in two parallel lists and gives both to the view in one
 * call.
 */
#include "KIVLib/BuildingView/UndoPartDescription.h"

namespace VARO {

UndoPartDescription::UndoPartDescription(BrickConnectSceneControl* view) : sceneControl(view) {}

void UndoPartDescription::AddPart(Part* part, const BrickConnectSceneControl::PartDescription& description)
{
    // Both lists grow together, so index i in one belongs to index i in the other.
    parts.Append(RefPointer<Part>(part));
    descriptions.Append(description);
}

void UndoPartDescription::Execute()
{
    if (sceneControl)
        sceneControl->SetPartDescriptions(parts, descriptions);
}

} // namespace VARO
