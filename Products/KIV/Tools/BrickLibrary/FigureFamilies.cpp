#include "BrickLibrary/FigureFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureAccessoryFamilies.h"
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
        builder.ExtendOutline(Vector3(x - J::PegRadius, 0.0f, -J::PegRadius),
                              Vector3(x + J::PegRadius, J::PegHeight, J::PegRadius));
    }
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(-0.4f, pinY, 0.0f), Vector3(1.0f, 0.0f, 0.0f), 0.12f, 0.8f));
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
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(-x, -J::LegHeight, back), Vector3(hollowMinX, belowHole, front)));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(hollowMaxX, -J::LegHeight, back), Vector3(x, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, -J::LegHeight, hollowFront),
                                        Vector3(hollowMaxX + overlap, belowHole, front)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, ceiling, back),
                                        Vector3(hollowMaxX + overlap, belowHole, hollowFront + overlap)));
    const float backHoleY = -0.88f;
    const float backHoleRadius = 0.24f;
    const float aroundHole = backHoleRadius + 0.02f;
    BasicArray<float> backHole;
    backHole.Append(hollowX);
    builder.AddMesh(
        MeshShapes::MakeBlockWithHoles(Vector3(hollowX - aroundHole, backHoleY - aroundHole, back),
                                       Vector3(hollowX + aroundHole, backHoleY + aroundHole, hollowBack),
                                       backHoleY, backHole, false, backHoleRadius));
    builder.AddMesh(
        MeshShapes::MakeBox(Vector3(hollowMinX - overlap, -J::LegHeight, back),
                            Vector3(hollowMaxX + overlap, backHoleY - aroundHole + overlap, hollowBack)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(hollowMinX - overlap, backHoleY + aroundHole - overlap, back),
                                        Vector3(hollowMaxX + overlap, ceiling + overlap, hollowBack)));
    const float holeEnd = innerSide * (x - pinHoleDepth);
    builder.AddMesh(MeshShapes::MakeBox(
        Vector3(std::min(-innerSide * x, holeEnd), belowHole - MeshShapes::PieceOverlap, back),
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
        BasicArray<Vector2>(
            {{0.0f, 0.0f}, {sleeveRadius, 0.0f}, {elbowRadius, forearmLength}, {0.0f, forearmLength}}),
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
    builder.AddFixed(J::WristPin, J::AxisYOnly, DesignFrame::Turned(Vector3(1.0f, 0.0f, 0.0f), tilt, wrist));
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
    builder.ExtendOutline(Vector3(handBox.min.x, -grip, handBox.min.z),
                          Vector3(handBox.max.x, pin, handBox.max.z));
    builder.AddCollisionBox(Vector3(handBox.min.x, -grip, handBox.min.z),
                            Vector3(handBox.max.x, 0.0f, handBox.max.z));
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
    builder.AddDecorationSurface(Vector3(-0.3f, 0.15f, radius + 0.001f), Vector3(0.6f, 0.0f, 0.0f),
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
    AddBody(catalog, 3814, "Figure Torso", NeckHeight, ShoulderHeight);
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
