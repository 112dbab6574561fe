#pragma once

#include "Base/Geometry/Matrix3D.h"
#include "Connectivity/StorageScene2.h"

namespace VARO {

class Primitive;

// What a format that stores less of a part than its design asks for gets from the design:
// a material for every decoration surface, and for a flexible part given by one placement
// the bones of the design's rest shape. The LDraw formats store one colour and one
// placement per part.
class StoredPartCompletion
{
public:
    // Fills the materials up to the design's surface count with 0, which shows the part's
    // first material; a part without any material is left as it is.
    static void CompleteMaterials(StorageScene2::Part& part, const Primitive& primitive);
    // A part of a flexible design stored with one bone, that bone holding the part's
    // placement, gets every bone of the design placed from it.
    static void CompleteFlexibleBones(StorageScene2::Part& part, const Primitive& primitive);
    // The one placement from which CompleteFlexibleBones would place the part's bones: its
    // first bone's, with the design's own placement of that bone taken off. False when the
    // part has no first bone.
    static bool GetRestPlacement(const StorageScene2::Part& part, const Primitive& primitive, Matrix3D& placement);
};

} // namespace VARO
