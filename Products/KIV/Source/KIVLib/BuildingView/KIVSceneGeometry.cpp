#include "KIVLib/BuildingView/KIVSceneGeometry.h"

#include "Base/Geometry/BoundingBox.h"
#include "BrickDatabase/Primitive.h"
#include "Connectivity/Brick.h"
#include "Connectivity/Part.h"
#include "Connectivity/PrimitiveElement.h"

namespace VARO {

namespace {

// Half of the margin a grown box gets on every side.
constexpr float kGrowMargin = 0.025f;

// The part's only element, or null when it has none or several (a flexible part).
PrimitiveElement* SingleElementOf(Part* part)
{
    if (!part || part->GetElements().GetSize() != 1)
        return nullptr;
    return part->GetElements()[0].Get();
}

// Something without any placed element still gets a usable matrix: a box of no size at
// the origin of the matrix it has.
void KeepUsable(BoundingBox& box)
{
    if (box.min.x > box.max.x || box.min.y > box.max.y || box.min.z > box.max.z)
        box = BoundingBox();
}

// Turns matrix, a frame, into the map of the unit cube onto box given in that frame.
void MapUnitCubeOntoBox(BoundingBox box, Matrix3D& matrix, bool grow)
{
    KeepUsable(box);
    matrix.Translate(box.min.GetRotated(matrix));
    float margin = 0.0f;
    if (grow)
    {
        matrix.Translate(Vector3(-kGrowMargin, -kGrowMargin, -kGrowMargin).GetRotated(matrix));
        margin = 2.0f * kGrowMargin;
    }
    Matrix3D scaling;
    scaling.SetScaling(box.GetWidth() + margin, box.GetHeight() + margin, box.GetDepth() + margin);
    matrix.Multiply(scaling);
}

} // namespace

void KIVSceneGeometry::GetBoundingBoxMatrix(Brick* brick, Matrix3D& matrix, bool grow)
{
    BoundingBox box;
    box.SetEmpty();
    matrix.SetIdentity();
    Part* onlyPart = brick && brick->GetParts().GetSize() == 1 ? brick->GetParts()[0].Get() : nullptr;
    PrimitiveElement* element = SingleElementOf(onlyPart);
    if (element)
    {
        // A brick of one rigid part turns with it around its design's box.
        element->GetTransformation(matrix);
        box = onlyPart->GetPrimitive()->GetBoundingBox();
    }
    else if (brick)
    {
        // Several parts, or a flexible one: axis-aligned around every bone in the world.
        brick->GetBoundingBox(box, true);
    }
    MapUnitCubeOntoBox(box, matrix, grow);
}

void KIVSceneGeometry::GetPartBoundingBoxMatrix(Part* part, Matrix3D& matrix, bool grow)
{
    BoundingBox box;
    box.SetEmpty();
    matrix.SetIdentity();
    PrimitiveElement* element = SingleElementOf(part);
    if (element)
    {
        element->GetTransformation(matrix);
        element->GetBoundingBox(box, false);
    }
    else if (part)
    {
        // A flexible part bends, so no one frame fits it: axis-aligned around all its bones.
        part->GetBoundingBox(box, true);
    }
    MapUnitCubeOntoBox(box, matrix, grow);
}

} // namespace VARO
