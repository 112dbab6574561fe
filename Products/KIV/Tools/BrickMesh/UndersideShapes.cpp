#include "BrickMesh/UndersideShapes.h"

#include "BrickMesh/MeshShapes.h"
#include "ModelIO/LDrawUnits.h"

#include <numbers>

namespace VARO {

namespace {

constexpr float UndersidePi = std::numbers::pi_v<float>;
const Vector3 UndersideUp(0.0f, 1.0f, 0.0f);
const Vector3 UndersideFront(0.0f, 0.0f, 1.0f);

// The snap ring under a turntable's top: its bore, the collar's and the split ring's outer
// radii (the split ring bulges out to catch under the base), and the half angle of the two
// slits that let it spring in.
constexpr float SnapRingBore = 2.667f * LDrawUnits::ModelUnitsPerLDU;
constexpr float SnapCollarRadius = 4.0f * LDrawUnits::ModelUnitsPerLDU;
constexpr float SnapRingRadius = 4.33f * LDrawUnits::ModelUnitsPerLDU;
constexpr float SnapSlitHalfAngle = 11.0f * UndersidePi / 180.0f;

// A door's hinge knuckle at one end: round about the hinge line, squared off into the panel
// beside it, from end (the knuckle's outer face) inwards by length along direction (+y or -y).
void AddHingeKnuckle(BrickMesh& door, float end, float direction, float radius, float length, float block)
{
    const float from = direction > 0.0f ? end : end - length;
    door.Append(MeshShapes::MakeCylinder(Vector3(0.0f, from, 0.0f), UndersideUp, radius, length));
    const float blockFrom = direction > 0.0f ? end : end - block;
    door.Append(MeshShapes::MakeBox(Vector3(0.0f, blockFrom, -radius),
                                    Vector3(2.0f * radius, blockFrom + block, radius)));
}

} // namespace

BrickMesh UndersideShapes::MakeTurntableTop(float radius, float thickness)
{
    BrickMesh top;
    top.Append(MeshShapes::MakeCylinder(Vector3(0.0f, -thickness, 0.0f), UndersideUp, radius, thickness, 32));
    const float collar = 0.5f * thickness;
    top.Append(MeshShapes::MakeTube(Vector3(0.0f, -thickness - collar, 0.0f), UndersideUp, SnapCollarRadius,
                                    SnapRingBore, collar + MeshShapes::PieceOverlap, 16));
    const float ring = thickness - collar;
    for (const float middle : {0.5f * UndersidePi, 1.5f * UndersidePi})
        top.Append(MeshShapes::MakeTubeSector(Vector3(0.0f, -2.0f * thickness, 0.0f), UndersideUp,
                                              SnapRingRadius, SnapRingBore, ring + MeshShapes::PieceOverlap,
                                              middle - 0.5f * UndersidePi + SnapSlitHalfAngle,
                                              middle + 0.5f * UndersidePi - SnapSlitHalfAngle, 8));
    return top;
}

BrickMesh UndersideShapes::MakeSmoothDoor(float width, float height, float panelHalf, float knuckleRadius,
                                          const Vector3& handle, float studOut)
{
    const float in = MeshShapes::PieceOverlap;
    // Measured on the real door: the pins stand out of the knuckles' ends, the knuckles are
    // about a brick's fifth long, squared off into the panel for half that.
    const float pin = 0.75f * LDrawUnits::ModelUnitsPerLDU;
    const float pinRadius = 2.0f * LDrawUnits::ModelUnitsPerLDU;
    const float knuckle = 5.25f * LDrawUnits::ModelUnitsPerLDU;
    const float block = 2.5f * LDrawUnits::ModelUnitsPerLDU;
    const float edgeHalf = 3.0871f * LDrawUnits::ModelUnitsPerLDU;
    const float plinthHalf = 10.0f * LDrawUnits::ModelUnitsPerLDU;
    const float plinthOut = 3.75f * LDrawUnits::ModelUnitsPerLDU;
    const float studInside = 4.0f * LDrawUnits::ModelUnitsPerLDU;
    BrickMesh door;
    door.Append(MeshShapes::MakeCylinder(Vector3(), UndersideUp, pinRadius, pin + in));
    door.Append(
        MeshShapes::MakeCylinder(Vector3(0.0f, height - pin - in, 0.0f), UndersideUp, pinRadius, pin + in));
    AddHingeKnuckle(door, pin, 1.0f, knuckleRadius, knuckle, block);
    AddHingeKnuckle(door, height - pin, -1.0f, knuckleRadius, knuckle, block);
    // The hinge edge between the knuckles, a little thinner than the panel so that their
    // faces do not lie in one plane.
    door.Append(MeshShapes::MakeBox(Vector3(-edgeHalf, pin + knuckle - in, -panelHalf + in),
                                    Vector3(edgeHalf, height - pin - knuckle + in, panelHalf - in)));
    door.Append(MeshShapes::MakeBox(Vector3(edgeHalf - 2.0f * in, pin + in, -panelHalf),
                                    Vector3(width, height - pin - in, panelHalf)));
    // The handle: a square plinth through the panel, flush with its free edge, and a hollow
    // stud on each face.
    door.Append(MeshShapes::MakeBox(Vector3(handle.x - plinthHalf, handle.y - plinthHalf, -plinthOut),
                                    Vector3(width - in, handle.y + plinthHalf, plinthOut)));
    for (const float side : {1.0f, -1.0f})
        door.Append(MeshShapes::MakeTube(Vector3(handle.x, handle.y, side * (plinthOut - in)),
                                         UndersideFront * side, MeshShapes::StudRadius, studInside,
                                         studOut - plinthOut + in));
    return door;
}

} // namespace VARO
