#include "BrickMesh/WheelShapes.h"

#include "Base/Geometry/Matrix3D.h"
#include "BrickMesh/MeshShapes.h"
#include "ModelIO/LDrawUnits.h"

#include <initializer_list>
#include <numbers>

namespace VARO {

namespace {

const Vector3 WheelAxisX(1.0f, 0.0f, 0.0f);
constexpr float WheelPi = std::numbers::pi_v<float>;

// Points (radius, along the axis) in LDraw units, in ours, the axial part shifted by
// axialOffset (LDraw units) first.
BasicArray<Vector2> WheelSection(std::initializer_list<Vector2> points, float axialOffset = 0.0f)
{
    BasicArray<Vector2> section;
    for (const Vector2& point : points)
        section.Append(Vector2(point.x, point.y + axialOffset) * LDrawUnits::ModelUnitsPerLDU);
    return section;
}

// A solid of revolution about x from a closed section in LDraw units.
BrickMesh RevolvedWheelSection(std::initializer_list<Vector2> points, u32 segments, float axialOffset = 0.0f)
{
    return MeshShapes::MakeRevolved(Vector3(), WheelAxisX, WheelSection(points, axialOffset), segments);
}

// A flat piece standing out from the axis, between inner and outer outlines given as (radius,
// along the axis) in LDraw units, across from side0 to side1 (LDraw units either side of its
// middle plane), turned by angle about x from +y.
BrickMesh RadialWheelPiece(float side0, float side1, std::initializer_list<Vector2> inner,
                           std::initializer_list<Vector2> outer, float angle, float axialOffset = 0.0f)
{
    BasicArray<Vector2> bottom;
    for (const Vector2& point : inner)
        bottom.Append(Vector2(point.x, point.y + axialOffset) * LDrawUnits::ModelUnitsPerLDU);
    BasicArray<Vector2> top;
    for (const Vector2& point : outer)
        top.Append(Vector2(point.x, point.y + axialOffset) * LDrawUnits::ModelUnitsPerLDU);
    // The block is built across x, with (z, y) its (radius, axial) plane: across becomes z,
    // the axial direction x and the radius y.
    const BrickMesh piece = MeshShapes::MakeProfileBlock(side0 * LDrawUnits::ModelUnitsPerLDU,
                                                         side1 * LDrawUnits::ModelUnitsPerLDU, bottom, top);
    const Matrix3D lying(0.0f, 0.0f, 1.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                         0.0f, 1.0f);
    Matrix3D turn;
    turn.SetRotationX(angle);
    BrickMesh placed;
    placed.Append(piece, turn * lying);
    return placed;
}

float SpokeAngle(u32 index, u32 count)
{
    return 2.0f * WheelPi * static_cast<float>(index) / static_cast<float>(count);
}

} // namespace

BrickMesh WheelShapes::MakeDrumWheel()
{
    BrickMesh wheel;
    // The rim: two ribs either side of the well, the well's floor dropping in steps to its
    // middle; inside, a drum that narrows towards the middle.
    wheel.Append(RevolvedWheelSection(
        {{34.0f, -25.0f}, {38.0f, -25.0f}, {38.0f, -21.0f}, {34.0f, -21.0f}, {34.0f, -15.0f},
         {38.0f, -15.0f}, {38.0f, -11.0f}, {34.0f, -11.0f}, {31.0f, -8.0f},  {31.0f, 8.0f},
         {34.0f, 11.0f},  {38.0f, 11.0f},  {38.0f, 15.0f},  {34.0f, 15.0f},  {34.0f, 21.0f},
         {38.0f, 21.0f},  {38.0f, 25.0f},  {34.0f, 25.0f},  {31.0f, 22.0f},  {31.0f, 12.0f},
         {28.0f, 9.0f},   {28.0f, -9.0f},  {31.0f, -12.0f}, {31.0f, -22.0f}, {34.0f, -25.0f}},
        36));
    // Two ribs across the well, top and bottom, that the tyre's inside grips.
    const BrickMesh rib = MeshShapes::MakeBox(Vector3(-11.0f, 30.5f, -1.0f) * LDrawUnits::ModelUnitsPerLDU,
                                              Vector3(11.0f, 37.44f, 1.0f) * LDrawUnits::ModelUnitsPerLDU);
    for (const float angle : {0.0f, WheelPi})
    {
        Matrix3D turn;
        turn.SetRotationX(angle);
        wheel.Append(rib, turn);
    }
    // The hub behind the middle, and a collar in front round the axle's end.
    wheel.Append(MeshShapes::MakeWheel(Vector3(-10.0f, 0.0f, 0.0f) * LDrawUnits::ModelUnitsPerLDU, WheelAxisX,
                                       9.0f * LDrawUnits::ModelUnitsPerLDU,
                                       20.0f * LDrawUnits::ModelUnitsPerLDU, 24));
    wheel.Append(MeshShapes::MakeTube(Vector3(0.5f, 0.0f, 0.0f) * LDrawUnits::ModelUnitsPerLDU, WheelAxisX,
                                      15.0f * LDrawUnits::ModelUnitsPerLDU,
                                      10.0f * LDrawUnits::ModelUnitsPerLDU,
                                      9.5f * LDrawUnits::ModelUnitsPerLDU, 24));
    // The dish, sloping back from the hub to the rim: whole round the hub and under the rim,
    // and across the windows only where the spokes run.
    wheel.Append(RevolvedWheelSection({{8.5f, -1.2f},
                                       {12.0f, -1.2f},
                                       {15.0f, -2.3f},
                                       {16.5f, -2.63f},
                                       {16.5f, 0.68f},
                                       {15.0f, 1.05f},
                                       {8.5f, 1.05f},
                                       {8.5f, -1.2f}},
                                      36));
    wheel.Append(RevolvedWheelSection({{23.5f, -4.86f},
                                       {23.7f, -4.95f},
                                       {28.5f, -7.4f},
                                       {28.5f, -4.2f},
                                       {24.0f, -1.8f},
                                       {23.5f, -1.54f},
                                       {23.5f, -4.86f}},
                                      36));
    for (u32 k = 0; k < 6; ++k)
    {
        const float angle = SpokeAngle(k, 6);
        wheel.Append(RadialWheelPiece(-6.5f, 6.5f, {{16.0f, -2.52f}, {20.5f, -3.5f}, {24.0f, -5.1f}},
                                      {{16.0f, 0.8f}, {21.7f, -0.6f}, {24.0f, -1.8f}}, angle));
        // Behind the dish each spoke is a pair of thin fins from the hub out into the drum.
        for (const float middle : {-3.0f, 3.0f})
            wheel.Append(RadialWheelPiece(middle - 1.0f, middle + 1.0f, {{9.0f, -19.0f}, {30.9f, -20.0f}},
                                          {{9.0f, -0.6f},
                                           {12.0f, -0.6f},
                                           {15.0f, -1.7f},
                                           {20.5f, -2.9f},
                                           {23.7f, -4.35f},
                                           {27.5f, -6.6f},
                                           {30.9f, -11.4f}},
                                          angle));
    }
    return wheel;
}

BrickMesh WheelShapes::MakeFlangedWheel()
{
    // The real wheel runs from 17 LDraw units in front of its axle's origin to 20 behind;
    // ours is centred on the axle hole's middle.
    const float offset = -1.5f;
    BrickMesh wheel;
    // The body: a deep lip in front round the recess over the hub, the three flanges with a
    // vee groove and a square one between them, the back face round the hub.
    wheel.Append(RevolvedWheelSection(
        {{19.0f, -17.0f}, {21.0f, -17.0f}, {21.0f, -4.0f}, {18.0f, -3.0f}, {12.0f, -2.0f}, {12.0f, 2.0f},
         {18.0f, 3.0f},   {21.0f, 4.0f},   {21.0f, 7.0f},  {12.0f, 7.0f},  {12.0f, 12.0f}, {21.0f, 12.0f},
         {21.0f, 17.0f},  {19.0f, 17.0f},  {19.0f, 15.0f}, {7.5f, 15.0f},  {7.5f, 0.5f},   {10.25f, 0.5f},
         {10.25f, -7.0f}, {19.0f, -7.0f},  {19.0f, -17.0f}},
        32, offset));
    // The hub, from the recess's floor to its end behind the back face.
    wheel.Append(MeshShapes::MakeWheel(Vector3(10.0f + offset, 0.0f, 0.0f) * LDrawUnits::ModelUnitsPerLDU,
                                       WheelAxisX, 10.0f * LDrawUnits::ModelUnitsPerLDU,
                                       20.0f * LDrawUnits::ModelUnitsPerLDU, 24));
    // Ribs on the back face, falling from the hub towards the rim.
    for (u32 k = 0; k < 12; ++k)
        wheel.Append(RadialWheelPiece(-1.5f, 1.5f, {{9.5f, 14.5f}, {19.5f, 14.5f}},
                                      {{9.5f, 19.8f}, {19.5f, 16.4f}}, SpokeAngle(k, 12), offset));
    return wheel;
}

BrickMesh WheelShapes::MakeBalloonTyre()
{
    BrickMesh tyre;
    // A thin shell round an air space: the tread outside, the sidewalls turning in to the
    // beads, which sit in the wheel's grooves between its ribs.
    tyre.Append(RevolvedWheelSection(
        {{44.0f, -27.0f}, {52.0f, -27.0f}, {52.0f, -14.0f}, {54.0f, -14.0f}, {54.0f, -6.0f},  {52.0f, -6.0f},
         {52.0f, -4.0f},  {54.0f, -4.0f},  {54.0f, 4.0f},   {52.0f, 4.0f},   {52.0f, 6.0f},   {54.0f, 6.0f},
         {54.0f, 14.0f},  {52.0f, 14.0f},  {52.0f, 27.0f},  {44.0f, 27.0f},  {38.0f, 26.0f},  {38.0f, 21.0f},
         {34.0f, 21.0f},  {34.0f, 17.0f},  {41.0f, 17.0f},  {41.0f, 23.0f},  {50.0f, 23.0f},  {50.0f, -23.0f},
         {41.0f, -23.0f}, {41.0f, -17.0f}, {34.0f, -17.0f}, {34.0f, -21.0f}, {38.0f, -21.0f}, {38.0f, -26.0f},
         {44.0f, -27.0f}},
        48));
    // Lugs on both shoulders, a lug every 15 degrees.
    const BrickMesh lug = MeshShapes::MakeBox(Vector3(14.0f, 51.5f, -4.7f) * LDrawUnits::ModelUnitsPerLDU,
                                              Vector3(24.0f, 53.7f, 4.7f) * LDrawUnits::ModelUnitsPerLDU);
    Matrix3D mirror;
    mirror.SetRotationY(WheelPi);
    for (u32 k = 0; k < 24; ++k)
    {
        Matrix3D turn;
        turn.SetRotationX(SpokeAngle(k, 24) + WheelPi / 24.0f);
        tyre.Append(lug, turn);
        tyre.Append(lug, turn * mirror);
    }
    return tyre;
}

} // namespace VARO
