#include "BrickLibrary/SkeletonFamilies.h"

#include "BrickLibrary/BrickCatalog.h"
#include "BrickLibrary/DesignBuilder.h"
#include "BrickLibrary/FigureJoints.h"
#include "BrickMesh/MeshShapes.h"

#include <numbers>

namespace VARO {

namespace {

using B = DesignBuilder;
using J = FigureJoints;

const Vector3 UpOfSkeletonFamilies(0.0f, 1.0f, 0.0f);

// The trunk of a body, seen from the front narrowing from its waist to 0.84 at the neck.
void AddTorsoBlock(B& builder, float halfWaist, float neckHeight, float halfDepth)
{
    const float halfNeck = 0.42f;
    BasicArray<Vector2> waist;
    waist.Append(Vector2(-halfWaist, 0.0f));
    waist.Append(Vector2(halfWaist, 0.0f));
    BasicArray<Vector2> outline;
    outline.Append(Vector2(-halfWaist, 0.0f));
    outline.Append(Vector2(-halfNeck, neckHeight));
    outline.Append(Vector2(halfNeck, neckHeight));
    outline.Append(Vector2(halfWaist, 0.0f));
    Matrix3D across;
    across.SetRotationY(std::numbers::pi_v<float> * 0.5f);
    builder.AddMesh(MeshShapes::MakeProfileBlock(-halfDepth, halfDepth, waist, outline), across);
    builder.ExtendOutline(Vector3(-halfWaist, 0.0f, -halfDepth), Vector3(halfWaist, neckHeight, halfDepth));
    builder.AddCollisionBox(Vector3(-halfNeck, 0.0f, -halfDepth), Vector3(halfNeck, neckHeight, halfDepth));
}

void AddShoulderBlocks(B& builder, float neckHeight, float shoulderTop)
{
    for (const float side : {-1.0f, 1.0f})
    {
        const Vector3 min(side > 0 ? 0.42f - MeshShapes::PieceOverlap : -J::ShoulderX, neckHeight - 0.2f, -0.2f);
        const Vector3 max(side > 0 ? J::ShoulderX : -0.42f + MeshShapes::PieceOverlap, shoulderTop, 0.2f);
        builder.AddMesh(MeshShapes::MakeBox(min, max));
        builder.ExtendOutline(min, max);
        builder.AddCollisionBox(Vector3(side > 0 ? 0.42f : -J::ShoulderX, neckHeight, -0.2f),
                                Vector3(side > 0 ? J::ShoulderX : -0.42f, shoulderTop, 0.2f));
    }
}

// A ribcage as thin as the real one, narrowing from halfWaist at the bottom to 0.42 at the
// neck: a pelvis block, a spine, ribs across it with gaps between, and a collar under the
// neck.
void AddRibcage(B& builder, float halfWaist, float neckHeight, float halfDepth)
{
    const float halfNeck = 0.42f;
    const auto halfWidthAt = [&](float y) { return halfWaist + (halfNeck - halfWaist) * y / neckHeight; };
    const float pelvis = 0.32f;
    const float collar = neckHeight - 0.2f;
    const float overlap = MeshShapes::PieceOverlap;
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-halfWaist, 0.0f, -halfDepth), Vector3(halfWaist, pelvis, halfDepth)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-halfWidthAt(collar), collar, -halfDepth),
                                        Vector3(halfWidthAt(collar), neckHeight, halfDepth)));
    builder.AddMesh(MeshShapes::MakeBox(Vector3(-0.08f, pelvis - overlap, -0.12f),
                                        Vector3(0.08f, collar + overlap, halfDepth - 0.04f)));
    const float rib = 0.14f;
    for (const float y : {0.46f, 0.74f, 1.02f, 1.3f})
    {
        const float half = halfWidthAt(y + rib);
        builder.AddMesh(MeshShapes::MakeBox(Vector3(-half, y, -halfDepth), Vector3(half, y + rib, halfDepth)));
    }
    builder.ExtendOutline(Vector3(-halfWaist, 0.0f, -halfDepth), Vector3(halfWaist, neckHeight, halfDepth));
    builder.AddCollisionBox(Vector3(-halfNeck, 0.0f, -halfDepth), Vector3(halfNeck, neckHeight, halfDepth));
}

// The skeleton's body: a ribcage as thin as the real one, with rods across the shoulders
// whose ends the arms' shoulders cover, and a spine up the neck into the skull.
void AddSkeletonBody(BrickCatalog& catalog)
{
    B builder(60115, "Figure Skeleton Torso");
    const float neckHeight = J::SkeletonNeckHeight;
    const float shoulderHeight = J::SkeletonShoulderHeight;
    const float depth = 0.248f;
    AddRibcage(builder, 0.5f, neckHeight, depth);
    AddShoulderBlocks(builder, neckHeight, shoulderHeight + 0.12f);
    // The rod has no collision: an arm's shoulder closes round it.
    const float rodEnd = 1.052f;
    const float rodRadius = 0.12f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(-rodEnd, shoulderHeight, 0.0f),
                                             Vector3(1.0f, 0.0f, 0.0f), rodRadius, 2.0f * rodEnd));
    builder.ExtendOutline(Vector3(-rodEnd, shoulderHeight - rodRadius, -rodRadius),
                          Vector3(rodEnd, shoulderHeight + rodRadius, rodRadius));
    // The spine stands up inside the head, so it has no collision either.
    const float spineTop = 2.54f;
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(0.0f, neckHeight, 0.0f), UpOfSkeletonFamilies, 0.2f, 0.16f));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, neckHeight, 0.0f), UpOfSkeletonFamilies, 0.1f,
                                             spineTop - neckHeight));
    builder.ExtendOutline(Vector3(-0.2f, neckHeight, -0.2f), Vector3(0.2f, spineTop, 0.2f));
    J::AddBodyFields(builder, neckHeight, shoulderHeight, depth);
    catalog.Add(builder);
}

// A robot's body: a slim trunk with a chest plate and square shoulders, as tall as the
// skeleton's so that the same legs and arms fit it, and no spine: its neck takes a head
// directly or the robot's neck piece.
void AddRobotBody(BrickCatalog& catalog)
{
    B builder(30375, "Figure Robot Torso");
    const float neckHeight = J::SkeletonNeckHeight;
    AddTorsoBlock(builder, 0.46f, neckHeight, 0.2f);
    const Vector3 plateMin(-0.36f, 0.5f, 0.2f - MeshShapes::PieceOverlap);
    const Vector3 plateMax(0.36f, neckHeight - 0.2f, 0.26f);
    builder.AddMesh(MeshShapes::MakeBox(plateMin, plateMax));
    builder.ExtendOutline(plateMin, plateMax);
    AddShoulderBlocks(builder, neckHeight, J::SkeletonShoulderHeight + 0.12f);
    builder.AddMesh(
        MeshShapes::MakeCylinder(Vector3(0.0f, neckHeight, 0.0f), UpOfSkeletonFamilies, 0.2f, 0.16f));
    J::AddBodyFields(builder, neckHeight, J::SkeletonShoulderHeight, 0.26f);
    catalog.Add(builder);
}

// Hips and both legs in one piece for the skeleton and the robot bodies: the body sits on
// the top, a peg reaching up into it, and each foot takes one stud from below.
void AddLongLegs(BrickCatalog& catalog, u32 designID, const char* name, bool roundLegs)
{
    B builder(designID, name);
    const float top = J::HipHeight + J::LegHeight;
    const float foot = 0.24f;
    const Vector3 pelvisMin(-J::HalfHipWidth, J::LegHeight, -0.3f);
    const Vector3 pelvisMax(J::HalfHipWidth, top, 0.3f);
    builder.AddMesh(MeshShapes::MakeBox(pelvisMin, pelvisMax));
    builder.ExtendOutline(pelvisMin, pelvisMax);
    builder.AddCollisionBox(pelvisMin, pelvisMax);
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, top - MeshShapes::PieceOverlap, 0.0f),
                                             UpOfSkeletonFamilies, J::PegRadius,
                                             J::PegHeight + MeshShapes::PieceOverlap));
    builder.ExtendOutline(Vector3(-J::PegRadius, top, -J::PegRadius), Vector3(J::PegRadius, top + J::PegHeight, J::PegRadius));
    const float legHalf = roundLegs ? 0.12f : 0.16f;
    for (const float x : {-0.4f, 0.4f})
    {
        const float legBottom = foot - MeshShapes::PieceOverlap;
        const float legLength = J::LegHeight - legBottom + MeshShapes::PieceOverlap;
        if (roundLegs)
            builder.AddMesh(MeshShapes::MakeCylinder(Vector3(x, legBottom, 0.0f), UpOfSkeletonFamilies, legHalf,
                                                     legLength));
        else
            builder.AddMesh(MeshShapes::MakeBox(Vector3(x - legHalf, legBottom, -legHalf),
                                                Vector3(x + legHalf, J::LegHeight + MeshShapes::PieceOverlap, legHalf)));
        builder.AddCollisionBox(Vector3(x - legHalf, foot, -legHalf), Vector3(x + legHalf, J::LegHeight, legHalf));
        // The foot has a round hole from below that takes a stud.
        BasicArray<float> hole;
        hole.Append(0.0f);
        builder.AddBodyWithHolesAlongY(Vector3(x - 0.3f, 0.0f, -0.3f), Vector3(x + 0.3f, foot, 0.5f), x, hole);
        builder.AddCollisionBox(Vector3(x - 0.3f, 0.0f, -0.3f), Vector3(x + 0.3f, foot, 0.5f));
        builder.AddBottom(x - 0.4f, 0.0f, -0.4f, 1, 1, 0.0f, B::SingleTubeGrid);
    }
    builder.AddFixed(J::BodyOver, J::BothAxes, DesignFrame::At(Vector3(0.0f, top, 0.0f)));
    catalog.Add(builder);
}

// A thin arm for the skeleton and the robot bodies, the same part on either shoulder (turned
// half round on the right): it hangs straight down from its shoulder pivot, the origin, on
// the +x side, and ends in a clip that grips a bar.
void AddStraightArm(BrickCatalog& catalog, u32 designID, const char* name, float thickness)
{
    B builder(designID, name);
    const float shoulderRadius = 0.2f;
    const Vector3 shoulder(0.14f, 0.0f, 0.0f);
    const float length = 1.0f;
    builder.AddMesh(MeshShapes::MakeSphere(shoulder, shoulderRadius, 16, 8));
    builder.AddMesh(MeshShapes::MakeCylinder(shoulder, Vector3(-1.0f, 0.0f, 0.0f), 0.1f, shoulder.x + 0.28f));
    builder.AddMesh(MeshShapes::MakeCylinder(shoulder - UpOfSkeletonFamilies * length, UpOfSkeletonFamilies,
                                             thickness, length));
    const float gripRadius = 0.2f;
    const Vector3 grip(shoulder.x, -length - gripRadius + 0.04f, 0.0f);
    builder.AddMesh(MeshShapes::MakeTube(grip - Vector3(0.0f, 0.0f, 0.12f), Vector3(0.0f, 0.0f, 1.0f), gripRadius,
                                         0.12f, 0.24f));
    builder.ExtendOutline(Vector3(-0.28f, grip.y - gripRadius, -shoulderRadius),
                          Vector3(shoulder.x + shoulderRadius, shoulderRadius, shoulderRadius));
    // The arm below the shoulder, clear of the body beside it.
    builder.AddCollisionBox(Vector3(0.01f, grip.y - gripRadius, -gripRadius),
                            Vector3(shoulder.x + shoulderRadius, -shoulderRadius, gripRadius));
    const float turn = std::numbers::pi_v<float>;
    builder.AddLimitedHinge(J::ArmShoulder, DesignFrame::AlongX(Vector3()), -turn, turn, -turn,
                            turn);
    catalog.Add(builder);
}

// A robot's neck piece: it sits on a body's neck like a head and carries the head higher.
void AddRobotNeck(BrickCatalog& catalog)
{
    B builder(30377, "Figure Robot Neck");
    const float height = 0.4f;
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(), UpOfSkeletonFamilies, 0.14f, height));
    builder.AddMesh(MeshShapes::MakeCylinder(Vector3(0.0f, 0.12f, 0.0f), UpOfSkeletonFamilies, 0.26f, 0.08f));
    builder.ExtendOutline(Vector3(-0.26f, 0.0f, -0.26f), Vector3(0.26f, height, 0.26f));
    builder.AddCollisionBox(Vector3(-0.26f, 0.04f, -0.26f), Vector3(0.26f, 0.24f, 0.26f));
    builder.AddFixed(J::HeadUnder, J::AxisYOnly, DesignFrame::At(Vector3()));
    builder.AddFixed(J::Neck, J::AxisYOnly, DesignFrame::At(Vector3(0.0f, height, 0.0f)));
    catalog.Add(builder);
}

} // namespace

void SkeletonFamilies::AddTo(BrickCatalog& catalog)
{
    AddSkeletonBody(catalog);
    AddRobotBody(catalog);
    AddLongLegs(catalog, 6266, "Figure Skeleton Legs", true);
    AddLongLegs(catalog, 30376, "Figure Robot Legs", false);
    AddStraightArm(catalog, 6265, "Figure Arm Skeleton", 0.08f);
    AddStraightArm(catalog, 30529, "Figure Arm Robot", 0.12f);
    AddRobotNeck(catalog);
}

} // namespace VARO
