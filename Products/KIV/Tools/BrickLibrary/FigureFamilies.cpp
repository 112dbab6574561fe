#include "BrickLibrary/FigureFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureAccessoryFamilies.h"
#include "BrickLibrary/FigureJoints.h"
#include "BrickLibrary/LDrawFrames.h"
#include "BrickLibrary/SkeletonFamilies.h"
#include "BrickMesh/FigureShapes.h"
#include "BrickMesh/MeshShapes.h"
#include "ModelIO/LDrawUnits.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <iterator>
#include <numbers>
#include <utility>

namespace VARO {

namespace {

using B = DesignBuilder;

const Vector3 UpOfFigureFamilies(0.0f, 1.0f, 0.0f);

using J = FigureJoints;

constexpr float NeckHeight = 1.28f;
constexpr float LegWidth = 0.72f;

// Where LDraw's torso part has its origin: the middle of the torso's top.
const Vector3 TorsoLDrawOrigin(0.0f, NeckHeight, 0.0f);

// The arms hang where LDraw's torso-with-arms shortcut puts them: each 15.552 out from the
// torso's middle and 9 under its top, in the arm holes, which rise outwards by 9.782 degrees.
constexpr float ArmHoleTilt = 9.782f;
const Vector3 LeftArmInLDraw(15.552f, 9.0f, 0.0f);

Vector3 LeftShoulder()
{
    return TorsoLDrawOrigin + LDrawUnits::FromLDraw(LeftArmInLDraw);
}

// The torso's trunk as the real one: seen from the front 1.52 wide at the waist, straight
// up for 0.12, narrowing to 1.148 just under the top and rounding in to 0.96 across it,
// 0.8 deep; hollow underneath, where the hips' pegs go.
void AddHollowTorsoBlock(B& builder, float neckHeight)
{
    const float halfWaist = 0.76f;
    const float halfDepth = 0.4f;
    const float halfShoulder = 0.5738f;
    const float halfTop = 0.48f;
    const BasicArray<Vector2> outline = {Vector2(-halfWaist, 0.12f),
                                         Vector2(-halfShoulder, neckHeight - 0.08f),
                                         Vector2(-halfTop, neckHeight),
                                         Vector2(halfTop, neckHeight),
                                         Vector2(halfShoulder, neckHeight - 0.08f),
                                         Vector2(halfWaist, 0.12f)};
    Matrix3D across;
    across.SetRotationY(std::numbers::pi_v<float> * 0.5f);
    builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-halfDepth, halfDepth, 0.0f, outline, 0.06f, 0.36f),
                    across);
    builder.ExtendOutline(Vector3(-halfWaist, 0.0f, -halfDepth), Vector3(halfWaist, neckHeight, halfDepth));
    builder.AddCollisionBox(Vector3(-halfTop, 0.0f, -halfDepth), Vector3(halfTop, neckHeight, halfDepth));
}

// The rim of an arm hole on the torso's slanted side: a short tube along the hole's axis,
// sunk into the side and standing a little proud of it, round the hole the arm's pin goes
// into. The arm's flat inner face covers it.
void AddArmHoleRim(B& builder, const Vector3& shoulder, const Vector3& outwards)
{
    const float holeRadius = 0.2f;
    const float rim = 0.03f;
    const float depth = 0.08f;
    const float proud = 0.008f;
    builder.AddMesh(MeshShapes::MakeTube(shoulder - outwards * depth, outwards, holeRadius + rim, holeRadius,
                                         depth + proud, 24));
}

// The figure torso: the trunk, the neck the head goes on (as tall and round as the real
// one's) and the arm holes either side, whose axes the arms turn on.
void AddBody(BrickCatalog& catalog)
{
    B builder(3814, "Figure Torso");
    AddHollowTorsoBlock(builder, NeckHeight);
    const float neckRadius = 0.24f;
    const float neckLength = 0.48f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, NeckHeight - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfFigureFamilies, neckRadius,
                                             neckLength + MeshShapes::PieceOverlap, 24));
    builder.ExtendOutline(Vector3(-neckRadius, NeckHeight, -neckRadius),
                          Vector3(neckRadius, NeckHeight + neckLength, neckRadius));
    const Vector3 shoulder = LeftShoulder();
    const float tilt = ArmHoleTilt * std::numbers::pi_v<float> / 180.0f;
    for (const float side : {-1.0f, 1.0f})
        AddArmHoleRim(builder, Vector3(side * shoulder.x, shoulder.y, 0.0f),
                      Vector3(side * std::cos(tilt), std::sin(tilt), 0.0f));
    J::AddBodyFields(builder, NeckHeight, shoulder.y, 0.4f, shoulder.x, ArmHoleTilt);
    catalog.Add(builder);
}

// The hip is placed by the middle of its top, where the body sits: a waist arched
// underneath over the legs' round tops, a hollow peg up into the body over each leg, the pin
// the legs turn on, and a round crotch between the legs about that pin.
void AddHip(BrickCatalog& catalog)
{
    B builder(3815, "Figure Hips");
    const float waist = 0.24f;
    const float pinY = -J::HipHeight;
    // The arch and the crotch are rounds about the pin, as far below the waist's top as the
    // crotch is wide.
    const float roundRadius = 0.36f;
    const float archEdge = 0.2546f;
    BasicArray<Vector2> underside = {Vector2(-0.4f, -waist), Vector2(-archEdge - 0.01f, -waist)};
    const u32 steps = 12;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float z = -archEdge + 2.0f * archEdge * static_cast<float>(k) / steps;
        underside.Append(Vector2(z, pinY + std::sqrt(roundRadius * roundRadius - z * z)));
    }
    underside.Append(Vector2(archEdge + 0.01f, -waist));
    underside.Append(Vector2(0.4f, -waist));
    const BasicArray<Vector2> topside = {Vector2(-0.4f, 0.0f), Vector2(0.4f, 0.0f)};
    builder.AddMesh(MeshShapes::MakeProfileBlock(-J::HalfHipWidth, J::HalfHipWidth, underside, topside));
    builder.ExtendOutline(Vector3(-J::HalfHipWidth, -waist, -0.4f), Vector3(J::HalfHipWidth, 0.0f, 0.4f));
    // Only the waist's thinnest part collides, clear of the legs' round tops.
    builder.AddCollisionBox(Vector3(-J::HalfHipWidth, -0.12f, -0.4f), Vector3(J::HalfHipWidth, 0.0f, 0.4f));
    for (const float x : {-0.4f, 0.4f})
    {
        builder.AddMesh(MeshShapes::MakeTube(Vector3(x, -MeshShapes::PieceOverlap, 0.0f), UpOfFigureFamilies,
                                             J::PegRadius, 0.112f, J::PegHeight + MeshShapes::PieceOverlap));
        builder.ExtendOutline(Vector3(x - J::PegRadius, 0.0f, -J::PegRadius),
                              Vector3(x + J::PegRadius, J::PegHeight, J::PegRadius));
    }
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-J::LegX, pinY, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.12f,
                                             2.0f * J::LegX));
    // The crotch reaches into the legs, so it has no collision of its own.
    const float crotch = 0.08f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-crotch, pinY, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
                                             roundRadius, 2.0f * crotch));
    builder.ExtendOutline(Vector3(-crotch, pinY - roundRadius, -roundRadius),
                          Vector3(crotch, 0.0f, roundRadius));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3()));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(-J::LegX, pinY, 0.0f)));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(J::LegX, pinY, 0.0f)));
    catalog.Add(builder);
}

// A leg is placed by the axis it turns on at the hips, as the real one: a round top about
// that axis with the hole the hips' pin goes into from the inner side (innerSide, +1 for
// +x), a leg hollow from below up to the round top, its back open by a round hole a stud
// takes, and a foot standing out at the front with the hollow reaching in under it; the
// figure stands on two studs, one in each leg's hollow.
void AddLeg(BrickCatalog& catalog, u32 designID, const char* name, float innerSide)
{
    B builder(designID, name);
    const float x = LegWidth * 0.5f;
    const float roundRadius = 0.36f;
    const float top = roundRadius;
    const float pinHoleRadius = 0.12f;
    const float pinHoleDepth = 0.23f;
    const float length = 2.0f * x;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(-innerSide * x, 0.0f, 0.0f),
                                             Vector3(innerSide, 0.0f, 0.0f),
                                             BasicArray<Vector2>({{0.0f, 0.0f},
                                                                  {roundRadius, 0.0f},
                                                                  {roundRadius, length},
                                                                  {pinHoleRadius, length},
                                                                  {pinHoleRadius, length - pinHoleDepth},
                                                                  {0.0f, length - pinHoleDepth}}),
                                             24));
    const float sole = -J::LegHeight;
    const float back = -0.36f;
    const float front = 0.24f;
    const float foot = 0.32f;
    const float footFront = 0.44f;
    // The leg below the pin hole, round its hollow: walls either side, the front, the
    // hollow's ceiling, and the back with a round hole a stud takes; beside the pin hole the
    // leg fills up to the round top's axis. The hollow's lowest part reaches forward under
    // the foot.
    const float belowHole = -pinHoleRadius - 0.02f;
    const float overlap = MeshShapes::PieceOverlap;
    const float halfHollow = 0.24f;
    const float hollowX = 0.02f * innerSide;
    const float hollowBack = back + 0.16f;
    const float hollowFront = front - 0.12f;
    const float underFoot = sole + 0.16f;
    const float ceiling = -roundRadius - 0.01f;
    const float hollowMinX = hollowX - halfHollow;
    const float hollowMaxX = hollowX + halfHollow;
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-x, sole, back), Vector3(hollowMinX, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMaxX, sole, back), Vector3(x, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, underFoot, hollowFront),
                                        Vector3(hollowMaxX + overlap, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, ceiling, back),
                                        Vector3(hollowMaxX + overlap, belowHole, hollowFront + overlap)));
    const float backHoleY = -0.72f;
    const float backHoleRadius = 0.24f;
    const float aroundHole = backHoleRadius + 0.02f;
    BasicArray<float> backHole;
    backHole.Append(hollowX);
    builder.AddMesh(
        MeshShapes::MakeBlockWithHoles(Vector3(hollowX - aroundHole, backHoleY - aroundHole, back),
                                       Vector3(hollowX + aroundHole, backHoleY + aroundHole, hollowBack),
                                       backHoleY, backHole, false, backHoleRadius));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(hollowMinX - overlap, sole, back),
                            Vector3(hollowMaxX + overlap, backHoleY - aroundHole + overlap, hollowBack)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, backHoleY + aroundHole - overlap, back),
                                        Vector3(hollowMaxX + overlap, ceiling + overlap, hollowBack)));
    const float holeEnd = innerSide * (x - pinHoleDepth);
    builder.AddMesh(MeshShapes::MakeBox(Vector3(std::min(-innerSide * x, holeEnd), belowHole - overlap, back),
                                        Vector3(std::max(-innerSide * x, holeEnd), 0.0f, front)));
    // The foot: solid beside and above the hollow's forward reach under it, and in front of
    // it at the toe.
    const float pocketFront = 0.28f;
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(-x, sole, front - overlap), Vector3(hollowMinX, sole + foot, footFront)));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(hollowMaxX, sole, front - overlap), Vector3(x, sole + foot, footFront)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, underFoot, front - overlap),
                                        Vector3(hollowMaxX + overlap, sole + foot, footFront)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, sole, pocketFront),
                                        Vector3(hollowMaxX + overlap, underFoot + overlap, footFront)));
    builder.AddCollisionBox(Vector3(-x, sole + foot, -0.32f), Vector3(x, top - 0.16f, 0.2f));
    builder.AddCollisionBox(Vector3(-x, sole, -0.36f), Vector3(x, sole + foot, footFront));
    builder.ExtendOutline(Vector3(-x, sole, back), Vector3(x, top, footFront));
    builder.AddFixed(J::BodyUnder, J::BothAxes, DesignFrame::At(Vector3()));
    builder.AddBottom(hollowX - 0.4f, sole, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
    catalog.Add(builder);
}

// The hand turns in the wrist about the axis of its post, which is the post of LDraw's hand:
// that part's z axis (our y, as its measured frame turns it) through its origin, where the
// post meets the cuff and enters the wrist. The hand joins the arm there, and is built from
// the real part's measurements, taken in that part's own frame (LDraw units and axes).
const LDrawFrames::Frame& HandFrame()
{
    // The plain turn between the two frames, for a library measured against no hand.
    static const LDrawFrames::Frame unmeasured{3820, {1, 0, 0, 0, -1, 0, 0, 0, -1}, {0.0f, 0.0f, 0.0f}};
    const LDrawFrames::Frame* hand = LDrawFrames::Find(3820);
    return hand != nullptr ? *hand : unmeasured;
}

// A direction of LDraw's hand part in our design's axes.
Vector3 DirectionFromHandPart(const Vector3& ldraw)
{
    const LDrawFrames::Frame& frame = HandFrame();
    const float theirs[3] = {ldraw.x, ldraw.y, ldraw.z};
    float ours[3] = {};
    for (u32 axis = 0; axis < 3; ++axis)
        for (u32 row = 0; row < 3; ++row)
            ours[axis] += static_cast<float>(frame.rotation[3 * row + axis]) * theirs[row];
    return Vector3(ours[0], ours[1], ours[2]);
}

// A point of LDraw's hand part (LDraw units) in our design's frame.
Vector3 FromHandPart(const Vector3& ldraw)
{
    const float* moved = HandFrame().translation;
    return DirectionFromHandPart(ldraw - Vector3(moved[0], moved[1], moved[2])) *
           LDrawUnits::ModelUnitsPerLDU;
}

Vector3 HandPostOrigin()
{
    return FromHandPart(Vector3());
}

// Where the hand's post enters an arm (side as the arm's): LDraw's shortcut holds the hand by
// its origin in the wrist's hole 5 out from the shoulder, 18.9 under it and 9.9 in front,
// turned 45 degrees about x so that its post points up the sleeve.
DesignFrame HandPinInArm(float side)
{
    const Vector3 wristHole(side * 5.0f, 18.9f, -9.9f);
    return DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), -45.0f, LDrawUnits::FromLDraw(wristHole));
}

// An arm as LDraw's arm part: placed by the middle of its flat inner face at the shoulder,
// where a short pin goes into the torso's arm hole and the arm turns (side, +1 left, is the
// side it hangs on). A round shoulder cap, an upper arm down to the elbow and a forearm
// reaching forward and down from it to the wrist, in whose hole the hand's pin goes.
void AddArm(BrickCatalog& catalog, u32 designID, const char* name, float side)
{
    B builder(designID, name);
    const Vector3 outwards(side, 0.0f, 0.0f);
    const float width = 0.404f;
    const float halfWidth = 0.2f;
    const float capRadius = 0.26f;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), outwards,
                                             BasicArray<Vector2>({{0.0f, 0.0f},
                                                                  {capRadius, 0.0f},
                                                                  {capRadius, 0.2f},
                                                                  {0.24f, 0.3f},
                                                                  {0.18f, 0.37f},
                                                                  {0.1f, 0.4f},
                                                                  {0.0f, width}}),
                                             24));
    // The pin reaches through the arm hole into the hollow torso.
    const float pinRadius = 0.16f;
    const float pinLength = 0.28f;
    builder.AddMesh(MeshShapes::MakeCylinder(outwards * MeshShapes::PieceOverlap, -outwards, pinRadius,
                                             pinLength + MeshShapes::PieceOverlap));
    // The forearm runs up the hand's hole from the wrist to the elbow, straight under the
    // shoulder; the upper arm joins them.
    const Vector3 wrist = LDrawUnits::FromLDraw(Vector3(side * 5.0f, 18.9f, -9.9f));
    const Vector3 upTheSleeve(0.0f, std::numbers::sqrt2_v<float> * 0.5f,
                              -std::numbers::sqrt2_v<float> * 0.5f);
    const float forearmLength = wrist.z / -upTheSleeve.z;
    const Vector3 elbow = wrist + upTheSleeve * forearmLength;
    const float armRadius = halfWidth - 0.01f;
    // The upper arm starts a little above the elbow's middle, where the forearm ends, so that
    // the two share no edge.
    const float aboveElbow = 0.02f;
    builder.AddMesh(MeshShapes::MakeCylinder(elbow + UpOfFigureFamilies * aboveElbow, UpOfFigureFamilies,
                                             armRadius, -elbow.y - aboveElbow, 16));
    builder.AddMesh(MeshShapes::MakeSphere(elbow, halfWidth, 16, 8));
    builder.AddMesh(MeshShapes::MakeCylinder(wrist, upTheSleeve, armRadius, forearmLength, 16));
    // The wrist's end is square to the sleeve, so it reaches lower and further forward than
    // the wrist's middle by the same share of the arm's radius.
    const float wristReach = armRadius * upTheSleeve.y;
    const float lowest = wrist.y - wristReach;
    const float foremost = wrist.z + wristReach;
    builder.ExtendOutline(Vector3(side > 0 ? -pinLength : -width, lowest, -capRadius),
                          Vector3(side > 0 ? width : pinLength, capRadius, foremost));
    // The upper arm only, clear of the body and of the hand at the wrist.
    builder.AddCollisionBox(Vector3(side > 0 ? 0.01f : -width, -0.5f, -capRadius),
                            Vector3(side > 0 ? width : -0.01f, capRadius, 0.2f));
    // Arms swing all the way round.
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::ArmShoulder,
                            side > 0 ? DesignFrame::AlongX(Vector3()) : DesignFrame::AlongMinusX(Vector3()),
                            -turn, turn, -turn, turn);
    builder.AddFixed(J::WristPin, J::AxisYOnly, HandPinInArm(side));
    catalog.Add(builder);
}

// The real hand in its part's frame (LDraw units, y down, the post up +z): a post 13 long
// up into the wrist, and under the wrist a short cuff 6 thick that runs down into the grip.
// The grip is a C round a bore 8 wide and 11 long, which starts at GripBoreStart and runs
// along GripBore, turned 75.5 degrees from the post: half a ring 4 to 6 from the bore's axis
// at its back, towards the cuff, and a finger either side reaching on round the bore to 3.5
// from the middle, where a bar snaps in between them. The fingers are cut back at the bore's
// start and rounded off at its end.
constexpr float HandPostRadius = 2.5f;
constexpr float HandPostLength = 13.0f;
constexpr float HandCuffRadius = 3.0f;
// Where the cuff ends, inside the grip's wall all round.
constexpr float HandCuffBottom = -4.6f;
// The cuff's side towards the open end of the bore is cut flat, square to the bore, this far
// along it from its start.
constexpr float HandCuffFlat = 4.646f;
constexpr float GripInnerRadius = 4.0f;
constexpr float GripOuterRadius = 6.0f;
const Vector3 GripBoreStart(0.0f, 4.502f, -8.518f);
const Vector3 GripBore(0.0f, -10.64966f, -2.75422f);

// One finger of the grip, on the -x side, from where the back's half ring ends to its tip:
// the section (x, and towards the back across the bore) of its inner and its outer face, and
// how far along the bore each reaches.
const SweptPoint GripFingerInner[] = {{{-3.696f, -1.531f}, 0.304f, 11.0f},
                                      {{-3.5f, -1.824f}, 0.363f, 11.0f},
                                      {{-3.5f, -3.536f}, 1.464f, 11.0f},
                                      {{-3.5f, -4.739f}, 3.687f, 9.5f}};
const SweptPoint GripFingerOuter[] = {{{-5.543f, -2.296f}, 0.636f, 11.0f},
                                      {{-4.989f, -3.334f}, 1.58f, 11.0f},
                                      {{-4.243f, -4.243f}, 2.523f, 10.599f},
                                      {{-3.679f, -4.62f}, 3.086f, 10.074f}};

// The grip's section round from the tip of the -x finger over the back to the tip of the
// other, at radius (the back's) and the finger's own points, in model units.
BasicArray<SweptPoint> GripOutline(float radius, const SweptPoint (&finger)[4])
{
    const float length = GripBore.GetLength();
    const auto scaled = [](const SweptPoint& point, float side) {
        return SweptPoint{Vector2(side * point.section.x, point.section.y) * LDrawUnits::ModelUnitsPerLDU,
                          point.start * LDrawUnits::ModelUnitsPerLDU,
                          point.end * LDrawUnits::ModelUnitsPerLDU};
    };
    BasicArray<SweptPoint> outline;
    for (u32 k = std::size(finger); k-- > 0;)
        outline.Append(scaled(finger[k], 1.0f));
    const u32 steps = 8;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float angle = std::numbers::pi_v<float> * static_cast<float>(k) / steps;
        outline.Append(scaled(
            SweptPoint{Vector2(-radius * std::cos(angle), radius * std::sin(angle)), 0.0f, length}, 1.0f));
    }
    for (const SweptPoint& point : finger)
        outline.Append(scaled(point, -1.0f));
    return outline;
}

// The cuff: a cylinder of sixteen flat sides (as the real one) from the wrist down into the
// grip, cut flat on the side the bore runs to. Only the cuff collides: a box round the grip
// would fill its bore, where a bar goes.
void AddHandCuff(B& builder)
{
    BoundingBox box;
    box.SetEmpty();
    for (const float x : {-HandCuffRadius, HandCuffRadius})
        for (const float y : {-HandCuffRadius, HandCuffRadius})
            for (const float z : {HandCuffBottom, 0.0f})
                box.Union(BoundingBox(FromHandPart(Vector3(x, y, z)), Vector3()));
    const Vector3 middle = FromHandPart(Vector3());
    const u32 sides = 16;
    const float halfSide = std::numbers::pi_v<float> / sides;
    BasicArray<ClipPlane> planes;
    for (u32 k = 0; k < sides; ++k)
    {
        const float angle = (2.0f * k + 1.0f) * halfSide;
        const Vector3 normal = DirectionFromHandPart(Vector3(std::cos(angle), std::sin(angle), 0.0f));
        planes.Append(ClipPlane{normal, normal.Dot(middle) + HandCuffRadius * std::cos(halfSide) *
                                                                 LDrawUnits::ModelUnitsPerLDU});
    }
    Vector3 bore = DirectionFromHandPart(GripBore);
    bore.Normalize();
    planes.Append(
        ClipPlane{bore, bore.Dot(FromHandPart(GripBoreStart)) + HandCuffFlat * LDrawUnits::ModelUnitsPerLDU});
    builder.AddMesh(MeshShapes::MakeClippedBox(box.min, box.max, planes));
    builder.ExtendOutline(box.min, box.max);
    builder.AddCollisionBox(box.min, box.max);
}

// The hand is placed where LDraw's frame puts it, and goes on the arm where its post enters
// the wrist, on the post's axis. The grip holds a bar as any clip does, along its turned bore.
void AddHand(BrickCatalog& catalog)
{
    B builder(3820, "Figure Hand");
    const Vector3 post = HandPostOrigin();
    AddHandCuff(builder);
    const float postRadius = HandPostRadius * LDrawUnits::ModelUnitsPerLDU;
    const float postLength = HandPostLength * LDrawUnits::ModelUnitsPerLDU;
    const Vector3 up = DirectionFromHandPart(Vector3(0.0f, 0.0f, 1.0f));
    const BrickMesh pin = MeshShapes::MakeCylinder(post - up * MeshShapes::PieceOverlap, up, postRadius,
                                                   postLength + MeshShapes::PieceOverlap);
    const Vector3 gripStart = FromHandPart(GripBoreStart);
    Vector3 bore = DirectionFromHandPart(GripBore);
    bore.Normalize();
    const Vector3 across = DirectionFromHandPart(Vector3(1.0f, 0.0f, 0.0f));
    const BrickMesh grip =
        FigureShapes::MakeSweptBand(gripStart, bore, across, GripOutline(GripInnerRadius, GripFingerInner),
                                    GripOutline(GripOuterRadius, GripFingerOuter));
    for (const BrickMesh* piece : {&pin, &grip})
    {
        const BoundingBox box = piece->GetBoundingBox();
        builder.ExtendOutline(box.min, box.max);
        builder.AddMesh(*piece);
    }
    builder.AddFixed(J::HandSocket, J::AxisYOnly, DesignFrame::At(post));
    // The bore turns about x from the post: the field's axis, y, turned onto the bore.
    const float boreDegrees = std::atan2(bore.z, bore.y) * 180.0f / std::numbers::pi_v<float>;
    builder
        .AddAxleField(J::BarClip, GripBore.GetLength() * LDrawUnits::ModelUnitsPerLDU,
                      DesignFrame::Turned(across, boreDegrees, gripStart))
        .Set("grabbing", 1u);
    catalog.Add(builder);
}

// The head sits on the neck with its origin at its underside; a stud on top takes hats.
void AddHead(BrickCatalog& catalog)
{
    B builder(3626, "Figure Head");
    // As the real head: a round face between a narrower collar at the chin and one at the
    // crown under the stud, each rounding out to the face in a quarter ellipse; hollow from
    // underneath nearly to the crown, a socket as wide as the neck.
    const float height = 0.96f;
    const float radius = 0.52f;
    const float collarRadius = 0.32f;
    const float collarHeight = 0.12f;
    const float socketRadius = 0.24f;
    const float socketDepth = 0.8f;
    const float faceBottom = 0.28f;
    const float faceTop = 0.8f;
    BasicArray<Vector2> profile = {{0.0f, socketDepth},
                                   {socketRadius, socketDepth},
                                   {socketRadius, 0.0f},
                                   {collarRadius, 0.0f},
                                   {collarRadius, collarHeight}};
    const u32 steps = 6;
    const float quarter = 0.5f * std::numbers::pi_v<float>;
    for (u32 k = 1; k <= steps; ++k)
    {
        const float angle = quarter * static_cast<float>(steps - k) / steps;
        profile.Append(Vector2(collarRadius + (radius - collarRadius) * std::cos(angle),
                               faceBottom - (faceBottom - collarHeight) * std::sin(angle)));
    }
    for (u32 k = 0; k <= steps; ++k)
    {
        const float angle = quarter * static_cast<float>(k) / steps;
        profile.Append(Vector2(collarRadius + (radius - collarRadius) * std::cos(angle),
                               faceTop + (height - faceTop) * std::sin(angle)));
    }
    profile.Append(Vector2(0.0f, height));
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfFigureFamilies, profile, 24));
    builder.ExtendOutline(Vector3(-radius, 0.0f, -radius), Vector3(radius, height, radius));
    // Clear of the neck that reaches into the head.
    builder.AddExactCollisionBox(Vector3(-0.36f, 0.2f, -0.36f), Vector3(0.36f, height - 0.04f, 0.36f));
    builder.AddFixed(J::HeadUnder, J::AxisYOnly, DesignFrame::At(Vector3()));
    builder.AddStuds(-0.4f, height, -0.4f, 1, 1);
    // The face print, cast onto the round face from in front.
    builder.AddDecorationSurface(Vector3(-0.3f, 0.15f, radius), Vector3(0.6f, 0.0f, 0.0f),
                                 Vector3(0.0f, 0.66f, 0.0f));
    catalog.Add(builder);
}

void AddPlayBall(BrickCatalog& catalog)
{
    B builder(3, "Play Ball");
    const float radius = 0.3f;
    builder.AddMesh(MeshShapes::MakeSphere(Vector3(), radius, 20, 10));
    builder.ExtendOutline(Vector3(-radius, -radius, -radius), Vector3(radius, radius, radius));
    builder.AddCollisionSphere(Vector3(), radius);
    builder.SetDensity(0.5f);
    catalog.Add(builder);
}

// Launchers: play ball puts a ball on the cup of 41533 and shoots one from the barrel of
// 43121 along +x.
void AddLaunchers(BrickCatalog& catalog)
{
    {
        B builder(41533, "Ball Launcher 2x4");
        const float height = 2.0f * B::PlateHeight;
        builder.AddBlockBody(Vector3(-0.4f, 0.0f, 0.0f), Vector3(1.2f, height, 3.2f), true);
        builder.AddBottom(-0.4f, 0.0f, 0.0f, 2, 4, height - 0.1f);
        builder.AddStuds(-0.4f, height, 2.4f, 2, 1);
        builder.AddMesh(
            MeshShapes::MakeTube(Vector3(0.4f, height, 1.4f), UpOfFigureFamilies, 0.36f, 0.3f, 0.12f));
        catalog.Add(builder);
    }
    {
        B builder(43121, "Ball Shooter 1x3");
        const float height = 1.12f;
        builder.AddBlockBody(Vector3(-0.8f, 0.0f, -0.8f), Vector3(1.6f, height, 0.0f), true);
        builder.AddBottom(-0.8f, 0.0f, -0.8f, 3, 1, height - 0.1f);
        builder.AddMesh(MeshShapes::MakeTube(Vector3(-0.4f, 1.54f, -0.4f), Vector3(1.0f, 0.0f, 0.0f), 0.38f,
                                             0.32f, 2.0f));
        builder.ExtendOutline(Vector3(-0.4f, 1.16f, -0.78f), Vector3(1.6f, 1.92f, -0.02f));
        catalog.Add(builder);
    }
}

} // namespace

void FigureFamilies::AddTo(BrickCatalog& catalog)
{
    AddBody(catalog);
    SkeletonFamilies::AddTo(catalog);
    AddHip(catalog);
    AddLeg(catalog, 3816, "Figure Leg Right", 1.0f);
    AddLeg(catalog, 3817, "Figure Leg Left", -1.0f);
    AddArm(catalog, 3818, "Figure Arm Right", -1.0f);
    AddArm(catalog, 3819, "Figure Arm Left", 1.0f);
    AddHand(catalog);
    AddHead(catalog);
    FigureAccessoryFamilies::AddHeadwear(catalog);
    FigureAccessoryFamilies::AddShortLegs(catalog);
    AddPlayBall(catalog);
    AddLaunchers(catalog);
}

} // namespace VARO
