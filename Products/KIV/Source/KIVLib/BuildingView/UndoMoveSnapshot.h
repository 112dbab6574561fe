#pragma once

#include "Base/BasicArray.h"
#include "Base/Geometry/Matrix3D.h"
#include "Base/Pair.h"
#include "Base/RefPointer.h"
#include "KIVLib/Core/UndoAction.h"

namespace VARO {

class BrickConnectSceneControl;
class PrimitiveElement;

// Puts elements back at recorded world transforms; its undo is another snapshot of the
// same elements. It holds the elements, so that a later step which removes and brings
// back their bricks cannot leave it pointing at freed memory.
class UndoMoveSnapshot : public UndoAction
{
public:
    using ElementTransforms = BasicArray<Pair<PrimitiveElement*, Matrix3D>>;

    // capture takes the elements' present transforms instead of the given ones.
    UndoMoveSnapshot(BrickConnectSceneControl* sceneControl, const ElementTransforms& pairs, bool capture);

    void Execute() override;

    const ElementTransforms& GetTransforms() const { return transforms; }

private:
    void HoldElements();

    // The one building view of the run; not counted.
    BrickConnectSceneControl* sceneControl;
    ElementTransforms transforms;
    BasicArray<RefPointer<PrimitiveElement>> heldElements;
};

} // namespace VARO
