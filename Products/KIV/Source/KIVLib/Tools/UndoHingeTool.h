#pragma once

#include "Base/BasicArray.h"
#include "Base/RefPointer.h"
#include "KIVLib/BuildingView/BrickConnectSceneControl.h"
#include "KIVLib/Core/UndoAction.h"
#include "PhysicsInterfaces/InterfacePointer.h"
#include "PhysicsInterfaces/PhysicsSnapshot.h"

namespace VARO {

class HingeTool;
class PrimitiveElement;

// One hinge edit: every turn of one selected connection until the tool leaves it. It
// keeps where every element stood when the edit began, and a snapshot of the scene while
// the edit is still open, so an undo from the menu mid-edit puts the joints back too.
class UndoHingeTool : public UndoAction
{
public:
    UndoHingeTool(BrickConnectSceneControl* view, HingeTool* tool);
    ~UndoHingeTool() override;

    void Execute() override;
    // Closes the edit: keeps only the elements that moved, and leaves the history when
    // none did. The caller holds a reference, as leaving the history may drop the last one.
    void Commit();

    HingeTool* GetTool() const { return tool; }
    void ForgetTool() { tool = nullptr; }
    const BrickConnectSceneControl::ElementTransforms& GetStartTransforms() const { return startTransforms; }
    bool HasSnapshot() const { return bool(moveSnapshot); }
    void DropSnapshot() { moveSnapshot = nullptr; }

private:
    void KeepElementsOf(const BrickConnectSceneControl::ElementTransforms& pairs);
    void LeaveHistory();

    BrickConnectSceneControl* sceneControl;
    HingeTool* tool;
    BrickConnectSceneControl::ElementTransforms startTransforms;
    // The elements named in startTransforms, so the pairs never name a freed element.
    BasicArray<RefPointer<PrimitiveElement>> keptElements;
    InterfacePointer<PhysicsSnapshot> moveSnapshot;
};

} // namespace VARO
