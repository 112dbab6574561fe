#include "BrickLibrary/FigureFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureJoints.h"
#include "BrickLibrary/SkeletonFamilies.h"
#include "BrickMesh/FigureShapes.h"
#include "BrickMesh/MeshShapes.h"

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
constexpr float ShoulderHeight = 1.43f;
constexpr float MiniLegsHeight = 0.9588f;
constexpr float LegWidth = 0.72f;

// The torso's trunk as the real one: seen from the front 1.52 wide at the waist, straight
// up for 0.12, narrowing to 1.148 just under the top and rounding in to 0.96 across it,
// 0.8 deep; hollow underneath, where the hips' pegs go.
void AddHollowTorsoBlock(B& builder, float neckHeight)
{
    const float halfWaist = 0.76f;
    const float halfDepth = 0.4f;
    const float halfShoulder = 0.5738f;
    const float halfTop = 0.48f;
    const BasicArray<Vector2> outline = {Vector2(-halfWaist, 0.12f),     Vector2(-halfShoulder, neckHeight - 0.08f),
                                         Vector2(-halfTop, neckHeight),   Vector2(halfTop, neckHeight),
                                         Vector2(halfShoulder, neckHeight - 0.08f), Vector2(halfWaist, 0.12f)};
    Matrix3D across;
    across.SetRotationY(std::numbers::pi_v<float> * 0.5f);
    builder.AddMesh(MeshShapes::MakeHollowProfileBlock(-halfDepth, halfDepth, 0.0f, outline, 0.06f, 0.36f), across);
    builder.ExtendOutline(Vector3(-halfWaist, 0.0f, -halfDepth), Vector3(halfWaist, neckHeight, halfDepth));
    builder.AddCollisionBox(Vector3(-halfTop, 0.0f, -halfDepth), Vector3(halfTop, neckHeight, halfDepth));
}

// A body with its neck at neckHeight and shoulder blocks either side of the neck, whose
// outer faces carry the arm hinges at shoulderHeight.
void AddBody(BrickCatalog& catalog, u32 designID, const char* name, float neckHeight, float shoulderHeight)
{
    B builder(designID, name);
    AddHollowTorsoBlock(builder, neckHeight);
    // Round shoulders either side of the neck; their outer ends carry the arm hinges.
    const float shoulderRadius = shoulderHeight + 0.12f - neckHeight;
    for (float side : {-1.0f, 1.0f})
    {
        const Vector3 inner(side * 0.42f, neckHeight, 0.0f);
        builder.AddMesh(
            MeshShapes::MakeCylinder(inner, Vector3(side, 0.0f, 0.0f), shoulderRadius, J::ShoulderX - 0.42f));
        builder.ExtendOutline(
            Vector3(side > 0 ? 0.42f : -J::ShoulderX, neckHeight, -shoulderRadius),
            Vector3(side > 0 ? J::ShoulderX : -0.42f, neckHeight + shoulderRadius, shoulderRadius));
        builder.AddCollisionBox(Vector3(side > 0 ? 0.42f : -J::ShoulderX, neckHeight, -0.2f),
                                Vector3(side > 0 ? J::ShoulderX : -0.42f, neckHeight + shoulderRadius, 0.2f));
    }
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(0.0f, neckHeight, 0.0f), UpOfFigureFamilies, 0.2f, 0.16f));
    J::AddBodyFields(builder, neckHeight, shoulderHeight, 0.4f);
    catalog.Add(builder);
}

// Square blocks either side of a slim body's neck, between the trunk and the arm hinges.
// The hip is placed by the middle of its top, where the body sits: a waist arched
// underneath over the legs' round tops, a hollow peg up into the body over each leg, the pin
// the legs turn on, and a round crotch between the legs.
void AddHip(BrickCatalog& catalog)
{
    B builder(3815, "Figure Hips");
    const float waist = 0.24f;
    const float pinY = -J::HipHeight;
    // The arch and the crotch are rounds about one axis under the pin, as far below the
    // waist's top as the crotch is wide.
    const float roundY = -0.48f;
    const float roundRadius = 0.36f;
    const float archEdge = 0.2546f;
    BasicArray<Vector2> underside = {Vector2(-0.4f, -waist), Vector2(-archEdge - 0.01f, -waist)};
    const u32 steps = 12;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float z = -archEdge + 2.0f * archEdge * static_cast<float>(k) / steps;
        underside.Append(Vector2(z, roundY + std::sqrt(roundRadius * roundRadius - z * z)));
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
        builder.ExtendOutline(Vector3(x - J::PegRadius, 0.0f, -J::PegRadius), Vector3(x + J::PegRadius, J::PegHeight, J::PegRadius));
    }
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-0.4f, pinY, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.12f, 0.8f));
    // The crotch reaches into the legs, so it has no collision of its own.
    const float crotch = 0.08f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-crotch, roundY, 0.0f), Vector3(1.0f, 0.0f, 0.0f),
                                             roundRadius, 2.0f * crotch));
    builder.ExtendOutline(Vector3(-crotch, roundY - roundRadius, -roundRadius),
                          Vector3(crotch, 0.0f, roundRadius));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3()));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(-0.4f, pinY, 0.0f)));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(0.4f, pinY, 0.0f)));
    catalog.Add(builder);
}

// A leg is placed by the axis it turns on at the hips, as the real one: a round top a little
// behind and below that axis with the hole the hips' pin goes into from the inner side
// (innerSide, +1 for +x), a leg hollow from below up to the knee, and a foot standing out at
// the front; the figure stands on two studs, one in each leg's hollow.
void AddLeg(BrickCatalog& catalog, u32 designID, const char* name, float innerSide)
{
    B builder(designID, name);
    const float x = LegWidth * 0.5f;
    const float top = 0.2f;
    const Vector3 roundCentre(0.0f, -0.16f, 0.06f);
    const float roundRadius = top - roundCentre.y;
    const float pinHoleRadius = 0.12f;
    const float pinHoleDepth = 0.23f;
    const float length = 2.0f * x;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(-innerSide * x, roundCentre.y, roundCentre.z),
                                             Vector3(innerSide, 0.0f, 0.0f),
                                             BasicArray<Vector2>({{0.0f, 0.0f},
                                                                  {roundRadius, 0.0f},
                                                                  {roundRadius, length},
                                                                  {pinHoleRadius, length},
                                                                  {pinHoleRadius, length - pinHoleDepth},
                                                                  {0.0f, length - pinHoleDepth}}),
                                             24));
    const float back = -0.3f;
    const float front = 0.3f;
    const float foot = 0.24f;
    const float footFront = 0.5f;
    // The leg below the pin hole, round its hollow: walls either side, the front, the
    // hollow's ceiling, and the back with a round hole a stud takes; beside the pin hole the
    // leg fills up to the round top's axis.
    const float belowHole = roundCentre.y - pinHoleRadius - 0.02f;
    const float overlap = MeshShapes::PieceOverlap;
    const float halfHollow = 0.24f;
    const float hollowX = 0.02f * innerSide;
    const float hollowBack = back + 0.16f;
    const float hollowFront = front - 0.12f;
    const float ceiling = roundCentre.y - roundRadius - 0.02f;
    const float hollowMinX = hollowX - halfHollow;
    const float hollowMaxX = hollowX + halfHollow;
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-x, -J::LegHeight, back), Vector3(hollowMinX, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMaxX, -J::LegHeight, back), Vector3(x, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, -J::LegHeight, hollowFront),
                                        Vector3(hollowMaxX + overlap, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, ceiling, back),
                                        Vector3(hollowMaxX + overlap, belowHole, hollowFront + overlap)));
    const float backHoleY = -0.88f;
    const float backHoleRadius = 0.24f;
    const float aroundHole = backHoleRadius + 0.02f;
    BasicArray<float> backHole;
    backHole.Append(hollowX);
    builder.AddMesh(MeshShapes::MakeBlockWithHoles(Vector3(hollowX - aroundHole, backHoleY - aroundHole, back),
                                                   Vector3(hollowX + aroundHole, backHoleY + aroundHole, hollowBack),
                                                   backHoleY, backHole, false, backHoleRadius));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, -J::LegHeight, back),
                                        Vector3(hollowMaxX + overlap, backHoleY - aroundHole + overlap, hollowBack)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, backHoleY + aroundHole - overlap, back),
                                        Vector3(hollowMaxX + overlap, ceiling + overlap, hollowBack)));
    const float holeEnd = innerSide * (x - pinHoleDepth);
    builder.AddMesh(MeshShapes::MakeBox(Vector3(std::min(-innerSide * x, holeEnd), belowHole - MeshShapes::PieceOverlap, back),
                                        Vector3(std::max(-innerSide * x, holeEnd), roundCentre.y, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-x, -J::LegHeight, front - MeshShapes::PieceOverlap),
                                        Vector3(x, -J::LegHeight + foot, footFront)));
    builder.AddCollisionBox(Vector3(-x, -J::LegHeight + foot, -0.26f), Vector3(x, 0.0f, 0.26f));
    builder.AddCollisionBox(Vector3(-x, -J::LegHeight, -0.3f), Vector3(x, -J::LegHeight + foot, 0.5f));
    builder.ExtendOutline(Vector3(-x, -J::LegHeight, back), Vector3(x, top, footFront));
    builder.AddFixed(J::BodyUnder, J::BothAxes, DesignFrame::At(Vector3()));
    builder.AddBottom(-0.4f, -J::LegHeight, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
    catalog.Add(builder);
}

// An arm hangs from its shoulder pivot (the origin) on the side given by side (+1 left):
// a round shoulder, a stub that plugs into the body, an upper arm straight down to the
// elbow and a forearm bent forwards from it to the wrist. The hand's pin goes up the line
// from the wrist to the shoulder.
void AddArm(BrickCatalog& catalog, u32 designID, const char* name, float side)
{
    B builder(designID, name);
    const float shoulderRadius = 0.26f;
    const float sleeveRadius = 0.14f;
    const float stubLength = 0.28f;
    const Vector3 shoulder(side * (0.404f - shoulderRadius), 0.0f, 0.0f);
    const Vector3 wrist(shoulder.x, -0.84f, 0.41f);
    Vector3 sleeve = shoulder - wrist;
    sleeve.Normalize();
    builder.AddMesh(MeshShapes::MakeSphere(shoulder, shoulderRadius, 16, 8));
    builder.AddMesh(MeshShapes::MakeCylinder(shoulder, Vector3(-side, 0.0f, 0.0f), 0.1f,
                                             std::fabs(shoulder.x) + stubLength));
    // The elbow lies behind the line from the wrist to the shoulder, so that the arm bends
    // there; the forearm widens towards it and covers the hand's pin along that line.
    const float upperRadius = 0.15f;
    const float elbowRadius = 0.17f;
    const Vector3 elbow(shoulder.x, -0.5f, 0.14f);
    Vector3 upperArm = shoulder - elbow;
    const float upperLength = upperArm.GetLength();
    upperArm.Normalize();
    builder.AddMesh(MeshShapes::MakeCylinder(elbow, upperArm, upperRadius, upperLength, 16));
    builder.AddMesh(MeshShapes::MakeSphere(elbow, elbowRadius, 16, 8));
    Vector3 forearm = elbow - wrist;
    const float forearmLength = forearm.GetLength();
    forearm.Normalize();
    builder.AddMesh(MeshShapes::MakeRevolved(
        wrist, forearm,
        BasicArray<Vector2>({{0.0f, 0.0f}, {sleeveRadius, 0.0f}, {elbowRadius, forearmLength}, {0.0f, forearmLength}}),
        16));
    const float outer = std::fabs(shoulder.x) + shoulderRadius;
    const float lowest = wrist.y + forearm.z * sleeveRadius;
    const float foremost = wrist.z + forearm.y * sleeveRadius;
    builder.ExtendOutline(Vector3(side > 0 ? -stubLength : -outer, lowest, -shoulderRadius),
                          Vector3(side > 0 ? outer : stubLength, shoulderRadius, foremost));
    // The upper arm only, clear of the body and of the hand at the wrist.
    builder.AddCollisionBox(Vector3(side > 0 ? 0.01f : -outer, -0.6f, -shoulderRadius),
                            Vector3(side > 0 ? outer : -0.01f, shoulderRadius, 0.3f));
    // Arms swing all the way round.
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::ArmShoulder,
                            side > 0 ? DesignFrame::AlongX(Vector3()) : DesignFrame::AlongMinusX(Vector3()),
                            -turn, turn, -turn, turn);
    // The hand's pin points up the sleeve.
    const float tilt = std::atan2(sleeve.z, sleeve.y) * 180.0f / std::numbers::pi_v<float>;
    builder.AddFixed(J::WristPin, J::AxisYOnly,
                     DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), tilt, wrist));
    catalog.Add(builder);
}

// A C-shaped grip under the wrist, open to the front, and the pin that goes up into the arm.
void AddHand(BrickCatalog& catalog)
{
    B builder(3820, "Figure Hand");
    const float grip = 0.34f;
    const float radius = 0.24f;
    const float pin = 0.8f;
    const float front = 0.5f * std::numbers::pi_v<float>;
    const float gap = 0.5f;
    const BrickMesh hand = MeshShapes::MakeTubeSector(Vector3(0.0f, -grip, 0.0f), UpOfFigureFamilies, radius,
                                                      0.14f, grip - 0.08f, front + gap,
                                                      front + 2.0f * std::numbers::pi_v<float> - gap, 24);
    builder.AddMesh(hand);
    const BoundingBox handBox = hand.GetBoundingBox();
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, -0.08f - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfFigureFamilies, 0.08f,
                                             pin + 0.08f + MeshShapes::PieceOverlap));
    builder.ExtendOutline(Vector3(handBox.min.x, -grip, handBox.min.z), Vector3(handBox.max.x, pin, handBox.max.z));
    builder.AddCollisionBox(Vector3(handBox.min.x, -grip, handBox.min.z), Vector3(handBox.max.x, 0.0f, handBox.max.z));
    builder.AddFixed(J::HandSocket, J::AxisYOnly, DesignFrame::At(Vector3()));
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
    BasicArray<Vector2> profile = {{0.0f, socketDepth}, {socketRadius, socketDepth}, {socketRadius, 0.0f},
                                   {collarRadius, 0.0f}, {collarRadius, collarHeight}};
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
    builder.AddDecorationSurface(Vector3(-0.3f, 0.15f, radius + 0.001f), Vector3(0.6f, 0.0f, 0.0f),
                                 Vector3(0.0f, 0.66f, 0.0f));
    catalog.Add(builder);
}

// Headwear fits over the head: open underneath inside innerRadius up to a ceiling clear of
// the head's stud, bottom being where the shell's rim ends; dome runs from that rim round
// to the crown on the axis.
BrickMesh MakeHeadwearShell(float bottom, std::initializer_list<Vector2> dome)
{
    const float innerRadius = 0.54f;
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    BasicArray<Vector2> outline;
    outline.Append(Vector2(innerRadius, bottom));
    for (const Vector2& point : dome)
        outline.Append(point);
    outline.Append(Vector2(0.0f, ceiling));
    outline.Append(Vector2(innerRadius, ceiling));
    outline.Append(Vector2(innerRadius, bottom));
    return MeshShapes::MakeRevolved(Vector3(), UpOfFigureFamilies, outline, 24);
}

// Where the real hair's lower edge lies round the head, seen from above from the back (-90
// degrees) by the side (0) to the forehead (90), as (degrees, height): down to the neck at
// the back, up over the ear, down again in a sideburn before it and up to the fringe.
const Vector2 HairEdgeFigureFamilies[] = {{-90.0f, -0.56f}, {-43.0f, -0.52f}, {-27.0f, -0.496f},
                                         {-18.0f, -0.464f}, {-14.0f, -0.41f}, {-9.0f, -0.224f},
                                         {2.0f, -0.168f},   {12.0f, -0.25f},  {22.0f, -0.31f},
                                         {34.0f, -0.2f},    {48.0f, -0.12f},  {70.0f, -0.13f},
                                         {90.0f, -0.155f}};

// The hair's lower edge at angle (radians from +x towards +z), the same either side.
float HairEdgeAt(float angle)
{
    float degrees = angle * 180.0f / std::numbers::pi_v<float>;
    degrees = std::remainder(degrees, 360.0f);
    if (degrees > 90.0f)
        degrees = 180.0f - degrees;
    else if (degrees < -90.0f)
        degrees = -180.0f - degrees;
    const Vector2* edge = HairEdgeFigureFamilies;
    const u32 count = std::size(HairEdgeFigureFamilies);
    for (u32 k = 1; k < count; ++k)
    {
        if (degrees <= edge[k].x)
        {
            const float t = (degrees - edge[k - 1].x) / (edge[k].x - edge[k - 1].x);
            return edge[k - 1].y + t * (edge[k].y - edge[k - 1].y);
        }
    }
    return edge[count - 1].y;
}

// Hair: a crown narrowing to its top as the real one, and below it hair reaching down to
// the neck at the back, over the ears and in sideburns, short over the forehead. Narrower
// than other headwear at the top, its inside follows the head's rounded top instead of
// rising straight up to the ceiling over the stud.
void AddHair(B& builder, float, float top)
{
    const float radius = 0.6f;
    const float innerRadius = 0.54f;
    const float crownRim = -0.1f;
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfFigureFamilies,
                                             BasicArray<Vector2>({{innerRadius, crownRim},
                                                                  {radius, crownRim},
                                                                  {radius, 0.05f},
                                                                  {0.565f, 0.11f},
                                                                  {0.46f, 0.235f},
                                                                  {0.32f, 0.33f},
                                                                  {0.17f, 0.38f},
                                                                  {0.0f, top},
                                                                  {0.0f, ceiling},
                                                                  {0.3f, ceiling},
                                                                  {0.44f, 0.06f},
                                                                  {0.52f, -0.04f},
                                                                  {innerRadius, crownRim}}),
                                             24));
    const float pi = std::numbers::pi_v<float>;
    builder.AddMesh(MeshShapes::MakeSkirt(
        Vector3(0.0f, crownRim + MeshShapes::PieceOverlap, 0.0f), UpOfFigureFamilies, radius, innerRadius, 0.0f, 0.0f,
        2.0f * pi, [&](float angle) { return HairEdgeAt(angle) - crownRim - MeshShapes::PieceOverlap; }, 48));
}

// A cap as the real one: a band round the head, and over it a crown flaring out wider
// than the band and flattening to a broad top; a strap at the back and a peak at the front.
void AddCap(B& builder, float bottom, float top)
{
    const float band = 0.6f;
    builder.AddMesh(MakeHeadwearShell(bottom, {{band, bottom},
                                               {band, 0.12f},
                                               {0.656f, 0.196f},
                                               {0.628f, 0.24f},
                                               {0.56f, 0.272f},
                                               {0.45f, 0.306f},
                                               {0.3f, 0.345f},
                                               {0.14f, 0.368f},
                                               {0.0f, top}}));
    const Vector3 strapMin(-0.2f, bottom, -0.696f);
    const Vector3 strapMax(0.2f, bottom + 0.1f, -0.6f);
    builder.AddMesh(MeshShapes::MakeBox(strapMin, strapMax));
    const float peakRadius = 0.532f;
    builder.AddMesh(MeshShapes::MakeTubeSector(Vector3(0.0f, bottom, 0.2f), UpOfFigureFamilies, peakRadius,
                                               0.3f, 0.06f, 0.0f, std::numbers::pi_v<float>, 16));
}

// A helmet's guard, flaring out and down round the back from the rim at either side: seen
// from above it ends on an ellipse as wide as the rim and reaching 1.128 back, lowest
// (bottom) at the back. A closed band, thickness thick, from the dome out to the ellipse.
BrickMesh MakeNeckGuard(float rim, float bottom, float thickness)
{
    const float halfWidth = 0.64f;
    const float reach = 1.128f;
    const float dome = 0.5f;
    const u32 steps = 24;
    const float pi = std::numbers::pi_v<float>;
    const Vector3 lift(0.0f, thickness, 0.0f);
    BasicArray<Vector3> inner;
    BasicArray<Vector3> outer;
    // Its ends stop a little short of the sides, inside the rim rather than on its edges.
    const float sweep = 0.96f * pi;
    for (u32 k = 0; k <= steps; ++k)
    {
        const float angle = -0.5f * sweep + sweep * static_cast<float>(k) / steps;
        const Vector3 away(std::sin(angle), 0.0f, -std::cos(angle));
        const float across = away.x / halfWidth;
        const float along = away.z / reach;
        const float radius = 1.0f / std::sqrt(across * across + along * along);
        const float low = rim - (rim - bottom) * std::cos(angle);
        inner.Append(away * dome + Vector3(0.0f, rim, 0.0f));
        outer.Append(away * radius + Vector3(0.0f, low, 0.0f));
    }
    BrickMesh mesh;
    for (u32 k = 0; k < steps; ++k)
    {
        const Vector3& p0 = inner[k];
        const Vector3& p1 = inner[k + 1];
        const Vector3& o0 = outer[k];
        const Vector3& o1 = outer[k + 1];
        mesh.AddFlatQuad(p0 + lift, p1 + lift, o1 + lift, o0 + lift);
        mesh.AddFlatQuad(p0, o0, o1, p1);
        mesh.AddFlatQuad(o0, o0 + lift, o1 + lift, o1);
        mesh.AddFlatQuad(p0, p1, p1 + lift, p0 + lift);
    }
    mesh.AddFlatQuad(inner[0], inner[0] + lift, outer[0] + lift, outer[0]);
    mesh.AddFlatQuad(inner[steps], outer[steps], outer[steps] + lift, inner[steps] + lift);
    return mesh;
}

// A fireman's helmet as the real one: a dome flattening to a low crown, a crest from the
// brim at the front over the crown and down the back onto the guard, a narrow rim round the
// sides, a brim at the front and a guard sloping down over the neck at the back.
void AddHelmet(B& builder, float bottom, float top)
{
    const float rim = -0.24f;
    const float crown = 0.4f;
    // Inside, a cone over the head up to a ceiling, with a ring that holds the head's stud. The
    // shell's foot lies just within the rim.
    const float ceiling = 0.28f;
    const float shellBottom = rim + MeshShapes::PieceOverlap;
    builder.AddMesh(MeshShapes::MakeRevolved(Vector3(), UpOfFigureFamilies,
                                             BasicArray<Vector2>({{0.52f, shellBottom},
                                                                  {0.6f, shellBottom},
                                                                  {0.6f, -0.16f},
                                                                  {0.52f, 0.24f},
                                                                  {0.48f, 0.32f},
                                                                  {0.4f, 0.36f},
                                                                  {0.2f, crown},
                                                                  {0.0f, crown},
                                                                  {0.0f, ceiling},
                                                                  {0.39f, ceiling},
                                                                  {0.52f, -0.16f},
                                                                  {0.52f, shellBottom}}),
                                             24));
    const float ringBottom = MeshShapes::StudHeight - 0.01f;
    builder.AddMesh(MeshShapes::MakeTube(Vector3(0.0f, ringBottom, 0.0f), UpOfFigureFamilies, 0.32f, 0.24f,
                                         ceiling - ringBottom + MeshShapes::PieceOverlap));
    const float crestHalfWidth = 0.04f;
    builder.AddMesh(MeshShapes::MakeProfileBlock(
        -crestHalfWidth, crestHalfWidth,
        BasicArray<Vector2>({{-0.72f, -0.3f}, {-0.6f, -0.2f}, {-0.48f, 0.1f}, {-0.3f, 0.3f}, {0.3f, 0.3f},
                             {0.44f, 0.2f}, {0.5f, 0.2f}}),
        BasicArray<Vector2>({{-0.72f, -0.2f}, {-0.6f, 0.24f}, {-0.48f, 0.4f}, {-0.3f, 0.52f}, {-0.12f, top},
                             {0.36f, top}, {0.44f, 0.52f}, {0.48f, 0.44f}, {0.5f, 0.24f}})));
    const float thickness = 0.04f;
    builder.AddMesh(
        MeshShapes::MakeTube(Vector3(0.0f, rim, 0.0f), UpOfFigureFamilies, 0.64f, 0.56f, thickness, 24));
    // The brim is round about a point before the middle, as wide as the rim at the sides; it
    // lies just within the rim's faces where the two meet.
    const float pi = std::numbers::pi_v<float>;
    builder.AddMesh(MeshShapes::MakeTubeSector(Vector3(0.0f, rim + 0.005f, 0.16f), UpOfFigureFamilies, 0.64f,
                                               0.4f, thickness - 0.006f, 0.0f, pi, 24));
    builder.AddMesh(MakeNeckGuard(rim, bottom, thickness));
}

// Hair, a cap and a helmet: shells open underneath that fit over the head, held by the
// head's stud in a receiving grid at their origin. Their crown starts above the stud; what
// hangs lower keeps clear of the head.
void AddHeadwear(BrickCatalog& catalog)
{
    const float ceiling = MeshShapes::StudHeight + 0.01f;
    const struct
    {
        u32 designID;
        const char* name;
        Vector3 min;
        Vector3 max;
        void (*shape)(B& builder, float bottom, float top);
    } parts[] = {{3901, "Figure Hair", Vector3(-0.6f, -0.56f, -0.6f), Vector3(0.6f, 0.4f, 0.6f), AddHair},
                 {3624, "Figure Cap", Vector3(-0.656f, -0.256f, -0.696f), Vector3(0.656f, 0.376f, 0.732f), AddCap},
                 {3834, "Figure Helmet", Vector3(-0.64f, -0.48f, -1.128f), Vector3(0.64f, 0.56f, 0.8f),
                  AddHelmet}};
    for (const auto& part : parts)
    {
        B builder(part.designID, part.name);
        part.shape(builder, part.min.y, part.max.y);
        builder.ExtendOutline(part.min, part.max);
        builder.AddCollisionBox(Vector3(-0.4f, ceiling, -0.4f), Vector3(0.4f, part.max.y, 0.4f));
        builder.AddBottom(-0.4f, 0.0f, -0.4f, 1, 1, 0.0f);
        catalog.Add(builder);
    }
}

// Short legs in one piece, 2x1 studs underneath, as the real ones: two legs side by side
// with a slit between them, each with a foot standing out at the front and hollow underneath
// over its stud, under a hip block across both whose front rounds in over the legs; the body
// sits on the top, a hollow peg over each leg reaching up into it as the hips' do.
void AddMiniLegs(BrickCatalog& catalog)
{
    B builder(41879, "Figure Legs Short");
    const float x = LegWidth + 0.04f;
    const float slit = 0.04f;
    const float wall = 0.12f;
    const float legTop = 0.68f;
    const float footTop = 0.32f;
    const float back = -0.4f;
    const float legFront = 0.16f;
    const float footFront = 0.4f;
    for (const float side : {-1.0f, 1.0f})
    {
        const float inner = side * slit;
        const float outer = side * x;
        const float cavityInner = side * (slit + wall);
        const float cavityOuter = side * (x - wall);
        const Vector3 legMin(std::min(inner, outer), 0.0f, back);
        const Vector3 legMax(std::max(inner, outer), legTop + MeshShapes::PieceOverlap, legFront);
        builder.AddMesh(FigureShapes::MakeBoxWithCavity(
            legMin, legMax, Vector3(std::min(cavityInner, cavityOuter), 0.0f, back + 0.16f),
            Vector3(std::max(cavityInner, cavityOuter), legTop - wall, legFront - 0.08f)));
        builder.AddMesh(MeshShapes::MakeBox(Vector3(legMin.x, 0.0f, legFront - MeshShapes::PieceOverlap),
                                            Vector3(legMax.x, footTop, footFront)));
    }
    // The hip block's front rounds in under its top edge, down to the legs' fronts.
    const float round = footFront - legFront;
    BasicArray<Vector2> underside = {Vector2(back, legTop), Vector2(legFront, legTop)};
    const u32 steps = 6;
    for (u32 k = 1; k <= steps; ++k)
    {
        const float angle = 0.5f * std::numbers::pi_v<float> * static_cast<float>(k) / steps;
        underside.Append(Vector2(legFront + round * std::sin(angle),
                                 std::min(MiniLegsHeight - 0.01f, MiniLegsHeight - round * std::cos(angle))));
    }
    const BasicArray<Vector2> topside = {Vector2(back, MiniLegsHeight), Vector2(footFront, MiniLegsHeight)};
    builder.AddMesh(MeshShapes::MakeProfileBlock(-x, x, underside, topside));
    for (const float pegX : {-0.4f, 0.4f})
    {
        builder.AddMesh(MeshShapes::MakeTube(Vector3(pegX, MiniLegsHeight - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfFigureFamilies, J::PegRadius, 0.112f,
                                             J::PegHeight + MeshShapes::PieceOverlap));
    }
    builder.ExtendOutline(Vector3(-x, 0.0f, -0.4f), Vector3(x, MiniLegsHeight + J::PegHeight, 0.4f));
    builder.AddCollisionBox(Vector3(-x, 0.0f, -0.4f), Vector3(x, MiniLegsHeight, 0.4f));
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(0.0f, MiniLegsHeight, 0.0f)));
    builder.AddBottom(-0.8f, 0.0f, -0.4f, 2, 1, 0.0f);
    catalog.Add(builder);
}

// The ball of play ball; the physics takes its mass from the primitive.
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
    AddBody(catalog, 3814, "Figure Torso", NeckHeight, ShoulderHeight);
    SkeletonFamilies::AddTo(catalog);
    AddHip(catalog);
    AddLeg(catalog, 3816, "Figure Leg Right", 1.0f);
    AddLeg(catalog, 3817, "Figure Leg Left", -1.0f);
    AddArm(catalog, 3818, "Figure Arm Right", -1.0f);
    AddArm(catalog, 3819, "Figure Arm Left", 1.0f);
    AddHand(catalog);
    AddHead(catalog);
    AddHeadwear(catalog);
    AddMiniLegs(catalog);
    AddPlayBall(catalog);
    AddLaunchers(catalog);
}

} // namespace VARO
