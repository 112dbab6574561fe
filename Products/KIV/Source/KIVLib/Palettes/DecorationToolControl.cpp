#include "KIVLib/Palettes/DecorationToolControl.h"

#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElementBrick.h"
#include "KIVLib/Application/BrickConnectSceneControl.h"
#include "KIVLib/Application/BrickConnectSceneManager.h"
#include "KIVLib/Palettes/BricksControl.h"
#include "UI/ControlManager.h"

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

bool DecorationToolControl::SetTargetBrick(PrimitiveElement* element, u32 surface)
{
    targetElement = element;
    return ShowDecorations(element, surface);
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
    descriptions.Append(BrickConnectSceneControl::GetElementBrickPartDescription(record, index));
    view->SetPartDescriptions(parts, descriptions);
}

} // namespace VARO
