#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "Connectivity/Part.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

// Gives parts back the materials and decorations they had; its undo notes the ones they
// have at that moment.
class UndoPartDescription : public UndoAction
{
public:
    explicit UndoPartDescription(BrickConnectSceneControl* sceneControl);

    void AddPart(Part* part, const BrickConnectSceneControl::PartDescription& description);

    void Execute() override;

    const BasicArray<RefPointer<Part>>& GetParts() const { return parts; }
    const BasicArray<BrickConnectSceneControl::PartDescription>& GetDescriptions() const { return descriptions; }

private:
    BrickConnectSceneControl* sceneControl;
    BasicArray<RefPointer<Part>> parts;
    BasicArray<BrickConnectSceneControl::PartDescription> descriptions;
};

} // namespace VARO
